// What the main window does: start, stop, count down to a deadline, and ask for the
// power-off when it is reached. It reaches the window only through WindowOps, and is given
// the time in each call that needs it, so it runs the same against the Qt window, the
// Win32 window and the tests' recording fake with a clock of their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "WindowOps.h"

namespace lumora {

// Asks the operating system for the power-off: true when it accepted. It may wait for the
// desktop's answer (a quarter of a second, or a few seconds for a session manager the bus
// has to start first).
using PowerOffRequest = std::function<bool()>;

// A reading of the clock the countdown keeps its deadline on: one that runs while the
// machine is awake, from whatever start it has. Only differences between readings count.
using AwakeTime = std::chrono::milliseconds;

class Shutdown {
  public:
    Shutdown(WindowOps& window, PowerOffRequest powerOff);

    // Bound to the window's events.
    void onLoad();
    void onActivate();  // only the first activation fills the lists
    // now: the awake clock as the event is handled.
    void onClick(AwakeTime now);
    // The timer's tick, whenever it comes: early, late, or after ticks that never came.
    // The pickers show the deadline less now, rounded up to whole seconds, and the
    // power-off is asked for once the deadline is reached.
    void onTick(AwakeTime now);
    // The machine has slept and woken again. A countdown that was running stops, as Stop
    // would: going on would power off a machine that somebody has just woken to use.
    void onSlept();

    // While a countdown runs, the time left as the minimized title shows it ("Sisa waktu =
    // 00 : 29 : 59"); empty otherwise. Screen readers read it as the button's description,
    // asked for when they want it.
    std::string timeLeft() const;

  private:
    // The pickers take input while idle and show the remaining time, unchangeable, while
    // counting down.
    void kondision();
    void kondisioff();
    void setPickersEnabled(bool enabled);
    // Back to idle, the pickers keeping the time that was left.
    void stop();
    // The pickers' texts as one title, read back from them.
    std::string shownTime() const;
    // Sets the timer to tick when the seconds shown next change: when the time left, from
    // now, falls to sisa less one second.
    void armForNextSecond(AwakeTime now);

    WindowOps& window_;
    PowerOffRequest powerOff_;
    std::int32_t sisa_ = 0;  // the seconds left; the pickers show it while counting
    AwakeTime deadline_{};   // while counting: when sisa reaches zero
    bool listsFilled_ = false;
};

}  // namespace lumora
