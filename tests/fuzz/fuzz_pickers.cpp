// Fuzzes the three picker texts: reading them, weighting them, and a start through
// Shutdown. Input: the three texts separated by newlines.
//
// Whatever the texts, nothing crashes, a start either refuses and changes nothing or
// counts down from exactly the weighted sum of the texts' floors (worked out here again, in
// 128-bit arithmetic and by other means): the first tick shows one second less.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../countdown/FakeWindow.h"
#include "Shutdown.h"
#include "arithmetic.h"
#include "texts.h"

namespace {

// A compiler extension of gcc and clang, named as one so that -Wpedantic accepts it.
__extension__ typedef __int128 Wide;

// Any value this large in magnitude is "huge": beyond every limit the program has.
constexpr Wide kHuge = static_cast<Wide>(1) << 100;

struct Reading {
    bool number = false;
    Wide whole = 0;  // magnitude of the part before the point, clamped to kHuge
    Wide floor = 0;
    // What the program promises to read: numbers whose whole part is at most 10^15.
    bool readable() const { return number && whole <= lumora::kAngkaTerbesar; }
};

// An independent reading: blanks are trimmed with find_first_not_of, digits are
// accumulated in 128 bits, and the floor of a negative fraction is taken by comparing
// the fraction's text against all zeros.
Reading oracle(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {true, 0, 0};
    }
    const std::size_t last = text.find_last_not_of(" \t");
    std::string t = text.substr(first, last - first + 1);
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        t.erase(0, 1);
    }
    const std::size_t point = t.find('.');
    const std::string whole = t.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : t.substr(point + 1);
    if (whole.empty() && fraction.empty()) {
        return {};
    }
    for (const std::string* part : {&whole, &fraction}) {
        if (part->find_first_not_of("0123456789") != std::string::npos) {
            return {};
        }
    }
    Wide value = 0;
    for (char c : whole) {
        value = value * 10 + (c - '0');
        if (value > kHuge) {
            value = kHuge;
        }
    }
    const bool fractionNonZero = fraction.find_first_not_of('0') != std::string::npos;
    return {true, value, negative ? -value - (fractionNonZero ? 1 : 0) : value};
}

// Whether the pickers show `left` seconds as a tick leaves them: minutes and seconds in
// two digits each, and the hours only from a minute up; below that the hours picker keeps
// what it showed before.
bool showsLeft(const std::array<std::string, 3>& shown, const std::string& hoursBefore, Wide left) {
    const auto digits = [](const std::string& t) {
        return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
    };
    const bool hoursCount = left >= 60;
    if (hoursCount ? !digits(shown[0]) || shown[0].size() < 2 : shown[0] != hoursBefore) {
        return false;
    }
    for (const std::string* part : {&shown[1], &shown[2]}) {
        if (!digits(*part) || part->size() != 2 || *part >= "60") {
            return false;
        }
    }
    const Wide hours = hoursCount ? std::atoll(shown[0].c_str()) : 0;
    return hours * 3600 + std::atoll(shown[1].c_str()) * 60 + std::atoll(shown[2].c_str()) == left;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string texts[3];
    int n = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n' && n < 2) {
            ++n;
        } else {
            texts[n].push_back(c);
        }
    }

    Reading parts[3];
    for (int i = 0; i < 3; ++i) {
        parts[i] = oracle(texts[i]);
        const auto got = lumora::angkaBulat(texts[i]);
        if (got.has_value() != parts[i].readable()) {
            std::abort();  // took what it should refuse, or refused what it should take
        }
        if (got && static_cast<Wide>(*got) != parts[i].floor) {
            std::abort();  // wrong value
        }
    }

    lumora::fakes::FakeWindow window;
    int powerOffs = 0;
    lumora::Shutdown shutdown(window, [&] {
        ++powerOffs;
        return true;
    });
    shutdown.onLoad();
    window.type(texts[0], texts[1], texts[2]);
    const lumora::AwakeTime clicked = std::chrono::hours(1);
    shutdown.onClick(clicked);

    const bool readable = parts[0].readable() && parts[1].readable() && parts[2].readable();
    const Wide sum = parts[0].floor * 3600 + parts[1].floor * 60 + parts[2].floor;
    const bool shouldStart = readable && sum >= 1 && sum <= INT32_MAX;
    if (window.timerOn != shouldStart) {
        std::abort();
    }
    const std::array<std::string, 3> typed{texts[0], texts[1], texts[2]};
    if (window.shown() != typed) {
        std::abort();  // a start, or its refusal, changed what the user typed
    }
    if (shouldStart) {
        if (window.captionText != lumora::teks::kStop || !window.pickersDisabled()) {
            std::abort();
        }
        // The first tick, a second later, shows exactly one second less than the texts'
        // sum, and only the last asks for the power-off.
        if (window.timerDelay != std::chrono::seconds(1)) {
            std::abort();
        }
        shutdown.onTick(clicked + window.timerDelay);
        if (!showsLeft(window.shown(), texts[0], sum - 1) || powerOffs != (sum == 1 ? 1 : 0)) {
            std::abort();
        }
    } else {
        if (powerOffs != 0 || window.captionText != lumora::teks::kMulai ||
            !window.pickersEnabled()) {
            std::abort();  // a refused start changed something
        }
        // A total below one second is ignored in silence; anything unreadable or beyond a
        // 32-bit count beeps, and the first text that is no number is selected.
        std::vector<std::string> want;
        if (!readable || sum < INT32_MIN || sum > INT32_MAX) {
            want.push_back("beep");
        }
        for (int i = 0; i < 3; ++i) {
            if (!parts[i].readable()) {
                want.push_back("select Combo" + std::to_string(i + 1));
                break;
            }
        }
        if (window.log != want) {
            std::abort();
        }
        // Nor did it leave anything counting.
        shutdown.onTick(clicked + std::chrono::hours(1));
        if (powerOffs != 0 || window.shown() != typed) {
            std::abort();
        }
    }
    return 0;
}
