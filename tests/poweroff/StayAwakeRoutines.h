// The Windows stay-awake hold's routines as the program has them, kept while a test puts its
// fakes in their place, and put back when it is done; and the fake clocks a test moves, which
// the countdown's awake clock reads as well.
#pragma once

#include <windows.h>

#include "StayAwake_windows.h"

namespace lumora::fakes {

struct StayAwakeRoutines {
    StayAwake::SetThreadExecutionStateRoutine setThreadExecutionState =
        StayAwake::setThreadExecutionState;
    StayAwake::TickCountRoutine tickCount = StayAwake::tickCount;
    StayAwake::UnbiasedInterruptTimeRoutine unbiasedInterruptTime =
        StayAwake::unbiasedInterruptTime;

    void restore() const {
        StayAwake::setThreadExecutionState = setThreadExecutionState;
        StayAwake::tickCount = tickCount;
        StayAwake::unbiasedInterruptTime = unbiasedInterruptTime;
    }
};

// The routines as they were when it was made, put back when it ends, however the test does.
struct KeptRoutines {
    const StayAwakeRoutines kept;
    ~KeptRoutines() { kept.restore(); }
};

// The hold's two clocks, standing still unless a test moves them: the tick count, which goes
// on while the machine sleeps, and the unbiased clock, which stops.
struct StillClocks {
    static inline DWORD ticks = 0;         // GetTickCount, in milliseconds
    static inline ULONGLONG unbiased = 0;  // QueryUnbiasedInterruptTime, in 100 ns

    // In place of the hold's clocks, at these milliseconds.
    static void install(DWORD tickMs, ULONGLONG unbiasedMs) {
        ticks = tickMs;
        unbiased = unbiasedMs * 10000;
        StayAwake::tickCount = &tickCount;
        StayAwake::unbiasedInterruptTime = &unbiasedInterruptTime;
    }
    // Time going by with the machine awake, and asleep.
    static void awake(DWORD ms) {
        ticks += ms;
        unbiased += static_cast<ULONGLONG>(ms) * 10000;
    }
    static void asleep(DWORD ms) { ticks += ms; }

    static DWORD WINAPI tickCount() { return ticks; }
    static BOOL WINAPI unbiasedInterruptTime(PULONGLONG time) {
        *time = unbiased;
        return TRUE;
    }
};

}  // namespace lumora::fakes
