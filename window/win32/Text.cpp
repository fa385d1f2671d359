// UTF-8 to UTF-16 and back, through Windows' own conversions.
#include "Text.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace lumora {

namespace {

Wide widen(const char* s, int length) {
    // The first call only measures: two bytes of "é" give n = 1. With an explicit length no
    // terminator is counted or written; Wide adds its own. Empty input gives 0 and an empty Wide.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s, length, nullptr, 0);
    Wide out(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, s, length, out.data(), n);
    return out;
}

}  // namespace

Wide widen(const char* s) {
    return widen(s, static_cast<int>(std::strlen(s)));
}

Wide widen(const std::string& s) {
    return widen(s.data(), static_cast<int>(s.size()));
}

std::string narrow(const Wide& s) {
    const int length = static_cast<int>(s.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.c_str(), length, out.data(), n, nullptr, nullptr);
    return out;
}

Wide windowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    Wide text(static_cast<size_t>(length));
    // The count passed includes the terminator, which fits in Wide's extra element.
    // GetWindowTextLengthW may report more than the real length, so the text is cut to what was
    // copied.
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    return text;
}

}  // namespace lumora
