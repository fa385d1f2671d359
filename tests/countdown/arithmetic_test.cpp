// Tables for the countdown arithmetic: how picker texts become seconds and back.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "arithmetic.h"
#include "rows.h"
#include "texts.h"

namespace lumora {
namespace {

using rows::operator<<;

struct AngkaCase {
    const char* name;
    const char* text;
    std::optional<std::int64_t> want;
};

class AngkaBulat : public testing::TestWithParam<AngkaCase> {};

TEST_P(AngkaBulat, ReadsTextRoundedDown) {
    EXPECT_EQ(angkaBulat(GetParam().text), GetParam().want) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AngkaBulat,
    testing::Values(
        AngkaCase{"two_digit_list_item", "07", 7}, AngkaCase{"one_digit", "7", 7},
        AngkaCase{"blanks_around", " 12 ", 12}, AngkaCase{"tab_around", "\t3\t", 3},
        AngkaCase{"fraction_rounds_down", "1.9", 1},
        AngkaCase{"negative_fraction_rounds_away_from_zero", "-0.5", -1},
        AngkaCase{"negative_whole_keeps_value", "-1.00", -1}, AngkaCase{"plus_sign", "+5", 5},
        AngkaCase{"leading_point", ".5", 0}, AngkaCase{"trailing_point", "5.", 5},
        AngkaCase{"empty_is_zero", "", 0}, AngkaCase{"blanks_are_zero", "   ", 0},
        AngkaCase{"largest_accepted", "1000000000000000", 1'000'000'000'000'000},
        AngkaCase{"largest_accepted_negative_fraction", "-1000000000000000.5",
                  -1'000'000'000'000'001},
        AngkaCase{"letters", "ab", std::nullopt},
        AngkaCase{"digits_then_letters", "12x", std::nullopt},
        AngkaCase{"inner_blank", "1 2", std::nullopt}, AngkaCase{"sign_alone", "-", std::nullopt},
        AngkaCase{"point_alone", ".", std::nullopt}, AngkaCase{"exponent", "1e3", std::nullopt},
        AngkaCase{"locale_comma", "1,5", std::nullopt}, AngkaCase{"two_signs", "--1", std::nullopt},
        AngkaCase{"just_too_large", "1000000000000001", std::nullopt},
        AngkaCase{"long_digit_string", "99999999999999999999999999999999999999999999",
                  std::nullopt},
        AngkaCase{"long_fraction_is_fine", "2.99999999999999999999999999999999999999999999", 2}),
    rows::Name{});

struct JumlahCase {
    const char* name;
    const char* jam;
    const char* menit;
    const char* detik;
    std::optional<std::int32_t> want;
};

class JumlahDetik : public testing::TestWithParam<JumlahCase> {};

TEST_P(JumlahDetik, WeightsTheThreeParts) {
    const auto& c = GetParam();
    EXPECT_EQ(jumlahDetik(c.jam, c.menit, c.detik), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Totals, JumlahDetik,
    testing::Values(JumlahCase{"all_zero", "00", "00", "00", 0},
                    JumlahCase{"half_an_hour", "00", "30", "00", 1800},
                    JumlahCase{"longest_list_choice", "23", "59", "59", 86399},
                    JumlahCase{"fractional_hours_count_whole", "1.9", "00", "00", 3600},
                    JumlahCase{"negative_total_is_returned", "-1", "00", "30", -3570},
                    JumlahCase{"negative_part_positive_total", "-1", "90", "00", 1800},
                    JumlahCase{"empty_part_is_zero", "", "01", "", 60},
                    JumlahCase{"largest_count", "0", "0", "2147483647", 2147483647},
                    JumlahCase{"past_largest_count", "0", "0", "2147483648", std::nullopt},
                    JumlahCase{"smallest_count", "0", "0", "-2147483648", -2147483648LL},
                    JumlahCase{"hours_overflow_count", "596524", "00", "00", std::nullopt},
                    JumlahCase{"largest_parts_do_not_overflow", "1000000000000000",
                               "1000000000000000", "1000000000000000", std::nullopt},
                    JumlahCase{"not_a_number_hours", "x", "00", "10", std::nullopt},
                    JumlahCase{"not_a_number_seconds", "00", "00", "1O", std::nullopt}),
    rows::Name{});

TEST(DuaDigit, PadsToTwoDigits) {
    EXPECT_EQ(duaDigit(0), "00");
    EXPECT_EQ(duaDigit(5), "05");
    EXPECT_EQ(duaDigit(7), "07");
    EXPECT_EQ(duaDigit(23), "23");
    EXPECT_EQ(duaDigit(100), "100");
    EXPECT_EQ(duaDigit(-5), "-05");
    EXPECT_EQ(duaDigit(INT64_MIN), "-9223372036854775808");
}

struct PecahCase {
    const char* name;
    std::int32_t sisa;
    std::optional<std::string> jam;
    std::string menit;
    std::string detik;
};

class PecahSisa : public testing::TestWithParam<PecahCase> {};

TEST_P(PecahSisa, SplitsByBand) {
    const auto& c = GetParam();
    const SisaTeks got = pecahSisa(c.sisa);
    EXPECT_EQ(got.jam, c.jam);
    EXPECT_EQ(got.menit, c.menit);
    EXPECT_EQ(got.detik, c.detik);
}

INSTANTIATE_TEST_SUITE_P(Bands, PecahSisa,
                         testing::Values(PecahCase{"longest", 86399, "23", "59", "59"},
                                         PecahCase{"one_hour", 3600, "01", "00", "00"},
                                         PecahCase{"just_under_an_hour", 3599, "00", "59", "59"},
                                         PecahCase{"one_minute", 60, "00", "01", "00"},
                                         PecahCase{"just_under_a_minute", 59, std::nullopt, "00",
                                                   "59"},
                                         PecahCase{"zero", 0, std::nullopt, "00", "00"},
                                         PecahCase{"beyond_a_day", 360000, "100", "00", "00"}),
                         rows::Name{});

TEST(JudulSisa, JoinsTheShownTexts) {
    // The words before, then the three texts as they stand, each after the first set off.
    const std::string words = teks::kSisaWaktu;
    const std::string off = teks::kPemisahWaktu;
    EXPECT_EQ(judulSisa("01", "05", "09"), words + "01" + off + "05" + off + "09");
    EXPECT_EQ(judulSisa("00", "00", "09"), words + "00" + off + "00" + off + "09");
    EXPECT_EQ(judulSisa("0", "00", "29"), words + "0" + off + "00" + off + "29");
}

}  // namespace
}  // namespace lumora
