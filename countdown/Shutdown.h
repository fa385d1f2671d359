// What the main window does: start, stop, count down once a tick, and ask for the
// power-off at zero. It reaches the window only through WindowOps, so it runs the
// same against the Qt window, the Win32 window and the tests' recording fake.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "WindowOps.h"

namespace lumora {

// Asks the operating system for the power-off: true when it accepted. It may wait for the
// desktop's answer (a quarter of a second, or a few seconds for a session manager the bus
// has to start first).
using PowerOffRequest = std::function<bool()>;

// The windows' timer interval: each tick takes one second off sisa.
inline constexpr int kTickMs = 1000;

class Shutdown {
  public:
    Shutdown(WindowOps& window, PowerOffRequest powerOff);

    // Bound to the window's events.
    void onLoad();
    void onActivate();  // only the first activation fills the lists
    void onClick();
    void onTick();
    // The machine has slept and woken again. A countdown that was running stops, as Stop
    // would: its ticks stood still during the sleep, and going on would power off a
    // machine that somebody has just woken to use.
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

    WindowOps& window_;
    PowerOffRequest powerOff_;
    std::int32_t sisa_ = 0;  // the seconds left; the pickers show it while counting
    bool listsFilled_ = false;
};

}  // namespace lumora
