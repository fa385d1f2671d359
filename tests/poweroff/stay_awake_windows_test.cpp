// The Windows stay-awake hold with SetThreadExecutionState and its clocks replaced by fakes:
// what it tells Windows while it holds and when it ends, when its clocks say the machine
// slept, and what the countdown's awake clock reads.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "StayAwake.h"
#include "StayAwakeRoutines.h"
#include "StayAwake_windows.h"
#include "countdown/rows.h"

namespace lumora {
namespace {

using rows::operator<<;

std::vector<EXECUTION_STATE> states;  // each SetThreadExecutionState call, in order

EXECUTION_STATE WINAPI fakeSetThreadExecutionState(EXECUTION_STATE flags) {
    states.push_back(flags);
    return ES_CONTINUOUS;
}

class WindowsHold : public testing::Test {
  protected:
    void SetUp() override {
        states.clear();
        StayAwake::setThreadExecutionState = &fakeSetThreadExecutionState;
        fakes::StillClocks::install(7000, 6000);
    }

    const fakes::StayAwakeRoutines real;
};

TEST_F(WindowsHold, NeedsTheSystemWhileHeldAndLetsGoAtItsEnd) {
    {
        StayAwake::Hold hold("", "reason", 0);
        // The system only: ES_DISPLAY_REQUIRED would keep the screen lit all night.
        EXPECT_EQ(states, (std::vector<EXECUTION_STATE>{ES_CONTINUOUS | ES_SYSTEM_REQUIRED}));
        EXPECT_EQ(hold.wakeDescriptor(), -1);
    }
    EXPECT_EQ(states,
              (std::vector<EXECUTION_STATE>{ES_CONTINUOUS | ES_SYSTEM_REQUIRED, ES_CONTINUOUS}));
}

struct Clocks {
    const char* name;
    DWORD ticksAtStart;
    DWORD ticksLater;        // milliseconds on the tick count, which goes on in a sleep
    ULONGLONG awakeLaterMs;  // milliseconds on the unbiased clock, which stops in one
    bool unbiasedAvailable;  // Windows 7 and later
    bool slept;
};
class SleepByClocks : public WindowsHold, public testing::WithParamInterface<Clocks> {};

// With the unbiased clock, slept when the tick count ran ahead of it by a second; before
// Windows 7, when more than a few seconds went by between two looks.
TEST_P(SleepByClocks, SleptOnlyWhenTheClocksSaySo) {
    const Clocks& c = GetParam();
    if (!c.unbiasedAvailable) {
        StayAwake::unbiasedInterruptTime = nullptr;
    }
    using clocks = fakes::StillClocks;
    clocks::ticks = c.ticksAtStart;
    StayAwake::Hold hold("", "reason", 0);
    EXPECT_FALSE(hold.slept()) << "slept as it began";
    clocks::ticks = c.ticksAtStart + c.ticksLater;
    clocks::unbiased += c.awakeLaterMs * 10000;
    EXPECT_EQ(hold.slept(), c.slept);
    // Once slept, it stays so for the rest of the hold.
    clocks::unbiased += static_cast<ULONGLONG>(c.ticksLater) * 10000;
    EXPECT_EQ(hold.slept(), c.slept);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SleepByClocks,
    testing::Values(Clocks{"AwakeTheWholeTime", 7000, 5000, 5000, true, false},
                    // A busy machine delays the tick, but both clocks go on alike.
                    Clocks{"TickLateOnABusyMachine", 7000, 30000, 30000, true, false},
                    Clocks{"TickCountAStepBehind", 7000, 984, 1000, true, false},
                    Clocks{"JustUnderASecondApart", 7000, 1999, 1000, true, false},
                    Clocks{"SleptASecond", 7000, 2000, 1000, true, true},
                    Clocks{"SleptTheNight", 7000, 8 * 3600 * 1000, 1000, true, true},
                    Clocks{"SleptAcrossTheTickCountsWrap", 0xFFFFF000, 600000, 1000, true, true},
                    Clocks{"AwakeAcrossTheTickCountsWrap", 0xFFFFF000, 10000, 10000, true, false},
                    // There no clock tells a sleep from a stall: a long gap is taken for one.
                    Clocks{"LateTickBeforeWindows7", 7000, 3000, 3000, false, false},
                    Clocks{"FiveSecondsBeforeWindows7", 7000, 5000, 5000, false, false},
                    Clocks{"LongerGapBeforeWindows7", 7000, 5001, 5001, false, true},
                    Clocks{"SleptBeforeWindows7", 7000, 600000, 1000, false, true},
                    Clocks{"SleptAcrossTheWrapBeforeWindows7", 0xFFFFF000, 600000, 1000, false,
                           true}),
    rows::Name());

// The countdown's clock: the unbiased one, which stops in a sleep and goes on while the
// program cannot run; before Windows 7 the tick count, through its wrap.
struct Awake {
    const char* name;
    bool unbiasedAvailable;
    DWORD ticksAtStart;
    DWORD awakeMs;
    DWORD asleepMs;
    long long readMs;  // between the two readings
};
class AwakeClockReads : public WindowsHold, public testing::WithParamInterface<Awake> {};

TEST_P(AwakeClockReads, TheTimeAwake) {
    const Awake& c = GetParam();
    if (!c.unbiasedAvailable) {
        StayAwake::unbiasedInterruptTime = nullptr;
    }
    using clocks = fakes::StillClocks;
    clocks::ticks = c.ticksAtStart;
    StayAwake::AwakeClock clock;
    const auto start = clock.now();
    clocks::awake(c.awakeMs);
    clocks::asleep(c.asleepMs);
    EXPECT_EQ((clock.now() - start).count(), c.readMs);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AwakeClockReads,
    testing::Values(Awake{"Awake", true, 7000, 3000, 0, 3000},
                    Awake{"SleepLeftOut", true, 7000, 1000, 8 * 3600 * 1000, 1000},
                    Awake{"AcrossTheTickCountsWrap", true, 0xFFFFF000, 10000, 0, 10000},
                    Awake{"BeforeWindows7", false, 7000, 3000, 0, 3000},
                    Awake{"BeforeWindows7SleepCounts", false, 7000, 1000, 60000, 61000},
                    Awake{"BeforeWindows7AcrossTheWrap", false, 0xFFFFF000, 10000, 0, 10000}),
    rows::Name());

TEST(WindowsHoldRoutines, AreKernel32sOwnUntilATestReplacesThem) {
    // The state set through the hold's routine is the one Windows keeps for the thread:
    // the next real call gives it back as the state before.
    StayAwake::setThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS),
              static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_SYSTEM_REQUIRED));
    const DWORD before = GetTickCount();
    const DWORD read = StayAwake::tickCount();
    EXPECT_LE(read - before, GetTickCount() - before);
    // Wine 8 has it, as Windows 7 and later do.
    const auto found = reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryUnbiasedInterruptTime"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(StayAwake::unbiasedInterruptTime), found);
}

}  // namespace
}  // namespace lumora
