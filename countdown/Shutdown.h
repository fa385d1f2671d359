// What the main window does: start, stop, count down once a tick, and ask for the
// power-off at zero. It reaches the window only through WindowOps, so it runs the
// same against the Qt window, the Win32 window and the tests' recording fake.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lumora {

// The three pickers: hours, minutes, seconds. Their values are 0, 1 and 2 in this order,
// so a window may keep its three pickers in an array indexed by them.
enum class Picker { Combo1 = 0, Combo2 = 1, Combo3 = 2 };
inline constexpr Picker kAllPickers[] = {Picker::Combo1, Picker::Combo2, Picker::Combo3};

// The window operations the handlers need, and nothing more.
class WindowOps {
  public:
    virtual ~WindowOps() = default;

    virtual std::string pickerText(Picker picker) const = 0;
    virtual void setPickerText(Picker picker, const std::string& text) = 0;
    virtual void appendPickerItem(Picker picker, const std::string& text) = 0;
    virtual void setPickerEnabled(Picker picker, bool enabled) = 0;
    virtual std::string caption() const = 0;
    virtual void setCaption(const std::string& caption) = 0;
    virtual void setTimerEnabled(bool enabled) = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual bool isMinimized() const = 0;
    // Modal: returns once the user has closed the message.
    virtual void showError(const std::string& text, const std::string& title) = 0;
    // The desktop's short warning sound.
    virtual void beep() = 0;
    // Gives the picker the keyboard focus with its whole text selected, to be typed over.
    virtual void selectPickerText(Picker picker) = 0;
    // While on, the machine does not go to sleep by itself when idle; the user's own
    // Suspend, the lid and the power button still work. Off lets the idle sleep come again.
    virtual void setStayAwake(bool awake) = 0;
};

// Starts the operating system's power-off and answers at once: true when accepted.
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

    std::int32_t sisa() const { return sisa_; }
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
    std::int32_t sisa_ = 0;
    bool listsFilled_ = false;
};

}  // namespace lumora
