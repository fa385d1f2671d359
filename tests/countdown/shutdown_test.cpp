// The main window's behaviour against a recording window, a counting power-off and a clock
// the tests move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "FakeWindow.h"
#include "Shutdown.h"
#include "arithmetic.h"
#include "rows.h"
#include "texts.h"

namespace lumora {
namespace {

using lumora::fakes::FakeWindow;
using rows::operator<<;
using std::chrono::milliseconds;

// What the window shows in each state; the machine is kept awake exactly while a countdown
// runs.
struct Looks {
    const char* caption;
    bool pickersEnabled;
    bool timerOn;
    bool awake;
};
constexpr Looks kIdle{teks::kMulai, true, false, false};
constexpr Looks kRunning{teks::kStop, false, true, true};
constexpr Looks kEnded{teks::kStop, false, false, false};

class ShutdownTest : public ::testing::Test {
  protected:
    FakeWindow window;
    int powerOffs = 0;
    bool powerOffAccepts = true;
    // Whether the timer still ran when the last request went out: it must not, or the
    // next tick could come while the system is already powering off.
    bool timerOnAtRequest = false;
    // Whether the machine was still kept awake when the last request went out: the
    // session's end would otherwise find the program still holding it up.
    bool awakeAtRequest = false;
    // The awake clock: any start will do, for only differences count.
    AwakeTime now = std::chrono::hours(7);
    AwakeTime requestedAt{};  // when the last request went out
    Shutdown shutdown{window, [this] {
                          ++powerOffs;
                          timerOnAtRequest = window.timerOn;
                          awakeAtRequest = window.awake;
                          requestedAt = now;
                          window.log.push_back("power off");
                          return powerOffAccepts;
                      }};

    void SetUp() override {
        shutdown.onLoad();
        shutdown.onActivate();
    }

    void click() { shutdown.onClick(now); }
    // A tick as the timer brings it, once its delay has gone by.
    void tick() { tickAfter(window.timerDelay); }
    // A tick `late` after the last event, whenever the timer was due.
    void tickAfter(AwakeTime late) {
        now += late;
        shutdown.onTick(now);
    }

    // Ticks until the timer stops, as the real timer would, and gives how many ticks that
    // took. A timer left on fails the test after `most` ticks instead of spinning.
    int runToEnd(int most = 100) {
        int ticks = 0;
        while (window.timerOn && ticks < most) {
            tick();
            ++ticks;
        }
        EXPECT_FALSE(window.timerOn) << "the timer was still on after " << ticks << " ticks";
        return ticks;
    }

    void expectLooks(const Looks& want) {
        EXPECT_EQ(window.captionText, want.caption);
        EXPECT_TRUE(want.pickersEnabled ? window.pickersEnabled() : window.pickersDisabled());
        EXPECT_EQ(window.timerOn, want.timerOn);
        EXPECT_EQ(window.awake, want.awake);
    }
    // How often the machine was told to stay awake, and to sleep again, so far.
    std::pair<long, long> awakeCalls() const {
        return {std::count(window.log.begin(), window.log.end(), "awake on"),
                std::count(window.log.begin(), window.log.end(), "awake off")};
    }
};

TEST_F(ShutdownTest, FirstActivationFillsTheListsOnce) {
    shutdown.onActivate();  // later activations change nothing
    const auto& hours = window.picker(Picker::Combo1).items;
    const auto& minutes = window.picker(Picker::Combo2).items;
    const auto& seconds = window.picker(Picker::Combo3).items;
    ASSERT_EQ(hours.size(), 24u);
    ASSERT_EQ(minutes.size(), 60u);
    EXPECT_EQ(hours.front(), "00");
    EXPECT_EQ(hours.back(), "23");
    EXPECT_EQ(minutes[7], "07");
    EXPECT_EQ(minutes.back(), "59");
    EXPECT_EQ(seconds, minutes);
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"00", "00", "00"}));
    expectLooks(kIdle);
}

TEST_F(ShutdownTest, HalfAnHourStartsAndFirstTickShowsTheRest) {
    window.type("00", "30", "00");
    click();
    expectLooks(kRunning);
    tick();
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"00", "29", "59"}));
    EXPECT_EQ(window.title, "Lumora");
    expectLooks(kRunning);
}

