// The per-monitor DPI routines, looked up at run time: Lumora.exe imports none of them, so
// that it starts on the Windows versions without them too.
#include "Dpi.h"

#include <windows.h>

namespace lumora {

namespace {

template <typename Routine>
Routine user32Routine(const char* name) {
    return reinterpret_cast<Routine>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// The per-monitor DPI routines came with Windows 10 1607; before that every window has
// the system DPI, and the routines without a DPI give the figures for it.
UINT systemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

UINT dpiOfWindow(HWND hwnd) {
    using Routine = UINT(WINAPI*)(HWND);
    static const auto routine = user32Routine<Routine>("GetDpiForWindow");
    const UINT dpi = routine != nullptr ? routine(hwnd) : 0;
    return dpi != 0 ? dpi : systemDpi();
}

int systemMetric(int index, UINT dpi) {
    using Routine = int(WINAPI*)(int, UINT);
    static const auto routine = user32Routine<Routine>("GetSystemMetricsForDpi");
    return routine != nullptr ? routine(index, dpi) : GetSystemMetrics(index);
}

void adjustFrame(RECT& rect, DWORD style, UINT dpi) {
    using Routine = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto routine = user32Routine<Routine>("AdjustWindowRectExForDpi");
    if (routine == nullptr || !routine(&rect, style, FALSE, 0, dpi)) {
        AdjustWindowRectEx(&rect, style, FALSE, 0);
    }
}

}  // namespace lumora
