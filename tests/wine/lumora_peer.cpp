// Another program in Lumora.exe's Wine session, as Windows itself or a screen reader would be:
// finds Lumora's window by its class, sends it a power event, or reads what it shows.
//
//   lumora_peer.exe broadcast EVENT   sends WM_POWERBROADCAST with wParam EVENT (decimal) and
//                                     prints "answer N", the window's answer
//   lumora_peer.exe shown             prints "caption TEXT", then "picker TEXT enabled" or
//                                     "picker TEXT disabled" for each picker, hours first
//   lumora_peer.exe watch CAPTION SECONDS
//                                     prints "watching T" once it has read the button, then,
//                                     asking every millisecond, waits until the button reads
//                                     CAPTION and prints "turned T", then until the seconds
//                                     picker reads SECONDS and prints "shows T"; meanwhile,
//                                     with a window of its own, it prints "ending T" when
//                                     the session ends (ExitWindowsEx asks every window,
//                                     WM_QUERYENDSESSION). T: seconds on the performance
//                                     counter, each line as it happens. A window that does
//                                     not answer within 20 ms is asked again.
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

#include "high_contrast_key.h"

namespace {

constexpr UINT kAnswerMs = 5000;

bool ask(HWND window, UINT message, WPARAM w, LPARAM l, DWORD_PTR* answer,
         UINT flags = SMTO_ABORTIFHUNG, UINT ms = kAnswerMs) {
    return SendMessageTimeoutW(window, message, w, l, flags, ms, answer) != 0;
}

// The text a control shows, asked of its own process as WM_GETTEXT; false without an answer
// within ms.
bool textOf(HWND control, std::string* text, UINT flags = SMTO_ABORTIFHUNG, UINT ms = kAnswerMs) {
    wchar_t wide[256] = {};
    DWORD_PTR length = 0;
    if (!ask(control, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(wide), &length, flags, ms)) {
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

double seconds() {
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void said(const char* what, double when) {
    std::printf("%s %.4f\n", what, when);
    std::fflush(stdout);
}

LRESULT CALLBACK watcherProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_QUERYENDSESSION) {
        said("ending", seconds());
        return TRUE;
    }
    if (message == WM_ENDSESSION) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, w, l);
}

// Asks control's text every millisecond, with the watch's own messages handled between,
// until it reads want; says `first` once it has read another text.
void waitForText(HWND control, const char* want, const char* first = nullptr) {
    std::string text;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
        // Within 20 ms: a program held still must not hold the watch up.
        if (textOf(control, &text, SMTO_NORMAL, 20)) {
            if (text == want) {
                return;
            }
            if (first != nullptr) {
                said(first, seconds());
                first = nullptr;
            }
        }
        Sleep(1);
    }
}

int watch(HWND window, const char* caption, const char* secondsText) {
    HWND button = nullptr;
    HWND secondsPicker = nullptr;  // the last picker, in the layout's focus order
    for (HWND c = GetWindow(window, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        const std::string kind = classOf(c);
        if (kind == "Button") {
            button = c;
        } else if (kind == "ComboBox") {
            secondsPicker = c;
        }
    }
    if (button == nullptr || secondsPicker == nullptr) {
        return 2;
    }
    // Made first: the session's end may come any time after the caption turns.
    WNDCLASSW wc{};
    wc.lpfnWndProc = &watcherProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LumoraPeerWatch";
    RegisterClassW(&wc);
    CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                    wc.hInstance, nullptr);
    waitForText(button, caption, "watching");
    said("turned", seconds());
    waitForText(secondsPicker, secondsText);
    said("shows", seconds());
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
    }
    return 0;
}

// The registry value the test build's high-contrast switch reads.
bool setContrast(const char* on) {
    const DWORD value = std::strcmp(on, "1") == 0 ? 1 : 0;
    return RegSetKeyValueW(HKEY_CURRENT_USER, lumora::tests::kHighContrastKey,
                           lumora::tests::kHighContrastValue, REG_DWORD, &value,
                           sizeof value) == ERROR_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    const bool broadcast = argc == 3 && std::strcmp(argv[1], "broadcast") == 0;
    const bool watching = argc == 4 && std::strcmp(argv[1], "watch") == 0;
    const bool contrast =
        argc == 4 && std::strcmp(argv[1], "contrast") == 0 &&
        (std::strcmp(argv[3], "settingchange") == 0 || std::strcmp(argv[3], "syscolorchange") == 0);
    if (!broadcast && !watching && !contrast &&
        !(argc == 2 && std::strcmp(argv[1], "shown") == 0)) {
        std::fputs(
            "usage: lumora_peer.exe broadcast EVENT | shown | watch CAPTION SECONDS | "
            "contrast 1|0 HOW\n",
            stderr);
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
    if (watching) {
        return watch(window, argv[2], argv[3]);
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
