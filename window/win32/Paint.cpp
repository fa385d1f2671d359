// The Win32 window's painting: flat shapes with a border a pixel wide at 96 DPI, texts
// without a box, and the button's face raised, or sunk while it is pressed.
#include "Paint.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "Dpi.h"
#include "Text.h"

namespace lumora {

void paintLayout(HDC dc, UINT dpi, const Fonts& fonts, const Look& look) {
    const int border = std::max(1, dpiScaled(1, dpi));
    for (size_t i = 0; i < std::size(layout::kShapes); ++i) {
        RECT r = dpiScaled(layout::kShapes[i].rect, dpi);
        HBRUSH edge = CreateSolidBrush(look.shapeBorder[i]);
        HBRUSH fill = CreateSolidBrush(look.shapeFill[i]);
        FillRect(dc, &r, edge);
        InflateRect(&r, -border, -border);
        FillRect(dc, &r, fill);
        DeleteObject(fill);
        DeleteObject(edge);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, look.text);
    for (const layout::Label& label : layout::kLabels) {
        HGDIOBJ old = SelectObject(dc, fonts[static_cast<size_t>(label.font)]);
        RECT r = dpiScaled(label.rect, dpi);
        const Wide text = widen(label.text);
        // A label that sizes itself to its text is never cut off.
        const UINT flags = label.sizesToText ? DT_SINGLELINE | DT_NOCLIP : DT_WORDBREAK;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags | DT_NOPREFIX);
        SelectObject(dc, old);
    }
}

void drawButton(const DRAWITEMSTRUCT& item, UINT dpi, HBRUSH face, HFONT font, const Look& look) {
    RECT r = item.rcItem;
    FillRect(item.hDC, &r, face);
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    if (look.highContrast) {
        // As wide as the raised edge: the caption sits where it always does.
        HBRUSH frame = CreateSolidBrush(look.buttonText);
        RECT inner = r;
        FrameRect(item.hDC, &inner, frame);
        InflateRect(&inner, -1, -1);
        FrameRect(item.hDC, &inner, frame);
        DeleteObject(frame);
    } else {
        DrawEdge(item.hDC, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    }
    const Wide text = windowText(item.hwndItem);
    HGDIOBJ old = SelectObject(item.hDC, font);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, look.buttonText);
    RECT textRect = r;
    if (pressed) {
        OffsetRect(&textRect, 1, 1);
    }
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &textRect,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(item.hDC, old);
    // Windows hides focus rectangles until the keyboard is used.
    if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
        RECT focus = r;
        const int inset = dpiScaled(layout::kCommand1.focusInset, dpi);
        InflateRect(&focus, -inset, -inset);
        if (look.highContrast) {
            // Dotted in the text colour: DrawFocusRect inverts what lies under it, which on
            // a mid-grey face shows next to nothing.
            HPEN pen = CreatePen(PS_DOT, 1, look.buttonText);
            HGDIOBJ oldPen = SelectObject(item.hDC, pen);
            HGDIOBJ oldBrush = SelectObject(item.hDC, GetStockObject(NULL_BRUSH));
            Rectangle(item.hDC, focus.left, focus.top, focus.right, focus.bottom);
            SelectObject(item.hDC, oldBrush);
            SelectObject(item.hDC, oldPen);
            DeleteObject(pen);
        } else {
            DrawFocusRect(item.hDC, &focus);
        }
    }
}

}  // namespace lumora
