// The main window's behaviour. The button caption says whether a click starts or
// stops, and the pickers show the remaining time: a deadline on the awake clock, not a
// count of ticks, so that a tick that comes late, or never, takes no time from the user.
#include "Shutdown.h"

#include <utility>

#include "arithmetic.h"
#include "texts.h"

namespace lumora {

namespace {

constexpr AwakeTime kSecond = std::chrono::seconds(1);

// The whole seconds in `left`, rounded up: a part of a second still to go shows as one.
std::int32_t secondsShown(AwakeTime left) {
    if (left <= AwakeTime::zero()) {
        return 0;
    }
    return static_cast<std::int32_t>((left.count() + kSecond.count() - 1) / kSecond.count());
}

}  // namespace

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

void Shutdown::onClick(AwakeTime now) {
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
    deadline_ = now + sisa_ * kSecond;
    window_.setCaption(teks::kStop);
    kondisioff();
    armForNextSecond(now);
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
    window_.stopTimer();
    if (counting) {
        window_.setStayAwake(false);
    }
}

void Shutdown::onTick(AwakeTime now) {
    // A tick outside a running countdown (one already queued when the timer went off)
    // must not count below zero and ask for a second power-off.
    if (sisa_ <= 0) {
        return;
    }
    const std::int32_t left = secondsShown(deadline_ - now);
    // Early, the tick shows what is shown already, and waits for the change.
    if (left >= sisa_) {
        armForNextSecond(now);
        return;
    }
    sisa_ = left;
    if (sisa_ == 0) {
        window_.stopTimer();
        // Let go first: the session ends the program, or a refusal leaves it ended.
        window_.setStayAwake(false);
        if (!powerOff_()) {
            window_.showError(teks::kGagalPesan, teks::kGagalJudul);
        }
    } else {
        armForNextSecond(now);
    }

    const SisaTeks shown = pecahSisa(sisa_);
    if (shown.jam) {
        window_.setPickerText(Picker::Combo1, *shown.jam);
    }
    window_.setPickerText(Picker::Combo2, shown.menit);
    window_.setPickerText(Picker::Combo3, shown.detik);

    window_.setTitle(window_.isMinimized() ? shownTime() : teks::kJudul);
}

void Shutdown::armForNextSecond(AwakeTime now) {
    window_.armTimer(deadline_ - (sisa_ - 1) * kSecond - now);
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
