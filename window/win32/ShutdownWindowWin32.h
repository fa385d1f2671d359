// The main window on the plain Win32 API: lays out the same controls as the Qt window
// from the shared layout description, at the DPI of the monitor it is on, and hands its
// events to the countdown's Shutdown.
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "Gdi.h"
#include "Shutdown.h"
#include "StayAwake.h"
#include "WindowOps.h"
#include "layout.h"

namespace lumora {

// True under Wine, which leaves some of the events Windows sends by itself unsent.
bool runsUnderWine();

class ShutdownWindowWin32 : public WindowOps {
  public:
    ShutdownWindowWin32(HINSTANCE instance, PowerOffRequest powerOff);
    ~ShutdownWindowWin32() override;
    ShutdownWindowWin32(const ShutdownWindowWin32&) = delete;
    ShutdownWindowWin32& operator=(const ShutdownWindowWin32&) = delete;

    // Creates the window centred on the screen and shows it; false when Windows refused.
    bool open(int showCommand);
    // Runs the message loop until the window is closed; gives the exit code.
    int run();
    // One message of the loop, with a dialog's keyboard: Tab, Shift+Tab and Enter.
    void dispatch(MSG& msg);

    HWND handle() const { return hwnd_; }
    // The dots per inch the window is laid out for now.
    UINT dpi() const { return dpi_; }
    // What screen readers read as the button's description: the time left while counting.
    std::string timeLeft() const { return shutdown_.timeLeft(); }

    // WindowOps, on the Win32 controls: a picker is a drop-down COMBOBOX with an edit field.
    std::string pickerText(Picker picker) const override;
    void setPickerText(Picker picker, const std::string& text) override;
    void selectPickerText(Picker picker) override;
    void appendPickerItem(Picker picker, const std::string& text) override;
    void setPickerEnabled(Picker picker, bool enabled) override;
    // Timer1, on this window: a WM_TIMER once, killed as it comes.
    void armTimer(std::chrono::milliseconds delay) override;
    void stopTimer() override;
    void setTitle(const std::string& title) override;
    bool isMinimized() const override;  // iconic
    // The owner-drawn button's text; under Wine the name change is sent by hand.
    std::string caption() const override;
    void setCaption(const std::string& caption) override;
    void showError(const std::string& text, const std::string& title) override;  // MessageBoxW
    void beep() override;
    void setStayAwake(bool awake) override;  // SetThreadExecutionState

  private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
    // Hands each message to its own handler below, or to Windows.
    LRESULT handleMessage(HWND hwnd, UINT message, WPARAM w, LPARAM l);
    LRESULT onCreate();
    LRESULT onDpiChanged(UINT dpi, const RECT& suggested);
    LRESULT onActivate(bool active);
    void onTimer();
    // True when the command was the window's to handle.
    bool onCommand(WORD id, WORD code, HWND control);
    LRESULT onEraseBackground(HDC dc);
    LRESULT onPaint();
    LRESULT onCtlColorStatic(HDC dc, HWND control);

    void createControls();
    void createPicker(size_t i);
    // Fonts, icons, picture strip and every place and size, for dpi.
    void applyDpi(UINT dpi);
    void placeControls();
    void widenField(HWND box, int wanted);
    SIZE frameSize() const;
    int scaled(int pixels) const;
    HFONT font(layout::FontRole role) const;
    HWND combo(Picker picker) const { return combos_[static_cast<int>(picker)]; }

    HINSTANCE instance_;
    Shutdown shutdown_;
    HWND hwnd_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    std::array<HWND, 3> combos_{};
    std::array<HWND, 3> pickerLabels_{};  // the STATIC just before each picker
    HWND command1_ = nullptr;
    HWND picture1_ = nullptr;
    HWND lastFocus_ = nullptr;
    HBRUSH background_ = nullptr;
    HBRUSH buttonFace_ = nullptr;
    Fonts fonts_{};
    HBITMAP strip_ = nullptr;       // as drawn, 96 DPI
    HBITMAP shownStrip_ = nullptr;  // at the window's scale
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    StayAwake::AwakeClock clock_;            // what the countdown is given as now
    std::unique_ptr<StayAwake::Hold> hold_;  // while counting
};

}  // namespace lumora
