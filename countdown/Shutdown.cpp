// The main window's behaviour. The button caption says whether a click starts or
// stops, and the pickers carry the remaining time from one tick to the next.
#include "Shutdown.h"

#include <utility>

#include "arithmetic.h"
#include "texts.h"

namespace lumora {

Shutdown::Shutdown(WindowOps& window, PowerOffRequest powerOff)
    : window_(window), powerOff_(std::move(powerOff)) {}

void Shutdown::onLoad() {
    sisa_ = 0;
}

void Shutdown::onActivate() {
    if (listsFilled_) {
        return;
    }
    listsFilled_ = true;
    for (int i = 0; i <= 23; ++i) {
        window_.appendPickerItem(Picker::Combo1, duaDigit(i));
    }
    for (int i = 0; i <= 59; ++i) {
        const std::string text = duaDigit(i);
        window_.appendPickerItem(Picker::Combo2, text);
        window_.appendPickerItem(Picker::Combo3, text);
    }
}

void Shutdown::onClick() {
    if (window_.caption() != teks::kMulai) {
        stop();
        return;
    }

    const std::string jam = window_.pickerText(Picker::Combo1);
    const std::string menit = window_.pickerText(Picker::Combo2);
    const std::string detik = window_.pickerText(Picker::Combo3);
    const auto total = jumlahDetik(jam, menit, detik);
    if (!total) {
        // No message box: the one message this program shows is the refused power-off.
        // A sound, and the first text that is no number ready to be typed over; a total
        // too large to count has no one picker to blame.
        window_.beep();
        const std::pair<Picker, const std::string*> texts[] = {
            {Picker::Combo1, &jam}, {Picker::Combo2, &menit}, {Picker::Combo3, &detik}};
        for (const auto& [picker, text] : texts) {
            if (!angkaBulat(*text)) {
                window_.selectPickerText(picker);
                return;
            }
        }
        return;
    }
    // A total below one second, negative ones included, has nothing to count down;
    // starting on a typed "-1" would power the machine off a second later.
    if (total.value() <= 0) {
        return;
    }

    sisa_ = total.value();
    window_.setCaption(teks::kStop);
    kondisioff();
    window_.setTimerEnabled(true);
    window_.setStayAwake(true);
}

void Shutdown::onSlept() {
    // Only a running countdown has anything to lose; an ended one has asked already.
    if (sisa_ > 0) {
        stop();
    }
}

void Shutdown::stop() {
    const bool counting = sisa_ > 0;
    window_.setCaption(teks::kMulai);
    sisa_ = 0;
    kondision();
    window_.setTimerEnabled(false);
    if (counting) {
        window_.setStayAwake(false);
    }
}

void Shutdown::onTick() {
    // A tick outside a running countdown (one already queued when the timer went off)
    // must not count below zero and ask for a second power-off.
    if (sisa_ <= 0) {
        return;
    }
    --sisa_;
    if (sisa_ == 0) {
        window_.setTimerEnabled(false);
        // Let go first: the session ends the program, or a refusal leaves it ended.
        window_.setStayAwake(false);
        if (!powerOff_()) {
            window_.showError(teks::kGagalPesan, teks::kGagalJudul);
        }
    }

    const SisaTeks shown = pecahSisa(sisa_);
    if (shown.jam) {
        window_.setPickerText(Picker::Combo1, *shown.jam);
    }
    window_.setPickerText(Picker::Combo2, shown.menit);
    window_.setPickerText(Picker::Combo3, shown.detik);

    window_.setTitle(window_.isMinimized() ? shownTime() : teks::kJudul);
}

std::string Shutdown::timeLeft() const {
    return sisa_ > 0 ? shownTime() : std::string();
}

std::string Shutdown::shownTime() const {
    return judulSisa(window_.pickerText(Picker::Combo1), window_.pickerText(Picker::Combo2),
                     window_.pickerText(Picker::Combo3));
}

void Shutdown::kondision() {
    setPickersEnabled(true);
}

void Shutdown::kondisioff() {
    setPickersEnabled(false);
}

void Shutdown::setPickersEnabled(bool enabled) {
    for (Picker picker : kAllPickers) {
        window_.setPickerEnabled(picker, enabled);
    }
}

}  // namespace lumora
