// Another program in Lumora.exe's Wine session, as Windows itself or a screen reader would be:
// finds Lumora's window by its class, sends it a power event, or reads what it shows.
//
//   lumora_peer.exe broadcast EVENT   sends WM_POWERBROADCAST with wParam EVENT (decimal) and
//                                     prints "answer N", the window's answer
//   lumora_peer.exe shown             prints "caption TEXT", then "picker TEXT enabled" or
//                                     "picker TEXT disabled" for each picker, hours first
//   lumora_peer.exe contrast 1|0 HOW  turns LumoraHighContrast.exe's high contrast on or off
//                                     (its switch in the registry) and tells the window as
//                                     Windows does, HOW being "settingchange"
//                                     (WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST) or
//                                     "syscolorchange" (WM_SYSCOLORCHANGE); prints "answer N"
//
// Exits with 0, 1 for a wrong command line, 2 when no Lumora window is there, 3 when the
// window does not answer within five seconds.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr UINT kAnswerMs = 5000;

bool ask(HWND window, UINT message, WPARAM w, LPARAM l, DWORD_PTR* answer) {
    return SendMessageTimeoutW(window, message, w, l, SMTO_ABORTIFHUNG, kAnswerMs, answer) != 0;
}

// The text a control shows, asked of its own process as WM_GETTEXT; false without an answer.
bool textOf(HWND control, std::string* text) {
    wchar_t wide[256] = {};
    DWORD_PTR length = 0;
    if (!ask(control, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(wide), &length)) {
        return false;
    }
    char narrow[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, narrow, static_cast<int>(sizeof narrow), nullptr,
                        nullptr);
    *text = narrow;
    return true;
}

std::string classOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, static_cast<int>(sizeof name));
    return name;
}

int shown(HWND window) {
    std::string caption;
    std::string out;
    for (HWND c = GetWindow(window, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        const std::string kind = classOf(c);
        std::string text;
        if ((kind == "Button" || kind == "ComboBox") && !textOf(c, &text)) {
            return 3;
        }
        if (kind == "Button") {
            out += "caption " + text + "\n";
        } else if (kind == "ComboBox") {
            out += "picker " + text + (IsWindowEnabled(c) ? " enabled\n" : " disabled\n");
        }
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}

}  // namespace

// The registry value the test build's high-contrast switch reads.
bool setContrast(const char* on) {
    const DWORD value = std::strcmp(on, "1") == 0 ? 1 : 0;
    return RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Lumora tests", L"HighContrast", REG_DWORD,
                           &value, sizeof value) == ERROR_SUCCESS;
}

int main(int argc, char** argv) {
    const bool broadcast = argc == 3 && std::strcmp(argv[1], "broadcast") == 0;
    const bool contrast =
        argc == 4 && std::strcmp(argv[1], "contrast") == 0 &&
        (std::strcmp(argv[3], "settingchange") == 0 || std::strcmp(argv[3], "syscolorchange") == 0);
    if (!broadcast && !contrast && !(argc == 2 && std::strcmp(argv[1], "shown") == 0)) {
        std::fputs("usage: lumora_peer.exe broadcast EVENT | shown | contrast 1|0 HOW\n", stderr);
        return 1;
    }
    if (contrast && !setContrast(argv[2])) {
        std::fputs("the switch could not be set\n", stderr);
        return 1;
    }
    HWND window = FindWindowW(L"LumoraShutdown", nullptr);
    if (window == nullptr) {
        std::fputs("no Lumora window\n", stderr);
        return 2;
    }
    if (!broadcast && !contrast) {
        return shown(window);
    }
    DWORD_PTR answer = 0;
    if (contrast) {
        const bool setting = std::strcmp(argv[3], "settingchange") == 0;
        if (!ask(window, setting ? WM_SETTINGCHANGE : WM_SYSCOLORCHANGE,
                 setting ? SPI_SETHIGHCONTRAST : 0, 0, &answer)) {
            return 3;
        }
    } else if (!ask(window, WM_POWERBROADCAST,
                    static_cast<WPARAM>(std::strtoul(argv[2], nullptr, 10)), 0, &answer)) {
        return 3;
    }
    std::printf("answer %lu\n", static_cast<unsigned long>(answer));
    return 0;
}