struct StartCase {
    const char* name;
    const char* jam;
    const char* menit;
    const char* detik;
    bool starts;
    // What the window is told when a start does not go ahead.
    std::vector<std::string> reaction;
};

class StartTexts : public ShutdownTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartTexts, StartsOnlyOnAPositiveTotal) {
    const auto& c = GetParam();
    window.type(c.jam, c.menit, c.detik);
    click();
    if (c.starts) {
        expectLooks(kRunning);
        return;
    }
    // A start that does not go ahead changes nothing at all; a text that is no number
    // is pointed out with a sound and selected to be typed over.
    expectLooks(kIdle);
    EXPECT_EQ(window.log, c.reaction);
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{c.jam, c.menit, c.detik}));
}

using Log = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(
    Texts, StartTexts,
    testing::Values(
        StartCase{"zero", "00", "00", "00", false, {}},
        StartCase{"one_second", "00", "00", "01", true, {}},
        StartCase{"typed_negative_total", "-1", "00", "30", false, {}},
        StartCase{"negative_part_positive_total", "-1", "90", "00", true, {}},
        StartCase{"blank_parts_are_zero", "", " ", "5", true, {}},
        StartCase{"letters_in_hours", "abc", "00", "10", false, Log{"beep", "select Combo1"}},
        StartCase{"letters_in_minutes", "00", "abc", "10", false, Log{"beep", "select Combo2"}},
        StartCase{"letters_in_seconds", "00", "10", "1O", false, Log{"beep", "select Combo3"}},
        StartCase{"first_bad_picker_selected", "x", "00", "y", false, Log{"beep", "select Combo1"}},
        StartCase{"too_large_a_total_only_beeps", "999999", "00", "00", false, Log{"beep"}}),
    rows::Name{});

TEST_F(ShutdownTest, OneSecondEndsAtTheFirstTickWithOneRequestAfterTheTimerStops) {
    window.type("0", "00", "01");
    click();
    EXPECT_EQ(runToEnd(), 1);
    EXPECT_EQ(powerOffs, 1);
    EXPECT_FALSE(timerOnAtRequest);
    EXPECT_FALSE(awakeAtRequest);
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"0", "00", "00"}));
    EXPECT_EQ(window.errorsShown, 0);
    expectLooks(kEnded);
}

// The countdown keeps to its deadline on the awake clock, whenever the ticks come: each
// tick shows the time left rounded up to whole seconds, and the timer is set for the next
// change of it. Each step is a tick at a time after the click, and what it leaves.
struct ClockStep {
    int atMs;        // after the click
    int shown;       // the seconds the pickers show after it
    int nextTickMs;  // when the timer ticks next, after the click; -1: it is off
};
struct ClockCase {
    const char* name;
    const char* detik;  // typed into the seconds picker, the others "00"
    std::vector<ClockStep> steps;
    int powerOffAtMs;  // -1: none
};

