// Lumora on Windows: switches the computer off after a delay.
#include <windows.h>

#include "MatiKomputer.h"
#include "ShutdownWindowWin32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    lumora::ShutdownWindowWin32 window(instance, &lumora::MatiKomputer::requestPowerOff);
    if (!window.open(showCommand)) {
        return 1;
    }
    return window.run();
}
