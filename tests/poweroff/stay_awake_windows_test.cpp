// The Windows stay-awake hold with SetThreadExecutionState and its clocks replaced by fakes:
// what it tells Windows while it holds and when it ends, and when its clocks say the
// machine slept.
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
    void TearDown() override { real.restore(); }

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

TEST_P(SleepByClocks, SleptOnlyWhenTheTickCountRanAheadByASecond) {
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
                    // There only WM_POWERBROADCAST tells of a sleep.
                    Clocks{"SleptBeforeWindows7", 7000, 600000, 1000, false, false}),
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
