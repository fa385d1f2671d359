// The stay-awake hold on Windows: the thread's execution state says the system is needed
// (XP and later), which stops the idle sleep and nothing else. The display may still turn
// off, and the user's own Sleep, the lid and the power button still work. Windows tells the
// window of a resume (WM_POWERBROADCAST), so there is nothing here to watch.
#include "StayAwake_windows.h"

#include "StayAwake.h"

namespace lumora::StayAwake {

SetThreadExecutionStateRoutine setThreadExecutionState = &SetThreadExecutionState;

struct Hold::State {};

Hold::Hold(const char* /*appId*/, const char* /*reason*/, unsigned long /*window*/) {
    setThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
}

Hold::~Hold() {
    setThreadExecutionState(ES_CONTINUOUS);
}

int Hold::wakeDescriptor() const {
    return -1;
}

bool Hold::slept() {
    return false;
}

}  // namespace lumora::StayAwake
