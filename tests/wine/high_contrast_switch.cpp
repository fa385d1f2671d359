// Lumora.exe's high-contrast switch for the Wine tests, linked into a copy of the program
// (LumoraHighContrast.exe): Wine cannot turn high contrast on, so SPI_GETHIGHCONTRAST is
// answered from the registry value high_contrast_key.h names (a DWORD, 1 for on), which
// lumora_peer.exe sets before it tells the window of the change as Windows would. Every
// other question goes to user32 as ever; the system colours stay Wine's own.
#include <windows.h>

#include "HighContrast.h"
#include "high_contrast_key.h"

namespace {

BOOL WINAPI answer(UINT action, UINT param, PVOID data, UINT winIni) {
    if (action != SPI_GETHIGHCONTRAST) {
        return SystemParametersInfoW(action, param, data, winIni);
    }
    auto* state = static_cast<HIGHCONTRASTW*>(data);
    if (state == nullptr || state->cbSize != sizeof *state) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD on = 0;
    DWORD size = sizeof on;
    if (RegGetValueW(HKEY_CURRENT_USER, lumora::tests::kHighContrastKey,
                     lumora::tests::kHighContrastValue, RRF_RT_REG_DWORD, nullptr, &on,
                     &size) != ERROR_SUCCESS) {
        on = 0;
    }
    state->dwFlags = on != 0 ? HCF_HIGHCONTRASTON | HCF_AVAILABLE : HCF_AVAILABLE;
    state->lpszDefaultScheme = nullptr;
    return TRUE;
}

// Before wWinMain: the window asks as it is made.
const bool kSwitched = (lumora::HighContrast::systemParametersInfo = &answer, true);

}  // namespace
