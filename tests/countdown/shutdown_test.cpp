// The main window's behaviour against a recording window and a counting power-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "FakeWindow.h"
#include "Shutdown.h"
#include "rows.h"
#include "texts.h"

namespace lumora {
namespace {

using lumora::fakes::FakeWindow;
using rows::operator<<;

class ShutdownTest : public ::testing::Test {
  protected:
    FakeWindow window;
    int powerOffs = 0;
    bool powerOffAccepts = true;
    Shutdown shutdown{window, [this] {
                          ++powerOffs;
                          window.log.push_back("power-off");
                          return powerOffAccepts;
                      }};

    void SetUp() override {
        shutdown.onLoad();
        shutdown.onActivate();
    }

    // Ticks until the timer stops, as the real timer would; returns how many it took.
    int runToEnd() {
        int ticks = 0;
        while (window.timerOn) {
            shutdown.onTick();
            ++ticks;
        }
        return ticks;
    }

    void expectIdle() {
        EXPECT_EQ(window.captionText, teks::kMulai);
        EXPECT_TRUE(window.pickersEnabled());
        EXPECT_FALSE(window.timerOn);
        EXPECT_EQ(shutdown.sisa(), 0);
    }
    void expectRunning() {
        EXPECT_EQ(window.captionText, teks::kStop);
        EXPECT_TRUE(window.pickersDisabled());
        EXPECT_TRUE(window.timerOn);
        EXPECT_GT(shutdown.sisa(), 0);
    }
    void expectEnded() {
        EXPECT_EQ(window.captionText, teks::kStop);
        EXPECT_TRUE(window.pickersDisabled());
        EXPECT_FALSE(window.timerOn);
        EXPECT_EQ(shutdown.sisa(), 0);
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
    expectIdle();
}

TEST_F(ShutdownTest, HalfAnHourStartsAndFirstTickShowsTheRest) {
    window.type("00", "30", "00");
    shutdown.onClick();
    EXPECT_EQ(shutdown.sisa(), 1800);
    expectRunning();
    EXPECT_EQ(window.log,
              (std::vector<std::string>{"caption Stop", "disable Combo1", "disable Combo2",
                                        "disable Combo3", "timer on"}));
    shutdown.onTick();
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"00", "29", "59"}));
    EXPECT_EQ(window.title, "Lumora");
    expectRunning();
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
    shutdown.onClick();
    if (c.starts) {
        expectRunning();
        return;
    }
    // A start that does not go ahead changes nothing at all; a text that is no number
    // is pointed out with a sound and selected to be typed over.
    expectIdle();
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
    shutdown.onClick();
    window.log.clear();
    EXPECT_EQ(runToEnd(), 1);
    EXPECT_EQ(powerOffs, 1);
    EXPECT_EQ(window.log, (std::vector<std::string>{"timer off", "power-off", "text Combo2 00",
                                                    "text Combo3 00"}));
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"0", "00", "00"}));
    EXPECT_EQ(window.errorsShown, 0);
    expectEnded();
}

TEST_F(ShutdownTest, StrayTicksAfterTheEndAskNothingMore) {
    window.type("00", "00", "02");
    shutdown.onClick();
    runToEnd();
    shutdown.onTick();
    shutdown.onTick();
    EXPECT_EQ(powerOffs, 1);
    expectEnded();
}

TEST_F(ShutdownTest, TickWhileIdleDoesNothing) {
    shutdown.onTick();
    EXPECT_EQ(powerOffs, 0);
    EXPECT_TRUE(window.log.empty());
    expectIdle();
}

TEST_F(ShutdownTest, OneHourShowsTheBandsAsItPassesThem) {
    window.type("01", "00", "00");
    shutdown.onClick();
    shutdown.onTick();
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"00", "59", "59"}));
    // Down to 60 seconds, then one more: from 59 on the hours picker is left alone.
    for (int i = 0; i < 3599 - 60; ++i) {
        shutdown.onTick();
    }
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"00", "01", "00"}));
    window.picker(Picker::Combo1).text = "marker";
    window.log.clear();
    shutdown.onTick();
    EXPECT_EQ(window.log, (std::vector<std::string>{"text Combo2 00", "text Combo3 59"}));
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"marker", "00", "59"}));
}

