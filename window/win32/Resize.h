// The picture strip's resize on plain pixels, without Windows: the Win32 window scales its
// pixel art with it, and it builds on every host so that its tests run natively too.
#pragma once

#include <cstdint>
#include <vector>

namespace lumora {

// A picture as 0x00RRGGBB values, row by row from the top, as a 32-bit DIB holds them.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;  // width × height of them
};

// A picture of width × height, every pixel of it black.
Pixels black(int width, int height);

// The picture with every pixel of the colour paper made newPaper and every other one ink:
// a two-colour picture in two other colours, before it is resized.
Pixels recoloured(const Pixels& picture, std::uint32_t paper, std::uint32_t newPaper,
                  std::uint32_t ink);

// The picture at width × height, each pixel of it the average of the picture's pixels it
// covers, by the area it covers of each. At a whole-number scale every pixel lies inside
// one of the picture's, so the pixel art keeps its hard edges; at other scales only the
// pixels across an edge are blended, which keeps the strokes as even as they can be.
// The picture has at least one pixel.
Pixels resized(const Pixels& picture, int width, int height);

}  // namespace lumora