class ClockTicks : public ShutdownTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockTicks, ShowTheDeadlineLessNowRoundedUp) {
    const ClockCase& c = GetParam();
    window.type("00", "00", c.detik);
    const AwakeTime clicked = now;
    click();
    ASSERT_TRUE(window.timerOn);
    EXPECT_EQ(window.timerDelay, milliseconds(1000)) << "the first change is a second away";
    std::string secondsShown = c.detik;
    for (const ClockStep& step : c.steps) {
        SCOPED_TRACE(step.atMs);
        const std::size_t logged = window.log.size();
        now = clicked + milliseconds(step.atMs);
        shutdown.onTick(now);
        const std::array<std::string, 3> shown = window.shown();
        EXPECT_EQ(std::stoi(shown[1]) * 60 + std::stoi(shown[2]), step.shown);
        if (shown[2] == secondsShown) {
            // No change, no write: a screen reader hears nothing of an early tick.
            EXPECT_EQ(
                std::count_if(window.log.begin() + static_cast<std::ptrdiff_t>(logged),
                              window.log.end(),
                              [](const std::string& line) { return line.rfind("text", 0) == 0; }),
                0);
        }
        secondsShown = shown[2];
        EXPECT_EQ(window.timerOn, step.nextTickMs >= 0);
        if (window.timerOn) {
            EXPECT_EQ(now + window.timerDelay - clicked, milliseconds(step.nextTickMs));
        }
    }
    EXPECT_EQ(powerOffs, c.powerOffAtMs >= 0 ? 1 : 0);
    if (c.powerOffAtMs >= 0) {
        EXPECT_EQ(requestedAt - clicked, milliseconds(c.powerOffAtMs));
        // Ticks still queued, however late, ask nothing more.
        tickAfter(std::chrono::hours(1));
        EXPECT_EQ(powerOffs, 1);
        expectLooks(kEnded);
    } else {
        EXPECT_TRUE(window.timerOn);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Steps, ClockTicks,
    testing::Values(
        ClockCase{"on_time", "20", {{1000, 19, 2000}, {2000, 18, 3000}}, -1},
        // A late tick aims the next one back at the whole second.
        ClockCase{"late_ticks", "20", {{1300, 19, 2000}, {2999, 18, 3000}, {3000, 17, 4000}}, -1},
        ClockCase{"lost_ticks", "20", {{1000, 19, 2000}, {6000, 14, 7000}}, -1},
        // Held still 5 s from 3 s on: the end is still 20 s after the click.
        ClockCase{"held_still_five_seconds", "20",
                  {{1000, 19, 2000}, {2000, 18, 3000}, {3000, 17, 4000}, {8000, 12, 9000},
                   {9000, 11, 10000}, {19000, 1, 20000}, {20000, 0, -1}}, 20000},
        // Past its zero, the first tick that comes asks at once, and once.
        ClockCase{"stall_past_zero", "05", {{1000, 4, 2000}, {9000, 0, -1}}, 9000},
        ClockCase{"stall_past_zero_from_the_click", "05", {{60000, 0, -1}}, 60000},
        // Early: nothing changes, and the timer waits for the change.
        ClockCase{"early_tick", "20", {{400, 20, 1000}, {999, 20, 1000}, {1000, 19, 2000}}, -1},
        ClockCase{"early_tick_before_zero", "01", {{999, 1, 1000}, {1000, 0, -1}}, 1000},
        ClockCase{"early_ticks_before_zero_after_a_stall", "03",
                  {{2500, 1, 3000}, {2999, 1, 3000}, {3000, 0, -1}}, 3000},
        // A part of a second left shows as a whole one.
        ClockCase{"rounded_up", "20", {{1001, 19, 2000}, {1999, 19, 2000}, {2001, 18, 3000}}, -1},
        ClockCase{"minutes_band", "75", {{15500, 60, 16000}, {16000, 59, 17000}}, -1}),
    rows::Name{});
// clang-format on

TEST_F(ShutdownTest, StrayTicksAfterTheEndAskNothingMore) {
    window.type("00", "00", "02");
    click();
    runToEnd();
    tick();
    tick();
    EXPECT_EQ(powerOffs, 1);
    expectLooks(kEnded);
}

TEST_F(ShutdownTest, TickWhileIdleDoesNothing) {
    tick();
    EXPECT_EQ(powerOffs, 0);
    EXPECT_TRUE(window.log.empty());
    expectLooks(kIdle);
}

TEST_F(ShutdownTest, OneHourShowsTheBandsAsItPassesThem) {
    window.type("01", "00", "00");
    click();
    tick();
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"00", "59", "59"}));
    // Down to 60 seconds, then one more: from 59 on the hours picker is left alone.
    for (int i = 0; i < 3599 - 60; ++i) {
        tick();
    }
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"00", "01", "00"}));
    window.picker(Picker::Combo1).text = "marker";
    tick();
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"marker", "00", "59"}));
}

TEST_F(ShutdownTest, StopKeepsTheShownTimeAndRestartCountsFromIt) {
    window.type("00", "12", "40");
    click();
    for (int i = 0; i < 6; ++i) {
        tick();
    }
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"00", "12", "34"}));
    click();
    expectLooks(kIdle);
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"00", "12", "34"}));
    click();
    expectLooks(kRunning);
    tick();
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"00", "12", "33"}));
    EXPECT_EQ(powerOffs, 0);
}

// The title, written only by the tick: the remaining time while minimized, the window's
// name otherwise, and left alone while idle or ended, restored window or not.
enum class Do { Click, Tick, Minimize, Restore, RunToEnd };
struct TitleStep {
    Do what;
    // The title just after: the time left from these picker texts, or with none the
    // window's name.
    std::vector<std::string> time;
};
struct TitleCase {
    const char* name;
    const char* jam;
    const char* menit;
    const char* detik;
    std::vector<TitleStep> steps;
};

