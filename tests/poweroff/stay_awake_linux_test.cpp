// The Linux stay-awake hold and the awake clock with the system's clocks replaced by fakes:
// when the sleep-counting clock, run ahead of the monotonic one, says the machine slept, and
// what the countdown's clock reads. The buses the hold asks are addresses where nothing
// listens: it holds nothing back, and only its clocks can tell of a sleep.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "StayAwake.h"
#include "StayAwake_linux.h"
#include "countdown/rows.h"

namespace lumora {
namespace {

using rows::operator<<;
using std::chrono::milliseconds;

// The two clocks, standing still unless a test moves them: the monotonic one, which stops
// while the machine sleeps, and the boot-time one, which goes on.
struct StillClocks {
    static inline milliseconds monotonic{};
    static inline milliseconds boottime{};

    static void awake(milliseconds by) {
        monotonic += by;
        boottime += by;
    }
    static void asleep(milliseconds by) { boottime += by; }

    static int clockGettime(clockid_t clock, timespec* time) {
        const milliseconds shown = clock == CLOCK_MONOTONIC  ? monotonic
                                   : clock == CLOCK_BOOTTIME ? boottime
                                                             : milliseconds(-1);
        if (shown < milliseconds::zero()) {
            return -1;  // no other clock is the hold's to read
        }
        time->tv_sec = static_cast<time_t>(shown.count() / 1000);
        time->tv_nsec = static_cast<long>(shown.count() % 1000 * 1000000);
        return 0;
    }
};

class LinuxHold : public testing::Test {
  protected:
    void SetUp() override {
        // No bus at all: not the user's, which the hold must not reach from a test.
        for (const char* variable : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"}) {
            setenv(variable, "unix:path=/nonexistent/lumora-test-no-bus", 1);
        }
        StillClocks::monotonic = milliseconds(7000);
        StillClocks::boottime = milliseconds(9000);  // asleep for two seconds before
        StayAwake::clockGettime = &StillClocks::clockGettime;
    }
    void TearDown() override { StayAwake::clockGettime = real; }

    const StayAwake::ClockGettimeRoutine real = StayAwake::clockGettime;
};

struct Clocks {
    const char* name;
    int awakeMs;   // both clocks go on
    int asleepMs;  // the boot-time clock alone goes on
    bool slept;
};
class SleepByClocks : public LinuxHold, public testing::WithParamInterface<Clocks> {};

TEST_P(SleepByClocks, SleptOnlyWhenTheBootTimeRanAheadByASecond) {
    const Clocks& c = GetParam();
    StayAwake::Hold hold("", "reason", 0);
    EXPECT_EQ(hold.wakeDescriptor(), -1) << "a bus was reached";
    EXPECT_FALSE(hold.slept()) << "slept as it began";
    StillClocks::awake(milliseconds(c.awakeMs));
    StillClocks::asleep(milliseconds(c.asleepMs));
    EXPECT_EQ(hold.slept(), c.slept);
    // Once slept, it stays so for the rest of the hold.
    StillClocks::awake(milliseconds(1000));
    EXPECT_EQ(hold.slept(), c.slept);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SleepByClocks,
    testing::Values(Clocks{"AwakeTheWholeTime", 5000, 0, false},
                    // A program held still, or a busy machine: both clocks go on alike.
                    Clocks{"HeldStillForHalfAMinute", 30000, 0, false},
                    Clocks{"JustUnderASecondApart", 1000, 999, false},
                    Clocks{"SleptASecond", 1000, 1000, true},
                    Clocks{"SleptTheNight", 1000, 8 * 3600 * 1000, true}),
    rows::Name());

// The countdown's clock: the monotonic one, which a sleep does not move and a program that
// could not run does not stop.
TEST_F(LinuxHold, AwakeClockReadsTheMonotonicClock) {
    StayAwake::AwakeClock clock;
    const milliseconds start = clock.now();
    EXPECT_EQ(start, milliseconds(7000));
    StillClocks::awake(milliseconds(2500));
    StillClocks::asleep(milliseconds(8 * 3600 * 1000));
    EXPECT_EQ(clock.now() - start, milliseconds(2500));
}

TEST(LinuxHoldRoutines, AreTheCLibrarysUntilATestReplacesThem) {
    EXPECT_EQ(StayAwake::clockGettime, &clock_gettime);
    StayAwake::AwakeClock clock;
    timespec before{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    const milliseconds read = clock.now();
    EXPECT_GE(read, milliseconds(before.tv_sec * 1000 + before.tv_nsec / 1000000));
}

}  // namespace
}  // namespace lumora
