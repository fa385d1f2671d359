// The main window on the plain Win32 API. The shapes and labels have no window of their
// own: they are painted, bottom to top, on the window's yellow background.
#include "ShutdownWindowWin32.h"

#include <utility>

#include "layout.h"
#include "resource_ids.h"

namespace lumora {

namespace {

constexpr wchar_t kClassName[] = L"LumoraShutdown";
constexpr UINT_PTR kTimer1 = 1;
constexpr int kCommand1Id = 101;  // not IDOK: Enter in a picker must not press the button
constexpr int kComboIdBase = 201;
constexpr int kPicture1Id = 301;
constexpr int kListHeight = 200;  // the drop-down list below a picker

COLORREF toColorref(layout::Rgb c) {
    return RGB(c.r, c.g, c.b);
}

std::wstring widen(const std::string& s) {
    if (s.empty()) {
        return {};
    }
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& s) {
    if (s.empty()) {
        return {};
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::wstring windowText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

HFONT makeFont(const layout::Font& f) {
    // Point sizes at the 96 pixels per inch the layout is measured in.
    const int height = -static_cast<int>(f.points * 96.0 / 72.0 + 0.5);
    return CreateFontW(height, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, widen(f.face).c_str());
}

}  // namespace

ShutdownWindowWin32::ShutdownWindowWin32(HINSTANCE instance, PowerOffRequest powerOff)
    : instance_(instance), shutdown_(*this, std::move(powerOff)) {
    background_ = CreateSolidBrush(toColorref(layout::kBackground));
    buttonFace_ = CreateSolidBrush(toColorref(layout::kCommand1.background));
    dialogFont_ = makeFont(layout::kDialogFont);
    titleFont_ = makeFont(layout::kLabels[0].font);
    buttonFont_ = makeFont(layout::kCommand1.font);
    strip_ = static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(LUMORA_STRIP_BITMAP), IMAGE_BITMAP, 0, 0, 0));
}

ShutdownWindowWin32::~ShutdownWindowWin32() {
    if (hwnd_ != nullptr) {
        DestroyWindow(hwnd_);
    }
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(background_), static_cast<HGDIOBJ>(buttonFace_),
                      static_cast<HGDIOBJ>(dialogFont_), static_cast<HGDIOBJ>(titleFont_),
                      static_cast<HGDIOBJ>(buttonFont_), static_cast<HGDIOBJ>(strip_)}) {
        if (o != nullptr) {
            DeleteObject(o);
        }
    }
}

bool ShutdownWindowWin32::open(int showCommand) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &ShutdownWindowWin32::windowProc;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background_;
    wc.lpszClassName = kClassName;
    wc.hIcon = static_cast<HICON>(
        LoadImageW(instance_, MAKEINTRESOURCEW(LUMORA_ICON_GROUP), IMAGE_ICON, 32, 32, 0));
    wc.hIconSm = static_cast<HICON>(
        LoadImageW(instance_, MAKEINTRESOURCEW(LUMORA_ICON_GROUP), IMAGE_ICON, 16, 16, 0));
    RegisterClassExW(&wc);

    // Minimize but no maximize, and a border that does not resize: nothing follows a resize.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    RECT frame{0, 0, layout::kClientWidth, layout::kClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int x = work.left + (work.right - work.left - width) / 2;
    const int y = work.top + (work.bottom - work.top - height) / 2;

    hwnd_ = CreateWindowExW(0, kClassName, widen(teks::kJudul).c_str(), style, x, y, width, height,
                            nullptr, nullptr, instance_, this);
    if (hwnd_ == nullptr) {
        return false;
    }
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
    return true;
}

int ShutdownWindowWin32::run() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Gives the window a dialog's keyboard: Tab and Shift+Tab move through the controls.
        if (!IsDialogMessageW(hwnd_, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}

void ShutdownWindowWin32::createControls() {
    // Created in the keyboard focus order, which Tab follows.
    const layout::Button& b = layout::kCommand1;
    command1_ = CreateWindowExW(0, L"BUTTON", widen(teks::kMulai).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, b.rect.x,
                                b.rect.y, b.rect.width, b.rect.height, hwnd_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCommand1Id)),
                                instance_, nullptr);
    SendMessageW(command1_, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont_), FALSE);

    for (int i = 0; i < 3; ++i) {
        const layout::Rect& r = layout::kPickerBoxes[i].rect;
        HWND c = CreateWindowExW(
            0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN,
            r.x, r.y, r.width, r.height + kListHeight, hwnd_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboIdBase + i)), instance_, nullptr);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont_), FALSE);
        // The closed picker is as tall as the layout says; the edge takes six pixels.
        SendMessageW(c, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), r.height - 6);
        SetWindowTextW(c, widen(teks::kNol).c_str());
        combos_[i] = c;
    }

    picture1_ = CreateWindowExW(
        0, L"STATIC", widen(layout::kPictureText).c_str(),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_BITMAP | SS_NOTIFY, layout::kPicture1.x,
        layout::kPicture1.y, layout::kPicture1.width, layout::kPicture1.height, hwnd_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPicture1Id)), instance_, nullptr);
    SendMessageW(picture1_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(strip_));
}

LRESULT CALLBACK ShutdownWindowWin32::windowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<ShutdownWindowWin32*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<ShutdownWindowWin32*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(hwnd, message, w, l);
    }
    return self->handle(message, w, l);
}