class Titles : public ShutdownTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(Titles, FollowTheTicks) {
    const auto& c = GetParam();
    window.type(c.jam, c.menit, c.detik);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        switch (c.steps[i].what) {
            case Do::Click:
                click();
                break;
            case Do::Tick:
                tick();
                break;
            case Do::Minimize:
                window.minimized = true;
                break;
            case Do::Restore:
                window.minimized = false;
                break;
            case Do::RunToEnd:
                runToEnd();
                break;
        }
        const auto& t = c.steps[i].time;
        EXPECT_EQ(window.title, t.empty() ? teks::kJudul : judulSisa(t[0], t[1], t[2]))
            << "after step " << i;
    }
}

// Each step with the title just after it. Packed by hand: a step a line would hide the
// cases.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Steps, Titles,
    testing::Values(
        TitleCase{"typed_hours_kept_in_the_seconds_band", "0", "00", "31",
                  {{Do::Click, {}}, {Do::Minimize, {}}, {Do::Tick, {"0", "00", "30"}},
                   {Do::Tick, {"0", "00", "29"}}, {Do::Restore, {"0", "00", "29"}}, {Do::Tick, {}}}},
        TitleCase{"minutes_band", "00", "10", "00",
                  {{Do::Minimize, {}}, {Do::Click, {}}, {Do::Tick, {"00", "09", "59"}}}},
        TitleCase{"stop_while_minimized_kept_until_a_later_countdown_ticks", "00", "00", "03",
                  {{Do::Click, {}}, {Do::Minimize, {}}, {Do::Tick, {"00", "00", "02"}},
                   {Do::Click, {"00", "00", "02"}}, {Do::Restore, {"00", "00", "02"}},
                   {Do::Tick, {"00", "00", "02"}}, {Do::Click, {"00", "00", "02"}}, {Do::Tick, {}}}},
        TitleCase{"end_while_minimized_kept", "00", "00", "02",
                  {{Do::Click, {}}, {Do::Minimize, {}}, {Do::RunToEnd, {"00", "00", "00"}},
                   {Do::Restore, {"00", "00", "00"}}, {Do::Tick, {"00", "00", "00"}}}},
        TitleCase{"minimized_while_idle_left_alone", "00", "00", "05",
                  {{Do::Minimize, {}}, {Do::Tick, {}}}}),
    rows::Name{});
// clang-format on

TEST_F(ShutdownTest, RefusedRequestShowsOneMessageAndLeavesTheWindowEnded) {
    powerOffAccepts = false;
    window.type("0", "00", "02");
    click();
    runToEnd();
    EXPECT_EQ(powerOffs, 1);
    EXPECT_FALSE(timerOnAtRequest);
    EXPECT_FALSE(awakeAtRequest);
    EXPECT_EQ(window.errorsShown, 1);
    EXPECT_EQ(window.errorTitle, teks::kGagalJudul);
    EXPECT_EQ(window.errorText, teks::kGagalPesan);
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"0", "00", "00"}));
    expectLooks(kEnded);

    click();
    expectLooks(kIdle);
    EXPECT_EQ(window.errorsShown, 1);
}

TEST_F(ShutdownTest, StopBeforeTheEndSendsNothing) {
    window.type("00", "00", "02");
    click();
    tick();
    click();
    tick();  // a tick already queued when the timer stopped
    EXPECT_EQ(powerOffs, 0);
    expectLooks(kIdle);
}

// Kept awake from the start until Stop, or until zero, where it lets go before it asks
// for the power-off: once per countdown each, whichever way it ends.
TEST_F(ShutdownTest, StaysAwakeOnlyWhileCounting) {
    window.type("00", "00", "03");
    click();
    EXPECT_EQ(awakeCalls(), std::make_pair(1L, 0L));
    tick();
    click();
    EXPECT_EQ(awakeCalls(), std::make_pair(1L, 1L));
    click();  // the two seconds that were left
    runToEnd();
    EXPECT_EQ(awakeCalls(), std::make_pair(2L, 2L));
    const auto off = std::find(window.log.rbegin(), window.log.rend(), "awake off");
    const auto request = std::find(window.log.rbegin(), window.log.rend(), "power off");
    EXPECT_GT(off - window.log.rbegin(), request - window.log.rbegin())
        << "the last countdown let go after its power-off request";
    click();  // from the end back to idle: nothing was held any more
    EXPECT_EQ(awakeCalls(), std::make_pair(2L, 2L));
    expectLooks(kIdle);
}

