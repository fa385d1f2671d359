// The window operations of lumora::WindowOps that every window provides, declared once
// for the Qt and the Win32 window: each writes LUMORA_WINDOW_OPS_OVERRIDES in its class
// and defines the operations for its toolkit.
#pragma once

#include <string>

#include "Shutdown.h"

#define LUMORA_WINDOW_OPS_OVERRIDES                                             \
    std::string pickerText(Picker picker) const override;                       \
    void setPickerText(Picker picker, const std::string& text) override;        \
    void appendPickerItem(Picker picker, const std::string& text) override;     \
    void setPickerEnabled(Picker picker, bool enabled) override;                \
    std::string caption() const override;                                       \
    void setCaption(const std::string& caption) override;                       \
    void setTimerEnabled(bool enabled) override;                                \
    void setTitle(const std::string& title) override;                           \
    bool isMinimized() const override;                                          \
    void showError(const std::string& text, const std::string& title) override; \
    void beep() override;                                                       \
    void selectPickerText(Picker picker) override;                              \
    void setStayAwake(bool awake) override;
