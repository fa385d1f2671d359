// The operations a window provides for the countdown, and nothing more: the Qt window,
// the Win32 window and the tests' recording fake each implement them.
#pragma once

#include <chrono>
#include <string>

namespace lumora {

// The three pickers: hours, minutes, seconds. Their values are 0, 1 and 2 in this order,
// so a window may keep its three pickers in an array indexed by them.
enum class Picker { Combo1 = 0, Combo2 = 1, Combo3 = 2 };
inline constexpr Picker kAllPickers[] = {Picker::Combo1, Picker::Combo2, Picker::Combo3};

class WindowOps {
  public:
    virtual ~WindowOps() = default;

    virtual std::string pickerText(Picker picker) const = 0;
    virtual void setPickerText(Picker picker, const std::string& text) = 0;
    virtual void appendPickerItem(Picker picker, const std::string& text) = 0;
    virtual void setPickerEnabled(Picker picker, bool enabled) = 0;
    virtual std::string caption() const = 0;
    virtual void setCaption(const std::string& caption) = 0;
    // Timer1 ticks once, when `delay` has gone by (at once if it is not positive), and
    // then waits to be armed again; a new delay replaces the one still to come.
    virtual void armTimer(std::chrono::milliseconds delay) = 0;
    // No tick comes until the timer is armed again.
    virtual void stopTimer() = 0;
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

}  // namespace lumora
