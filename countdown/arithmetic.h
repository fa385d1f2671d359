// The countdown's arithmetic: picker texts to a count of seconds, a count back to the
// two-digit texts the pickers and the minimized title show. Pure functions, no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumora {

// The largest magnitude angkaBulat takes as a number. Anything bigger cannot be a
// delay anybody meant, and keeping parts this small lets jumlahDetik weight and add
// them in 64 bits without any chance of overflow.
inline constexpr std::int64_t kAngkaTerbesar = 1'000'000'000'000'000;  // 10^15

// A picker text read as a decimal number and rounded down toward minus infinity:
// "07" -> 7, " 12 " -> 12, "1.9" -> 1, "-0.5" -> -1. Blanks around it, an optional
// sign, digits and an optional '.' fraction are accepted; an empty or blank text is 0.
// Anything else (letters, exponents, group or locale separators), and magnitudes
// above kAngkaTerbesar, give no value.
std::optional<std::int64_t> angkaBulat(std::string_view text);

// Hours * 3600 + minutes * 60 + seconds, each part rounded down before weighting.
// No value when a part is not a number or the total does not fit a 32-bit count.
// A negative total is returned as it is; deciding what to do with it is the caller's.
std::optional<std::int32_t> jumlahDetik(std::string_view jam, std::string_view menit,
                                        std::string_view detik);

// Decimal digits padded on the left with '0' to at least two characters: 5 -> "05",
// 100 -> "100". A negative number keeps its sign in front: -5 -> "-05".
std::string duaDigit(std::int64_t n);

// The texts a count of 0 or more is shown with. Below one hour the hours text is
// "00"; below one minute there is no hours text at all and the hours picker keeps
// whatever it shows.
struct SisaTeks {
    std::optional<std::string> jam;
    std::string menit;
    std::string detik;
};
SisaTeks pecahSisa(std::int32_t sisa);

// The window title while minimized: "Sisa waktu = 01 : 05 : 09".
std::string judulSisa(std::string_view jam, std::string_view menit, std::string_view detik);

}  // namespace lumora
