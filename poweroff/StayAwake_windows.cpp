// The stay-awake hold on Windows: the thread's execution state says the system is needed
// (XP and later), which stops the idle sleep and nothing else. The display may still turn
// off, and the user's own Sleep, the lid and the power button still work.
//
// Windows tells the window of a resume (WM_POWERBROADCAST), but sends that word when it
// gets to it, while a timer that fell due during the sleep fires as soon as the thread runs
// again; so the hold also tells a sleep from its clocks, as the Linux one does: the tick
// count goes on through a sleep, the unbiased interrupt time does not. The countdown keeps
// its deadline on the unbiased clock; before Windows 7, which has none, on the tick count,
// and there a gap of more than a few seconds between two ticks is taken for a sleep, since
// no clock tells a sleep from a program that could not run.
#include "StayAwake_windows.h"

#include "StayAwake.h"

namespace lumora::StayAwake {

namespace {

// A gap smaller than this between the two clocks is no sleep worth a stop: they tick
// together while the machine is awake, and apart only while it sleeps.
constexpr LONG kSleepWorthStoppingMs = 1000;
// Before Windows 7: a gap longer than this between two looks, which come a second apart
// while the countdown runs, is taken for a sleep. A stall as long stops the countdown too,
// which is better than a power-off just after somebody has woken the machine.
constexpr DWORD kGapTakenForSleepMs = 5000;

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
    // Both clocks as the hold began, and the tick count at the last look; without the
    // unbiased clock a long gap between looks tells of a sleep, or the window's
    // WM_POWERBROADCAST.
    bool clocks = false;
    DWORD ticksAtStart = 0;
    DWORD ticksAtLastLook = 0;
    ULONGLONG unbiasedAtStart = 0;
    bool slept = false;
};

Hold::Hold(const char* /*appId*/, const char* /*reason*/, unsigned long /*window*/)
    : state_(std::make_unique<State>()) {
    setThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    state_->ticksAtStart = tickCount();
    state_->ticksAtLastLook = state_->ticksAtStart;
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
    if (state_->slept) {
        return true;
    }
    if (!state_->clocks) {
        // In differences modulo 2^32, the tick count's wrap does not matter.
        const DWORD ticks = tickCount();
        state_->slept = ticks - state_->ticksAtLastLook > kGapTakenForSleepMs;
        state_->ticksAtLastLook = ticks;
        return state_->slept;
    }
    ULONGLONG unbiased = 0;
    if (!unbiasedInterruptTime(&unbiased)) {
        return false;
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

std::chrono::milliseconds AwakeClock::now() {
    ULONGLONG unbiased = 0;
    if (unbiasedInterruptTime != nullptr && unbiasedInterruptTime(&unbiased)) {
        return std::chrono::milliseconds(static_cast<std::int64_t>(unbiased / 10000));
    }
    const DWORD ticks = tickCount();
    widened_.total += widened_.read ? static_cast<DWORD>(ticks - widened_.last) : 0;
    widened_.read = true;
    widened_.last = ticks;
    return std::chrono::milliseconds(widened_.total);
}

}  // namespace lumora::StayAwake
