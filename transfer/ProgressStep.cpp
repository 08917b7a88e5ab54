/*
 * Computes one progress update and writes back the caller's last tick, bytes and percentage, so
 * the next call measures from this refresh.
 */
#include "transfer/ProgressStep.h"

#include <cmath>

namespace {
constexpr uint32_t kRefreshIntervalMs = 1000;
}

ProgressChange ComputeProgressChange(uint32_t dwStartTick, uint32_t* pdwLastTick, uint32_t dwDone,
                                     uint32_t* pdwLastDone, int* pnLastPercent, bool bTotalKnown, uint32_t dwTotal,
                                     uint32_t dwNow) {
    ProgressChange change;
    if (bTotalKnown) {
        // 512 of 2048 bytes gives 25; a zero total counts as complete.
        const int percent = dwTotal == 0 ? 100 : int(double(dwDone) * 100.0 / double(dwTotal));
        if (percent != *pnLastPercent) {
            change.setPercent = true;
            change.percent = percent;
            *pnLastPercent = percent;
        }
    }

    const uint32_t interval = dwNow - *pdwLastTick;
    // Unsigned subtraction survives a tick wrap; rate and time left wait for over a second, except
    // on the last block.
    if (interval <= kRefreshIntervalMs && dwDone != dwTotal) return change;

    if (interval != 0) {
        const double rate = (double(dwDone) - double(*pdwLastDone)) / double(interval);
        if (rate >= 0) {
            change.showRate = true;
            change.rate = rate;
        }
    }
    *pdwLastTick = dwNow;
    *pdwLastDone = dwDone;

    if (bTotalKnown && dwDone != 0) {
        // Elapsed time per byte times bytes remaining: 4000 ms after 1000 of 3000 bytes gives 8
        // seconds.
        const double seconds = double(dwNow - dwStartTick) / double(dwDone) * double(dwTotal - dwDone) * 0.001;
        change.showTimeLeft = true;
        // An estimate past what a 32-bit count holds (only after a tick wrap) is shown as the maximum.
        change.secondsLeft = seconds >= 4294967295.0 ? 4294967295u : uint32_t(seconds);
    }
    return change;
}

int WaitingBarSteps(int nWaitSecs) {
    // Doubled in 64 bits so that large waits clamp instead of overflowing.
    const int64_t steps = 2 * int64_t(nWaitSecs);
    if (steps > INT32_MAX) return INT32_MAX;
    if (steps < INT32_MIN) return INT32_MIN;
    return int(steps);
}
