// The Windows stay-awake hold's test seam: the hold calls SetThreadExecutionState through a
// pointer, which tests point at a fake that records each call.
#pragma once

#include <windows.h>

namespace lumora::StayAwake {

using SetThreadExecutionStateRoutine = EXECUTION_STATE(WINAPI*)(EXECUTION_STATE flags);

// What the hold calls: kernel32's own SetThreadExecutionState, unless a test has put another
// routine here.
extern SetThreadExecutionStateRoutine setThreadExecutionState;

}  // namespace lumora::StayAwake
