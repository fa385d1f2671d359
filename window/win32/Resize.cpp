// Area-averaging resize in whole numbers: the same pixels from the same picture on every
// compiler, which the window's pictures at each display scale rely on.
#include "Resize.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumora {

Pixels black(int width, int height) {
    return {width, height,
            std::vector<std::uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
}

Pixels recoloured(const Pixels& picture, std::uint32_t paper, std::uint32_t newPaper,
                  std::uint32_t ink) {
    Pixels out = picture;
    for (std::uint32_t& p : out.rgb) {
        p = p == paper ? newPaper : ink;
    }
    return out;
}

Pixels resized(const Pixels& picture, int width, int height) {
    const int fromWidth = picture.width;
    const int fromHeight = picture.height;
    const std::vector<std::uint32_t>& from = picture.rgb;
    Pixels out = black(width, height);
    std::vector<std::uint32_t>& to = out.rgb;

    // In units where a pixel of the picture is `width` long and one of the result
    // `fromWidth`, the overlaps are whole numbers (likewise down).
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint64_t sum[3] = {};
            for (int fy = y * fromHeight / height; fy * height < (y + 1) * fromHeight; ++fy) {
                const int wy = std::min((fy + 1) * height, (y + 1) * fromHeight) -
                               std::max(fy * height, y * fromHeight);
                for (int fx = x * fromWidth / width; fx * width < (x + 1) * fromWidth; ++fx) {
                    const int wx = std::min((fx + 1) * width, (x + 1) * fromWidth) -
                                   std::max(fx * width, x * fromWidth);
                    const std::uint32_t p =
                        from[static_cast<size_t>(fy) * static_cast<size_t>(fromWidth) +
                             static_cast<size_t>(fx)];
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += static_cast<std::uint64_t>(p >> (8 * c) & 0xFF) *
                                  static_cast<std::uint64_t>(wx * wy);
                    }
                }
            }
            const auto whole = static_cast<std::uint64_t>(fromWidth * fromHeight);
            std::uint32_t p = 0;
            for (int c = 0; c < 3; ++c) {
                p |= static_cast<std::uint32_t>((sum[c] + whole / 2) / whole) << (8 * c);
            }
            to[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = p;
        }
    }
    return out;
}

}  // namespace lumora
