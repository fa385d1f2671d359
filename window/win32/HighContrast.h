// Whether Windows is in high contrast, and the colours the window is drawn in either way:
// its own from the layout, or, in high contrast, the system's, which the user's
// high-contrast theme sets. The switch is asked through a pointer, the test seam: Wine
// cannot turn high contrast on (SPI_SETHIGHCONTRAST fails, and SPI_GETHIGHCONTRAST always
// says off), while its system colours follow the registry, so tests point the question at
// a fake and keep the colours real.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <iterator>

#include "layout.h"

namespace lumora {

namespace HighContrast {

using SystemParametersInfoRoutine = BOOL(WINAPI*)(UINT action, UINT param, PVOID data, UINT winIni);

// What the question goes to: user32's own SystemParametersInfoW, unless a test has put
// another routine here.
extern SystemParametersInfoRoutine systemParametersInfo;

// Whether SPI_GETHIGHCONTRAST says HCF_HIGHCONTRASTON.
bool on();

}  // namespace HighContrast

// The colours of everything the window paints itself, and of its labels' text.
struct Look {
    bool highContrast;
    COLORREF background;  // the window, and what lies under the labels and the strip
    COLORREF text;        // the labels, and the strip's words
    std::array<COLORREF, std::size(layout::kShapes)> shapeFill;  // by layout::kShapes
    std::array<COLORREF, std::size(layout::kShapes)> shapeBorder;
    COLORREF buttonFace;
    COLORREF buttonText;  // and, in high contrast, the button's frame and focus rectangle

    bool operator==(const Look& other) const;
};

// The window's own look, from the layout.
Look ownLook();
// The look in the system's colours: the window and the banner in COLOR_WINDOW with
// COLOR_WINDOWTEXT, the banner's shadow and every border in the text colour, the button in
// COLOR_BTNFACE with COLOR_BTNTEXT.
Look systemLook();
// The look Windows asks for now.
Look currentLook();

// A colour as a 32-bit DIB pixel holds it (0x00RRGGBB).
std::uint32_t toPixel(COLORREF c);

}  // namespace lumora
