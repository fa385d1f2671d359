// A window that keeps what Shutdown shows on it, and logs the operations that change
// something, for tests that check what the user would see.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "Shutdown.h"
#include "texts.h"

namespace lumora::fakes {

class FakeWindow : public WindowOps {
  public:
    struct PickerState {
        std::string text = teks::kNol;
        std::vector<std::string> items;
        bool enabled = true;
    };

    std::array<PickerState, 3> pickers;
    std::string captionText = teks::kMulai;
    bool timerOn = false;
    std::chrono::milliseconds timerDelay{};  // of the tick to come, while the timer is on
    bool awake = false;                      // whether the machine is kept from its idle sleep
    std::string title = teks::kJudul;
    bool minimized = false;
    int errorsShown = 0;
    std::string errorTitle, errorText;  // of the last message shown
    std::vector<std::string> log;       // one line per operation that changes something

    PickerState& picker(Picker p) { return pickers[static_cast<std::size_t>(p)]; }
    const PickerState& picker(Picker p) const { return pickers[static_cast<std::size_t>(p)]; }

    void type(const std::string& jam, const std::string& menit, const std::string& detik) {
        picker(Picker::Combo1).text = jam;
        picker(Picker::Combo2).text = menit;
        picker(Picker::Combo3).text = detik;
    }
    std::array<std::string, 3> shown() const {
        return {pickers[0].text, pickers[1].text, pickers[2].text};
    }
    bool pickersEnabled() const {
        return pickers[0].enabled && pickers[1].enabled && pickers[2].enabled;
    }
    bool pickersDisabled() const {
        return !pickers[0].enabled && !pickers[1].enabled && !pickers[2].enabled;
    }

    std::string pickerText(Picker p) const override { return picker(p).text; }
    void setPickerText(Picker p, const std::string& text) override {
        picker(p).text = text;
        log.push_back("text " + name(p) + " " + text);
    }
    void appendPickerItem(Picker p, const std::string& text) override {
        picker(p).items.push_back(text);
    }
    void setPickerEnabled(Picker p, bool enabled) override {
        picker(p).enabled = enabled;
        log.push_back((enabled ? "enable " : "disable ") + name(p));
    }
    std::string caption() const override { return captionText; }
    void setCaption(const std::string& caption) override {
        captionText = caption;
        log.push_back("caption " + caption);
    }
    void armTimer(std::chrono::milliseconds delay) override {
        timerOn = true;
        timerDelay = delay;
        log.push_back("timer on");
    }
    void stopTimer() override {
        timerOn = false;
        log.push_back("timer off");
    }
    void setTitle(const std::string& t) override { title = t; }
    bool isMinimized() const override { return minimized; }
    void showError(const std::string& text, const std::string& t) override {
        ++errorsShown;
        errorTitle = t;
        errorText = text;
        log.push_back("error");
    }
    void beep() override { log.push_back("beep"); }
    void selectPickerText(Picker p) override { log.push_back("select " + name(p)); }
    void setStayAwake(bool on) override {
        awake = on;
        log.push_back(on ? "awake on" : "awake off");
    }

    static std::string name(Picker p) { return "Combo" + std::to_string(static_cast<int>(p) + 1); }
};

}  // namespace lumora::fakes
