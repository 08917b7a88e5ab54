// This process's resource counters for the soak: handles, GDI and USER objects, working set.
#pragma once

#include <string>

struct CProcessCounters {
    long handles = -1;  // -1: not countable here
    long gdiObjects = -1;
    long userObjects = -1;
    long workingSetKB = -1;
    // How the figures were taken where the system's own counters answer nothing (Wine).
    std::string method;
};

CProcessCounters MeasureProcess();
