// High contrast on Windows: SPI_GETHIGHCONTRAST through the seam, and the two looks.
#include "HighContrast.h"

#include <windows.h>

#include <cstddef>

#include "Paint.h"

namespace lumora {

namespace HighContrast {

SystemParametersInfoRoutine systemParametersInfo = &SystemParametersInfoW;

bool on() {
    HIGHCONTRASTW state{};
    state.cbSize = sizeof state;
    return systemParametersInfo(SPI_GETHIGHCONTRAST, sizeof state, &state, 0) != FALSE &&
           (state.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace HighContrast

bool Look::operator==(const Look& other) const {
    return highContrast == other.highContrast && background == other.background &&
           text == other.text && shapeFill == other.shapeFill && shapeBorder == other.shapeBorder &&
           buttonFace == other.buttonFace && buttonText == other.buttonText;
}

Look ownLook() {
    Look look{};
    look.highContrast = false;
    look.background = toColorref(layout::kBackground);
    look.text = RGB(0, 0, 0);
    for (size_t i = 0; i < look.shapeFill.size(); ++i) {
        look.shapeFill[i] = toColorref(layout::kShapes[i].fill);
        look.shapeBorder[i] = toColorref(layout::kShapes[i].border);
    }
    look.buttonFace = toColorref(layout::kCommand1.background);
    look.buttonText = RGB(0, 0, 0);
    return look;
}

Look systemLook() {
    Look look{};
    look.highContrast = true;
    look.background = GetSysColor(COLOR_WINDOW);
    look.text = GetSysColor(COLOR_WINDOWTEXT);
    // The banner lies on its shadow: the shadow as solid as the text, the banner the
    // window's colour within a border of the text's.
    for (size_t i = 0; i < look.shapeFill.size(); ++i) {
        const bool shadow = i == 0;
        look.shapeFill[i] = shadow ? look.text : look.background;
        look.shapeBorder[i] = look.text;
    }
    look.buttonFace = GetSysColor(COLOR_BTNFACE);
    look.buttonText = GetSysColor(COLOR_BTNTEXT);
    return look;
}

Look currentLook() {
    return HighContrast::on() ? systemLook() : ownLook();
}

std::uint32_t toPixel(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

}  // namespace lumora
