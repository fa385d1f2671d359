// What the Win32 window paints itself at its display scale: the layout's shapes and
// labels, which have no window of their own, and its owner-drawn button.
#pragma once

#include <windows.h>

#include "Gdi.h"
#include "HighContrast.h"
#include "layout.h"

namespace lumora {

inline COLORREF toColorref(layout::Rgb c) {
    return RGB(c.r, c.g, c.b);
}

// The shapes, bottom to top, then the labels on them, on the window's background, in the
// look's colours.
void paintLayout(HDC dc, UINT dpi, const Fonts& fonts, const Look& look);
// The button in item, on face, its caption in font: raised, or in high contrast flat
// within a frame of its text colour, which shows whatever lies around it.
void drawButton(const DRAWITEMSTRUCT& item, UINT dpi, HBRUSH face, HFONT font, const Look& look);

}  // namespace lumora
