// The Win32 window's picture strip as its scales show it, on the host: the pixel art sharp
// at whole-number scales, blended only across its edges between them, every pixel of a
// reduction the exact average of the area it covers, and its two colours made two others.
#include "Resize.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "countdown/rows.h"

namespace lumora {
namespace {

using rows::operator<<;

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kYellow = 0xFFFF00;  // the strip's background
constexpr std::uint32_t kGrey = 0x808080;    // black and white half and half, rounded up

std::uint32_t at(const Pixels& p, int x, int y) {
    return p.rgb[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)];
}

struct Case {
    const char* name;
    Pixels picture;
    int width, height;
    std::vector<std::uint32_t> shown;  // row by row
};

class Resized : public testing::TestWithParam<Case> {};

TEST_P(Resized, ShowsThesePixels) {
    const Case& c = GetParam();
    const Pixels out = resized(c.picture, c.width, c.height);
    EXPECT_EQ(out.width, c.width);
    EXPECT_EQ(out.height, c.height);
    EXPECT_EQ(out.rgb, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Resized,
    testing::Values(
        Case{"OnePixelStaysAsItIs", {1, 1, {kYellow}}, 1, 1, {kYellow}},
        Case{"OnePixelFillsAnySize",
             {1, 1, {kYellow}},
             3,
             2,
             std::vector<std::uint32_t>(6, kYellow)},
        Case{"CheckerTwiceAsLargeInBlocks",
             {2, 2, {kBlack, kWhite, kWhite, kBlack}},
             4,
             4,
             {kBlack, kBlack, kWhite, kWhite,  //
              kBlack, kBlack, kWhite, kWhite,  //
              kWhite, kWhite, kBlack, kBlack,  //
              kWhite, kWhite, kBlack, kBlack}},
        Case{"TallerOnly", {1, 2, {kBlack, kWhite}}, 1, 4, {kBlack, kBlack, kWhite, kWhite}},
        Case{"HalvedIntoAverages", {4, 1, {kBlack, kWhite, kBlack, kWhite}}, 2, 1, {kGrey, kGrey}},
        Case{"EachColourAveragedApart", {2, 1, {0xFF0000, 0x0000FF}}, 1, 1, {0x800080}},
        Case{"ReducedToOnePixelByArea", {3, 1, {kBlack, kBlack, 0x0000FF}}, 1, 1, {0x000055}},
        Case{"ReducedByAThirdByArea",
             {3, 1, {kBlack, 0x0000FF, kBlack}},
             2,
             1,
             // Each covers one and a half: a whole pixel and half of the middle one.
             {0x000055, 0x000055}},
        // At 120 DPI: only the pixel across the edge is mixed, half and half.
        Case{"EdgeBlendedAtAQuarterMore",
             {4, 1, {kBlack, kBlack, kWhite, kWhite}},
             5,
             1,
             {kBlack, kBlack, kGrey, kWhite, kWhite}},
        // At 144 DPI.
        Case{"EdgeBlendedAtHalfAsMuchAgain",
             {2, 1, {kBlack, kWhite}},
             3,
             1,
             {kBlack, kGrey, kWhite}},
        Case{"NothingAtZeroSize", {2, 2, {kBlack, kWhite, kWhite, kBlack}}, 0, 0, {}}),
    rows::Name());

// The strip's place at the five scales the window is tested at (96 to 192 DPI), and
// sizes around them.
const int kSizes[][2] = {{21, 105}, {27, 131}, {32, 157}, {37, 184}, {42, 210},
                         {1, 1},    {1, 7},    {7, 1},    {20, 104}, {43, 211}};

TEST(Resize, ASolidColourStaysThatColourAtEverySize) {
    const Pixels picture{21, 105, std::vector<std::uint32_t>(21 * 105, kYellow)};
    for (const auto& size : kSizes) {
        const Pixels out = resized(picture, size[0], size[1]);
        EXPECT_EQ(out.rgb, std::vector<std::uint32_t>(out.rgb.size(), kYellow))
            << size[0] << " x " << size[1];
    }
}

// What the window shows at 100 %, 200 % and 300 %: each pixel of the picture a square of its
// colour, with no other colour anywhere.
TEST(Resize, WholeNumberScalesMakeEachPixelASquareOfItsColour) {
    Pixels picture{5, 3, {}};
    for (int i = 0; i < 15; ++i) {
        picture.rgb.push_back(i % 3 == 0 ? kBlack : i % 3 == 1 ? kYellow : 0x123456);
    }
    for (int k = 1; k <= 3; ++k) {
        const Pixels out = resized(picture, 5 * k, 3 * k);
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                ASSERT_EQ(at(out, x, y), at(picture, x / k, y / k))
                    << "scale " << k << " at " << x << ", " << y;
            }
        }
    }
}

// High contrast: the strip's yellow becomes the window's colour and its words the text's,
// before it is resized, so that the smoothed edges blend the new two colours.
TEST(Resize, RecolouredStripTakesTwoNewColoursAndBlendsOnlyThem) {
    const Pixels strip{2, 1, {kYellow, kBlack}};
    const Pixels recolouredStrip = recoloured(strip, kYellow, kBlack, kWhite);
    EXPECT_EQ(recolouredStrip.rgb, (std::vector<std::uint32_t>{kBlack, kWhite}));
    EXPECT_EQ(resized(recolouredStrip, 1, 1).rgb, (std::vector<std::uint32_t>{kGrey}));
}

}  // namespace
}  // namespace lumora
