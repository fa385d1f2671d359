// The Win32 window's button as screen readers hear it: Windows' own description of a push
// button, with the time left while the countdown runs.
#pragma once

#include <windows.h>

namespace lumora {

// From now on a screen reader asking for the button's accessible object gets one whose
// description is the time left of the ShutdownWindowWin32 that is the button's parent.
void describeTimeLeft(HWND button);

}  // namespace lumora