// What screen readers read as the button's description: the time left while counting, as
// the minimized title would show it, and nothing when idle or ended.
TEST_F(ShutdownTest, TimeLeftOnlyWhileCounting) {
    window.type("00", "30", "00");
    EXPECT_EQ(shutdown.timeLeft(), "");
    click();
    tick();
    EXPECT_EQ(shutdown.timeLeft(), judulSisa("00", "29", "59"));
    click();
    EXPECT_EQ(shutdown.timeLeft(), "");
    window.type("0", "00", "01");
    click();
    runToEnd();
    expectLooks(kEnded);
    EXPECT_EQ(shutdown.timeLeft(), "");
}

// A sleep that came anyway, in every state: a running countdown stops as Stop would,
// keeping what was left for one press to go on from; any other state stays as it was.
enum class State { Idle, Counting, Ended, Refused };
struct SleptCase {
    const char* name;
    State state;
    std::array<std::string, 3> shownAfter;
    Looks looksAfter;
    bool stopped;  // else nothing at all changed
};

class Slept : public ShutdownTest, public ::testing::WithParamInterface<SleptCase> {};

TEST_P(Slept, StopsOnlyARunningCountdown) {
    const auto& c = GetParam();
    powerOffAccepts = c.state != State::Refused;
    window.type("00", "01", "05");
    if (c.state != State::Idle) {
        click();
        for (int i = 0; i < 3; ++i) {
            tick();
        }
    }
    if (c.state == State::Ended || c.state == State::Refused) {
        runToEnd(100);
    }
    const int errorsBefore = window.errorsShown;
    window.log.clear();
    shutdown.onSlept();
    EXPECT_EQ(window.shown(), c.shownAfter);
    expectLooks(c.looksAfter);
    if (!c.stopped) {
        EXPECT_TRUE(window.log.empty());
    }
    // Never a power-off or a message because of the sleep, nor from ticks that were due.
    const int powerOffsBefore = powerOffs;
    for (int i = 0; i < 70; ++i) {
        tick();
    }
    EXPECT_EQ(powerOffs, powerOffsBefore);
    EXPECT_EQ(window.errorsShown, errorsBefore);
    EXPECT_EQ(window.shown(), c.shownAfter);
    if (c.state == State::Counting) {
        // One press goes on from what was left.
        click();
        expectLooks(kRunning);
        tick();
        EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"00", "01", "01"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, Slept,
    testing::Values(SleptCase{"idle", State::Idle, {"00", "01", "05"}, kIdle, false},
                    SleptCase{"counting", State::Counting, {"00", "01", "02"}, kIdle, true},
                    SleptCase{"at_zero", State::Ended, {"00", "00", "00"}, kEnded, false},
                    SleptCase{"refused", State::Refused, {"00", "00", "00"}, kEnded, false}),
    rows::Name{});

// The longest choice, tick by tick: every shown text and title against a second
// computation, the band changes included, and one request at the very end.
TEST_F(ShutdownTest, LongestCountdownShowsEveryTickAndEndsOnce) {
    window.type("23", "59", "59");
    click();
    ASSERT_TRUE(window.timerOn);
    window.minimized = true;
    std::string hoursShown = "23";
    for (int left = 86398; left >= 0; --left) {
        ASSERT_TRUE(window.timerOn) << left;
        tick();
        char minutes[3];
        char seconds[3];
        if (left >= 60) {
            char hours[3];
            std::snprintf(hours, sizeof hours, "%02d", left / 3600);
            hoursShown = hours;
        }
        std::snprintf(minutes, sizeof minutes, "%02d", left % 3600 / 60);
        std::snprintf(seconds, sizeof seconds, "%02d", left % 60);
        const std::array<std::string, 3> want{hoursShown, minutes, seconds};
        ASSERT_EQ(window.shown(), want) << left;
        ASSERT_EQ(window.title, judulSisa(want[0], want[1], want[2]));
        ASSERT_EQ(powerOffs, left == 0 ? 1 : 0) << left;
    }
    EXPECT_FALSE(window.timerOn);
    tick();
    EXPECT_EQ(powerOffs, 1);
    expectLooks(kEnded);
}

}  // namespace
}  // namespace lumora
