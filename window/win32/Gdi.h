// What the Win32 window draws with: the layout's fonts at a display scale, the widest
// digit of one, and its pictures scaled to the pixel.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <iterator>

#include "layout.h"

namespace lumora {

// One of each of the layout's fonts, by layout::FontRole.
using Fonts = std::array<HFONT, std::size(layout::kFonts)>;

// The layout's fonts at dpi, each face replaced where Windows cannot scale it.
Fonts makeFonts(UINT dpi);
void deleteFonts(const Fonts& fonts);
// The advance of the widest digit in dc's font.
int widestDigit(HDC dc);
// How a DIB of width × height holds its pixels: as Resize.h's Pixels do, 32 bits each and
// the top row first.
inline BITMAPINFO dibOf(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}
// Two colours a two-colour picture is shown in instead of its own: its background's
// pixels in paper, the others in ink (0x00RRGGBB, as a DIB holds them).
struct Ink {
    std::uint32_t background;  // the picture's own
    std::uint32_t paper;
    std::uint32_t ink;
};

// A new bitmap of the picture at width × height, as Resize.h averages it; with colours,
// recoloured first, so that the edges blend the new colours.
HBITMAP resized(HBITMAP picture, int width, int height, const Ink* colours = nullptr);

}  // namespace lumora
