// The Windows power-off's test seam: the request calls ExitWindowsEx through a pointer,
// which tests point at a fake so that they exercise the whole request without shutting
// anything down.
#pragma once

#include <windows.h>

namespace lumora::MatiKomputer {

using ExitWindowsExRoutine = BOOL(WINAPI*)(UINT flags, DWORD reserved);

// What the request calls: user32's own ExitWindowsEx, imported as the program starts,
// unless a test has put another routine here.
extern ExitWindowsExRoutine exitWindowsEx;

}  // namespace lumora::MatiKomputer
