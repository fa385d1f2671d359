// What the main window does: start, stop, count down once a tick, and ask for the
// power-off at zero. It reaches the window only through WindowOps, so it runs the
// same against the Qt window, the Win32 window and the tests' recording fake.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace lumora {

// The three pickers: hours, minutes, seconds.
enum class Picker { Combo1, Combo2, Combo3 };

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
};

// Starts the operating system's power-off and answers at once: true when accepted.
using PowerOffRequest = std::function<bool()>;

// What a click did, so the window can point the user at a text it could not read.
struct ClickResult {
    enum class Kind {
        Started,
        Stopped,
        Ignored,  // a total of zero or below: nothing to count down
        Refused,  // a text that is no number, or a total too large to count
    };
    Kind kind;
    // With Refused: the first picker whose text is no number; none when only the total
    // is out of range.
    std::optional<Picker> picker;
};

class Shutdown {
  public:
    Shutdown(WindowOps& window, PowerOffRequest powerOff);

    // Bound to the window's events.
    void onLoad();
    void onActivate();  // only the first activation fills the lists
    ClickResult onClick();
    void onTick();

    void kondision();
    void kondisioff();

    std::int32_t sisa() const { return sisa_; }

  private:
    void setPickersEnabled(bool enabled);

    WindowOps& window_;
    PowerOffRequest powerOff_;
    std::int32_t sisa_ = 0;
    bool listsFilled_ = false;
};

}  // namespace lumora
