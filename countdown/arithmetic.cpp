// The countdown's arithmetic, written without locale-dependent parsing so that a
// picker text means the same on every machine.
#include "arithmetic.h"

#include <limits>

#include "texts.h"

namespace lumora {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::int64_t> angkaBulat(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return 0;
    }

    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    std::int64_t whole = 0;
    std::size_t digits = 0;
    std::size_t i = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++digits) {
        // Checked before each step, so a long digit string stops here, not in an overflow.
        if (whole > kAngkaTerbesar / 10) {
            return std::nullopt;
        }
        whole = whole * 10 + (text[i] - '0');
    }
    bool fractionNonZero = false;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i, ++digits) {
            fractionNonZero = fractionNonZero || text[i] != '0';
        }
    }
    if (digits == 0 || i != text.size() || whole > kAngkaTerbesar) {
        return std::nullopt;
    }
    if (!negative) {
        return whole;
    }
    // Rounding down a negative fraction moves away from zero: -0.5 -> -1.
    return -whole - (fractionNonZero ? 1 : 0);
}

std::optional<std::int32_t> jumlahDetik(std::string_view jam, std::string_view menit,
                                        std::string_view detik) {
    const auto h = angkaBulat(jam);
    const auto m = angkaBulat(menit);
    const auto s = angkaBulat(detik);
    if (!h || !m || !s) {
        return std::nullopt;
    }
    // Each part is at most 10^15 + 1 in magnitude, so this sum stays far inside 64 bits.
    const std::int64_t total = *h * 3600 + *m * 60 + *s;
    if (total < std::numeric_limits<std::int32_t>::min() ||
        total > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(total);
}

std::string duaDigit(std::int64_t n) {
    const bool negative = n < 0;
    // Built from the unsigned magnitude so the smallest 64-bit value has a text too.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (digits.size() < 2) {
        digits.insert(digits.begin(), '0');
    }
    return negative ? "-" + digits : digits;
}

SisaTeks pecahSisa(std::int32_t sisa) {
    if (sisa >= 3600) {
        return {duaDigit(sisa / 3600), duaDigit(sisa % 3600 / 60), duaDigit(sisa % 60)};
    }
    if (sisa >= 60) {
        return {teks::kNol, duaDigit(sisa / 60), duaDigit(sisa % 60)};
    }
    return {std::nullopt, teks::kNol, duaDigit(sisa)};
}

std::string judulSisa(std::string_view jam, std::string_view menit, std::string_view detik) {
    std::string title = teks::kSisaWaktu;
    title.append(jam)
        .append(teks::kPemisahWaktu)
        .append(menit)
        .append(teks::kPemisahWaktu)
        .append(detik);
    return title;
}

}  // namespace lumora
