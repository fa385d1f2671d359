// The stay-awake hold on Windows: the thread's execution state says the system is needed
// (XP and later), which stops the idle sleep and nothing else. The display may still turn
// off, and the user's own Sleep, the lid and the power button still work.
//
// Windows tells the window of a resume (WM_POWERBROADCAST), but sends that word when it
// gets to it, while a timer that fell due during the sleep fires as soon as the thread runs
// again; so the hold also tells a sleep from its clocks, as the Linux one does: the tick
// count goes on through a sleep, the unbiased interrupt time does not.
#include "StayAwake_windows.h"

#include "StayAwake.h"

namespace lumora::StayAwake {

namespace {

// A gap smaller than this between the two clocks is no sleep worth a stop: they tick
// together while the machine is awake, and apart only while it sleeps.
constexpr LONG kSleepWorthStoppingMs = 1000;

UnbiasedInterruptTimeRoutine kernel32UnbiasedInterruptTime() {
    // Looked up, not imported: Windows before 7 has none, and would not start the program.
    return reinterpret_cast<UnbiasedInterruptTimeRoutine>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryUnbiasedInterruptTime")));
}

}  // namespace

SetThreadExecutionStateRoutine setThreadExecutionState = &SetThreadExecutionState;
TickCountRoutine tickCount = &GetTickCount;
UnbiasedInterruptTimeRoutine unbiasedInterruptTime = kernel32UnbiasedInterruptTime();

struct Hold::State {
    // Both clocks as the hold began; without the unbiased one, only the window's
    // WM_POWERBROADCAST tells of a sleep.
    bool clocks = false;
    DWORD ticksAtStart = 0;
    ULONGLONG unbiasedAtStart = 0;
    bool slept = false;
};

Hold::Hold(const char* /*appId*/, const char* /*reason*/, unsigned long /*window*/)
    : state_(std::make_unique<State>()) {
    setThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    state_->ticksAtStart = tickCount();
    state_->clocks =
        unbiasedInterruptTime != nullptr && unbiasedInterruptTime(&state_->unbiasedAtStart);
}

Hold::~Hold() {
    setThreadExecutionState(ES_CONTINUOUS);
}

int Hold::wakeDescriptor() const {
    return -1;
}

bool Hold::slept() {
    ULONGLONG unbiased = 0;
    if (state_->slept || !state_->clocks || !unbiasedInterruptTime(&unbiased)) {
        return state_->slept;
    }
    // In differences modulo 2^32, the tick count's wrap every 49.7 days does not matter;
    // the two clocks' steps may leave the tick count a step behind, which is no sleep.
    const DWORD ticks = tickCount() - state_->ticksAtStart;
    const auto awake = static_cast<DWORD>((unbiased - state_->unbiasedAtStart) / 10000);
    const auto asleep = static_cast<LONG>(ticks - awake);
    if (asleep >= kSleepWorthStoppingMs) {
        state_->slept = true;
    }
    return state_->slept;
}

}  // namespace lumora::StayAwake
