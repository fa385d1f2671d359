// What the Win32 window draws with: the layout's fonts at a display scale, the widest
// digit of one, and its pictures scaled to the pixel.
#pragma once

#include <windows.h>

#include <array>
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
// A new bitmap of the picture at width × height, as Resize.h averages it.
HBITMAP resized(HBITMAP picture, int width, int height);

}  // namespace lumora
