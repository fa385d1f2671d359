// What the window is expected to show, spelt from the program's own words (texts.h), so
// that a test never copies a word by hand.
#pragma once

#include <string>

#include "texts.h"

namespace lumora::shown {

// The minimized title while counting, from the three picker texts.
inline std::string timeLeft(const std::string& hours, const std::string& minutes,
                            const std::string& seconds) {
    return std::string(teks::kSisaWaktu) + hours + teks::kPemisahWaktu + minutes +
           teks::kPemisahWaktu + seconds;
}

}  // namespace lumora::shown
