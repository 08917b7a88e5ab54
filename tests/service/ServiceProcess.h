#pragma once
// Starts the reference service as a child process on free loopback ports and stops it by pid.
#include <sys/types.h>

#include <string>
#include <vector>

class CServiceProcess {
public:
    ~CServiceProcess();
    // Starts the service with extra arguments; waits until its state file names its ports.
    bool Start(const std::vector<std::string>& extraArgs);
    // SIGTERM, then waits for the exit; returns the exit status (or -1).
    int Stop();

    pid_t m_nPid = -1;
    int m_nHttpPort = -1, m_nHttpsPort = -1;
    std::string m_strDir, m_strState;
};
