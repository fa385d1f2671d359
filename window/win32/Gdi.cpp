// Fonts and bitmaps through GDI for the Win32 window: the faces Windows has, and the
// picture's pixels out of a bitmap and back in at a new size.
#include "Gdi.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Resize.h"
#include "Text.h"
#include "layout.h"

namespace lumora {

namespace {

int CALLBACK noteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM kinds) {
    *reinterpret_cast<DWORD*>(kinds) |= type | 0x8000;  // 0x8000: found at all
    return 1;
}

// Which kinds of font (RASTER_FONTTYPE, TRUETYPE_FONTTYPE) Windows has under the face;
// 0 when it has none.
DWORD fontKinds(const Wide& face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
    DWORD kinds = 0;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, &noteFace, reinterpret_cast<LPARAM>(&kinds), 0);
    ReleaseDC(nullptr, screen);
    return kinds;
}

// The layout's face where Windows has it in a form that scales. Windows' "MS Sans Serif"
// is a bitmap face, unused above 96 DPI; its TrueType form, on every Windows since 2000,
// is "Microsoft Sans Serif". Without either, the face Windows uses for messages.
Wide faceFor(const char* layoutFace) {
    Wide face = widen(layoutFace);
    if ((fontKinds(face) & TRUETYPE_FONTTYPE) != 0) {
        return face;
    }
    if (face == L"MS Sans Serif" && fontKinds(Wide(L"Microsoft Sans Serif")) != 0) {
        return Wide(L"Microsoft Sans Serif");
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        return Wide(metrics.lfMessageFont.lfFaceName);
    }
    return face;
}

}  // namespace

Fonts makeFonts(UINT dpi) {
    Fonts fonts{};
    for (size_t f = 0; f < fonts.size(); ++f) {
        const layout::Font& wanted = layout::kFonts[f];
        const int height = -static_cast<int>(std::lround(wanted.points * dpi / 72.0));
        fonts[f] =
            CreateFontW(height, 0, 0, 0, wanted.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                        DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                        VARIABLE_PITCH | FF_SWISS, faceFor(wanted.face).c_str());
    }
    return fonts;
}

void deleteFonts(const Fonts& fonts) {
    for (HFONT f : fonts) {
        if (f != nullptr) {
            DeleteObject(f);
        }
    }
}

int widestDigit(HDC dc) {
    int digit = 0;
    for (wchar_t c = L'0'; c <= L'9'; ++c) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, &c, 1, &extent);
        digit = std::max(digit, static_cast<int>(extent.cx));
    }
    return digit;
}

HBITMAP resized(HBITMAP picture, int width, int height, const Ink* colours) {
    BITMAP size{};
    GetObjectW(picture, sizeof size, &size);
    Pixels from = black(size.bmWidth, size.bmHeight);
    BITMAPINFO info = dibOf(from.width, from.height);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, picture, 0, static_cast<UINT>(from.height), from.rgb.data(), &info,
              DIB_RGB_COLORS);

    if (colours != nullptr) {
        from = recoloured(from, colours->background, colours->paper, colours->ink);
    }
    const Pixels to = resized(from, width, height);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    HBITMAP out = CreateCompatibleBitmap(screen, width, height);
    SetDIBits(screen, out, 0, static_cast<UINT>(height), to.rgb.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return out;
}

}  // namespace lumora
