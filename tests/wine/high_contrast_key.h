// Where the Wine tests keep their stand-in for Windows' high-contrast switch: a DWORD, 1 for
// on, which lumora_peer.exe writes and LumoraHighContrast.exe's switch reads.
#pragma once

namespace lumora::tests {

constexpr const wchar_t* kHighContrastKey = L"Software\\Lumora tests";  // under HKCU
constexpr const wchar_t* kHighContrastValue = L"HighContrast";

}  // namespace lumora::tests