LRESULT ShutdownWindowWin32::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CREATE:
            createControls();
            shutdown_.onLoad();
            lastFocus_ = command1_;
            return 0;
        case WM_ACTIVATE:
            // As a dialog does: the focus goes back to the control that had it (at first
            // the button) instead of to the window itself.
            if (LOWORD(w) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus != nullptr && IsChild(hwnd_, focus)) {
                    lastFocus_ = focus;
                }
                return 0;
            }
            shutdown_.onActivate();
            if (!IsIconic(hwnd_)) {
                SetFocus(lastFocus_ != nullptr ? lastFocus_ : command1_);
            }
            return 0;
        case WM_COMMAND:
            if (reinterpret_cast<HWND>(l) == command1_ && HIWORD(w) == BN_CLICKED) {
                shutdown_.onClick();
                return 0;
            }
            break;
        case WM_TIMER:
            if (w == kTimer1) {
                shutdown_.onTick();
                return 0;
            }
            break;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd_, &ps);
            paint(dc);
            EndPaint(hwnd_, &ps);
            return 0;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
            if (item->hwndItem == command1_) {
                drawButton(*item);
                return TRUE;
            }
            break;
        }
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(l) == picture1_) {
                return reinterpret_cast<LRESULT>(background_);
            }
            break;
        case WM_DESTROY:
            KillTimer(hwnd_, kTimer1);
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
            hwnd_ = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, w, l);
}

void ShutdownWindowWin32::beep() {
    MessageBeep(MB_OK);
}

void ShutdownWindowWin32::selectPickerText(Picker picker) {
    HWND box = combo(picker);
    SetFocus(box);
    SendMessageW(box, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

void ShutdownWindowWin32::paint(HDC dc) const {
    for (const layout::Shape& shape : {layout::kShape1, layout::kShape2}) {
        const RECT r{shape.rect.x, shape.rect.y, shape.rect.x + shape.rect.width,
                     shape.rect.y + shape.rect.height};
        HBRUSH fill = CreateSolidBrush(toColorref(shape.fill));
        HBRUSH border = CreateSolidBrush(toColorref(shape.border));
        FillRect(dc, &r, fill);
        FrameRect(dc, &r, border);
        DeleteObject(fill);
        DeleteObject(border);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    for (const layout::Label& label : layout::kLabels) {
        HGDIOBJ old = SelectObject(dc, label.font.bold ? titleFont_ : dialogFont_);
        RECT r{label.rect.x, label.rect.y, label.rect.x + label.rect.width,
               label.rect.y + label.rect.height};
        const std::wstring text = widen(label.text);
        // A label that sizes itself to its text is never cut off.
        const UINT flags = label.sizesToText ? DT_SINGLELINE | DT_NOCLIP : DT_WORDBREAK;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags | DT_NOPREFIX);
        SelectObject(dc, old);
    }
}

void ShutdownWindowWin32::drawButton(const DRAWITEMSTRUCT& item) const {
    RECT r = item.rcItem;
    FillRect(item.hDC, &r, buttonFace_);
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    DrawEdge(item.hDC, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const std::wstring text = windowText(item.hwndItem);
    HGDIOBJ old = SelectObject(item.hDC, buttonFont_);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, RGB(0, 0, 0));
    RECT textRect = r;
    if (pressed) {
        OffsetRect(&textRect, 1, 1);
    }
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &textRect,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(item.hDC, old);
    if (item.itemState & ODS_FOCUS) {
        RECT focus = r;
        InflateRect(&focus, -5, -5);
        DrawFocusRect(item.hDC, &focus);
    }
}

std::string ShutdownWindowWin32::pickerText(Picker picker) const {
    return narrow(windowText(combo(picker)));
}

void ShutdownWindowWin32::setPickerText(Picker picker, const std::string& text) {
    SetWindowTextW(combo(picker), widen(text).c_str());
}

void ShutdownWindowWin32::appendPickerItem(Picker picker, const std::string& text) {
    SendMessageW(combo(picker), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(text).c_str()));
}

void ShutdownWindowWin32::setPickerEnabled(Picker picker, bool enabled) {
    EnableWindow(combo(picker), enabled ? TRUE : FALSE);
}

std::string ShutdownWindowWin32::caption() const {
    return narrow(windowText(command1_));
}

void ShutdownWindowWin32::setCaption(const std::string& caption) {
    SetWindowTextW(command1_, widen(caption).c_str());
    InvalidateRect(command1_, nullptr, TRUE);
}

void ShutdownWindowWin32::setTimerEnabled(bool enabled) {
    if (enabled) {
        SetTimer(hwnd_, kTimer1, static_cast<UINT>(layout::kTimerIntervalMs), nullptr);
    } else {
        KillTimer(hwnd_, kTimer1);
    }
}

void ShutdownWindowWin32::setTitle(const std::string& title) {
    SetWindowTextW(hwnd_, widen(title).c_str());
}

bool ShutdownWindowWin32::isMinimized() const {
    return IsIconic(hwnd_) != FALSE;
}

void ShutdownWindowWin32::showError(const std::string& text, const std::string& title) {
    MessageBoxW(hwnd_, widen(text).c_str(), widen(title).c_str(), MB_ICONERROR | MB_OK);
}

}  // namespace lumora
