// The Windows stay-awake hold's routines as the program has them, kept while a test puts its
// fakes in their place, and put back when it is done, however it ends; and the fake clocks a
// test moves, which the countdown's awake clock reads as well.
#pragma once

#include <windows.h>

#include "StayAwake_windows.h"

namespace lumora::fakes {

// The routines as they were when it was made, put back when it ends.
struct StayAwakeRoutines {
    StayAwakeRoutines() = default;
    StayAwakeRoutines(const StayAwakeRoutines&) = delete;
    StayAwakeRoutines& operator=(const StayAwakeRoutines&) = delete;
    ~StayAwakeRoutines() {
        StayAwake::setThreadExecutionState = setThreadExecutionState;
        StayAwake::tickCount = tickCount;
        StayAwake::unbiasedInterruptTime = unbiasedInterruptTime;
    }

    const StayAwake::SetThreadExecutionStateRoutine setThreadExecutionState =
        StayAwake::setThreadExecutionState;
    const StayAwake::TickCountRoutine tickCount = StayAwake::tickCount;
    const StayAwake::UnbiasedInterruptTimeRoutine unbiasedInterruptTime =
        StayAwake::unbiasedInterruptTime;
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
