// The Win32 window's texts: the program's UTF-8 as the UTF-16 the wide API takes, and the
// text of a window back as UTF-8.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cwchar>
#include <string>
#include <vector>

namespace lumora {

// Zero-terminated UTF-16 for the wide API. Not std::wstring: the first use of that brings
// the library's whole wide string, some 35 KB, into the program.
class Wide {
  public:
    explicit Wide(size_t length) : chars_(length + 1, L'\0') {}
    explicit Wide(const wchar_t* text) : chars_(text, text + std::wcslen(text) + 1) {}
    const wchar_t* c_str() const { return chars_.data(); }
    wchar_t* data() { return chars_.data(); }
    size_t size() const { return chars_.size() - 1; }
    void resize(size_t length) {
        chars_.resize(length + 1);
        chars_[length] = L'\0';
    }
    bool operator==(const wchar_t* other) const { return std::wcscmp(c_str(), other) == 0; }

  private:
    std::vector<wchar_t> chars_;
};

Wide widen(const char* s);  // zero-terminated
Wide widen(const std::string& s);
std::string narrow(const Wide& s);
// What the window shows as its text: a control's, or the title of a top-level window.
Wide windowText(HWND hwnd);

}  // namespace lumora
