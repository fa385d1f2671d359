// The main window on the plain Win32 API: lays out the same controls as the Qt window
// from the shared layout description and hands its events to the countdown's Shutdown.
#pragma once

#include <windows.h>

#include <array>

#include "Shutdown.h"

namespace lumora {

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

    std::string pickerText(Picker picker) const override;
    void setPickerText(Picker picker, const std::string& text) override;
    void appendPickerItem(Picker picker, const std::string& text) override;
    void setPickerEnabled(Picker picker, bool enabled) override;
    std::string caption() const override;
    void setCaption(const std::string& caption) override;
    void setTimerEnabled(bool enabled) override;
    void setTitle(const std::string& title) override;
    bool isMinimized() const override;
    void showError(const std::string& text, const std::string& title) override;
    void beep() override;
    void selectPickerText(Picker picker) override;

  private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    void createControls();
    void paint(HDC dc) const;
    void drawButton(const DRAWITEMSTRUCT& item) const;
    HWND combo(Picker picker) const { return combos_[static_cast<int>(picker)]; }

    HINSTANCE instance_;
    Shutdown shutdown_;
    HWND hwnd_ = nullptr;
    std::array<HWND, 3> combos_{};
    HWND command1_ = nullptr;
    HWND picture1_ = nullptr;
    HWND lastFocus_ = nullptr;
    HBRUSH background_ = nullptr;
    HBRUSH buttonFace_ = nullptr;
    HFONT dialogFont_ = nullptr;
    HFONT titleFont_ = nullptr;
    HFONT buttonFont_ = nullptr;
    HBITMAP strip_ = nullptr;
};

}  // namespace lumora
