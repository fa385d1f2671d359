// The Windows power-off's test seam: the looked-up ExitWindowsEx can be replaced so
// tests exercise the whole request without shutting anything down.
#pragma once

#include <windows.h>

namespace lumora::MatiKomputer {

using ExitWindowsExRoutine = BOOL(WINAPI*)(UINT flags, DWORD reserved);

// Use routine instead of user32's ExitWindowsEx from now on; nullptr looks it up again.
void replaceExitWindowsEx(ExitWindowsExRoutine routine);

// What the first request looks up: user32's ExitWindowsEx by its name, or nullptr.
ExitWindowsExRoutine lookUpExitWindowsEx();

}  // namespace lumora::MatiKomputer
