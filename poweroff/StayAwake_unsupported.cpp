// The stay-awake hold where this program knows no way to ask for one: it holds nothing back
// and hears of no sleep, and the countdown runs as it would without it, on the standard
// library's steady clock.
#include "StayAwake.h"

namespace lumora::StayAwake {

struct Hold::State {};

Hold::Hold(const char* /*appId*/, const char* /*reason*/, unsigned long /*window*/) {}

Hold::~Hold() = default;

int Hold::wakeDescriptor() const {
    return -1;
}

bool Hold::slept() {
    return false;
}

std::chrono::milliseconds AwakeClock::now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

AwakeAlarm::AwakeAlarm() = default;

AwakeAlarm::~AwakeAlarm() = default;

int AwakeAlarm::descriptor() const {
    return fd_;
}

void AwakeAlarm::ringAt(std::chrono::milliseconds /*when*/) {}

void AwakeAlarm::silence() {}

}  // namespace lumora::StayAwake
