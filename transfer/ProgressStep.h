// The arithmetic of one progress update: which parts of the display change after a block, and
// with what values. Platform-neutral; the dialog applies the result (see Progress.cpp).
#pragma once

#include <cstdint>

// The caller's bookkeeping across the updates of one transfer. Start with
// startTick = lastTick = the tick at the start of the body, lastDone = 0, lastPercent = 0.
struct ProgressBookkeeping {
    uint32_t startTick;
    uint32_t lastTick;
    uint32_t lastDone;
    int lastPercent;
};

struct ProgressChange {
    bool setPercent = false;  // bar and caption: only when the whole percentage changes
    int percent = 0;
    bool showRate = false;  // at most about once a second, and always on the last block
    double rate = 0.0;      // bytes per millisecond over the interval since the last refresh
    bool showTimeLeft = false;
    uint32_t secondsLeft = 0;
};

// One update after dwDone of dwTotal bytes (dwTotal only meaningful when bTotalKnown), at tick
// dwNow. Updates the bookkeeping. A refresh within the same tick as the previous one shows no
// rate (the interval is 0); a total of 0 counts as complete.
ProgressChange ComputeProgressChange(uint32_t dwStartTick, uint32_t* pdwLastTick, uint32_t dwDone,
                                     uint32_t* pdwLastDone, int* pnLastPercent, bool bTotalKnown, uint32_t dwTotal,
                                     uint32_t dwNow);

// The bar counts kilobytes: its range rounded to the nearest, its position rounded down.
inline int KilobytesRounded(uint32_t dwBytes) { return int((uint64_t(dwBytes) + 512) / 1024); }
inline int KilobytesDown(uint32_t dwBytes) { return int(dwBytes / 1024); }

// The download's waiting bar: two steps a second of the expected build time, held within int's
// range (the wait seconds are whatever int the caller passed).
int WaitingBarSteps(int nWaitSecs);
