// The Windows stay-awake hold's test seams: the hold calls SetThreadExecutionState, and the
// hold and the awake clock read the two clocks, through pointers, which tests point at fakes
// that record each call or stand in for a sleep or a stall.
#pragma once

#include <windows.h>

namespace lumora::StayAwake {

using SetThreadExecutionStateRoutine = EXECUTION_STATE(WINAPI*)(EXECUTION_STATE flags);
using TickCountRoutine = DWORD(WINAPI*)();
using UnbiasedInterruptTimeRoutine = BOOL(WINAPI*)(PULONGLONG unbiasedTime);

// What the hold calls: kernel32's own SetThreadExecutionState, unless a test has put another
// routine here.
extern SetThreadExecutionStateRoutine setThreadExecutionState;
// The milliseconds since the system started, sleep included: kernel32's GetTickCount.
extern TickCountRoutine tickCount;
// The time since the system started without its sleeps, in 100 ns: kernel32's
// QueryUnbiasedInterruptTime, found as the program starts (Windows 7 and later), null before.
extern UnbiasedInterruptTimeRoutine unbiasedInterruptTime;

}  // namespace lumora::StayAwake