TEST_F(ShutdownTest, StopKeepsTheShownTimeAndRestartCountsFromIt) {
    window.type("00", "12", "40");
    shutdown.onClick();
    for (int i = 0; i < 6; ++i) {
        shutdown.onTick();
    }
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"00", "12", "34"}));
    shutdown.onClick();
    expectIdle();
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"00", "12", "34"}));
    shutdown.onClick();
    EXPECT_EQ(shutdown.sisa(), 754);
    EXPECT_EQ(powerOffs, 0);
}

TEST_F(ShutdownTest, MinimizedTitleFollowsTheShownTexts) {
    window.type("0", "00", "31");
    shutdown.onClick();
    window.minimized = true;
    shutdown.onTick();
    EXPECT_EQ(window.title, "Sisa waktu = 0 : 00 : 30");
    shutdown.onTick();
    EXPECT_EQ(window.title, "Sisa waktu = 0 : 00 : 29");
    window.minimized = false;
    shutdown.onTick();
    EXPECT_EQ(window.title, "Lumora");
}

TEST_F(ShutdownTest, MinimizedTitleInTheMinutesBand) {
    window.type("00", "10", "00");
    shutdown.onClick();
    window.minimized = true;
    shutdown.onTick();
    EXPECT_EQ(window.title, "Sisa waktu = 00 : 09 : 59");
}

TEST_F(ShutdownTest, TitleStaysAsLastSetAfterStopAndEnd) {
    window.type("00", "00", "03");
    shutdown.onClick();
    window.minimized = true;
    shutdown.onTick();
    shutdown.onClick();  // stop while minimized
    EXPECT_EQ(window.title, "Sisa waktu = 00 : 00 : 02");
    window.minimized = false;
    EXPECT_EQ(window.title, "Sisa waktu = 00 : 00 : 02");

    shutdown.onClick();  // restart from 2 seconds, minimized to the end
    window.minimized = true;
    runToEnd();
    EXPECT_EQ(window.title, "Sisa waktu = 00 : 00 : 00");
}

TEST_F(ShutdownTest, RefusedRequestShowsOneMessageAndLeavesTheWindowEnded) {
    powerOffAccepts = false;
    window.type("0", "00", "02");
    shutdown.onClick();
    window.log.clear();
    runToEnd();
    EXPECT_EQ(powerOffs, 1);
    EXPECT_EQ(window.errorsShown, 1);
    const std::string message = std::string("error Error: ") + teks::kGagalPesan;
    EXPECT_EQ(window.log,
              (std::vector<std::string>{"text Combo2 00", "text Combo3 01", "timer off",
                                        "power-off", message, "text Combo2 00", "text Combo3 00"}));
    EXPECT_EQ(window.shown(), (std::array<std::string, 3>{"0", "00", "00"}));
    expectEnded();

    shutdown.onClick();
    expectIdle();
    EXPECT_EQ(window.errorsShown, 1);
}

TEST_F(ShutdownTest, StopBeforeTheEndSendsNothing) {
    window.type("00", "00", "02");
    shutdown.onClick();
    shutdown.onTick();
    shutdown.onClick();
    shutdown.onTick();  // a tick already queued when the timer stopped
    EXPECT_EQ(powerOffs, 0);
    expectIdle();
}

// The longest choice, tick by tick: every shown text and title against a second
// computation, the band changes included, and one request at the very end.
TEST_F(ShutdownTest, LongestCountdownShowsEveryTickAndEndsOnce) {
    window.type("23", "59", "59");
    shutdown.onClick();
    ASSERT_TRUE(window.timerOn);
    window.minimized = true;
    std::string hoursShown = "23";
    for (int left = 86398; left >= 0; --left) {
        ASSERT_TRUE(window.timerOn) << left;
        shutdown.onTick();
        ASSERT_EQ(shutdown.sisa(), left);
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
        ASSERT_EQ(window.title, "Sisa waktu = " + want[0] + " : " + want[1] + " : " + want[2]);
        ASSERT_EQ(powerOffs, left == 0 ? 1 : 0) << left;
    }
    EXPECT_FALSE(window.timerOn);
    shutdown.onTick();
    EXPECT_EQ(powerOffs, 1);
    expectEnded();
}

TEST_F(ShutdownTest, CaptionAloneDecidesBetweenStartAndStop) {
    window.captionText = "mulai";  // not exactly the start caption: a click stops
    shutdown.onClick();
    expectIdle();
}

}  // namespace
}  // namespace lumora
