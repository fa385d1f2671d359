// The display scale of the Win32 window, from user32's per-monitor routines where Windows
// has them (Windows 10 1607 on) and from the system's scale before that.
#pragma once

#include <windows.h>

#include "layout.h"

namespace lumora {

// A length of the layout, which is in pixels at 96 DPI, at dpi.
inline int dpiScaled(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}
// A rectangle of the layout at dpi, by its edges: what is drawn or placed in it ends where
// the next one begins, to the pixel.
inline RECT dpiScaled(const layout::Rect& r, UINT dpi) {
    return {dpiScaled(r.x, dpi), dpiScaled(r.y, dpi), dpiScaled(r.x + r.width, dpi),
            dpiScaled(r.y + r.height, dpi)};
}
// The dots per inch the window is shown at.
UINT dpiOfWindow(HWND hwnd);
// GetSystemMetrics at dpi.
int systemMetric(int index, UINT dpi);
// Grows a client rectangle to the frame of a window of that style, at dpi.
void adjustFrame(RECT& rect, DWORD style, UINT dpi);

}  // namespace lumora
