// The Windows stay-awake hold's routines as the program has them, kept while a test puts its
// fakes in their place, and put back when it is done.
#pragma once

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

}  // namespace lumora::fakes
