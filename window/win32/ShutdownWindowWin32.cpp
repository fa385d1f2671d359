// The main window on the plain Win32 API: its controls made and placed at the window's
// DPI, every place and size the layout's, and its messages handed to the countdown.
#include "ShutdownWindowWin32.h"

#include <commctrl.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "ButtonAccessible.h"
#include "Dpi.h"
#include "Gdi.h"
#include "Paint.h"
#include "Shutdown.h"
#include "StayAwake.h"
#include "Text.h"
#include "WindowOps.h"
#include "layout.h"
#include "resource_ids.h"
#include "texts.h"

namespace lumora {

namespace {

constexpr wchar_t kClassName[] = L"LumoraShutdown";
constexpr UINT_PTR kTimer1 = 1;
constexpr int kCommand1Id = 101;  // not IDOK: Enter in a picker must not press the button
constexpr int kComboIdBase = 201;
constexpr int kLabelIdBase = 251;
constexpr int kPicture1Id = 301;
constexpr int kListHeight = 200;  // the drop-down list below a picker
// Windows' own style for a window without resizing: minimize but no maximize, since
// nothing follows a resize.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

HMENU controlId(int id) {
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

}  // namespace

bool runsUnderWine() {
    // Wine's ntdll exports its version; no Windows one does.
    static const bool wine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

ShutdownWindowWin32::ShutdownWindowWin32(HINSTANCE instance, PowerOffRequest powerOff)
    : instance_(instance), shutdown_(*this, std::move(powerOff)) {
    background_ = CreateSolidBrush(toColorref(layout::kBackground));
    buttonFace_ = CreateSolidBrush(toColorref(layout::kCommand1.background));
    strip_ = static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(LUMORA_STRIP_BITMAP), IMAGE_BITMAP, 0, 0, 0));
}

ShutdownWindowWin32::~ShutdownWindowWin32() {
    if (hwnd_ != nullptr) {
        DestroyWindow(hwnd_);
    }
    deleteFonts(fonts_);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(background_), static_cast<HGDIOBJ>(buttonFace_),
                      static_cast<HGDIOBJ>(strip_), static_cast<HGDIOBJ>(shownStrip_)}) {
        if (o != nullptr) {
            DeleteObject(o);
        }
    }
    for (HICON icon : {bigIcon_, smallIcon_}) {
        if (icon != nullptr) {
            DestroyIcon(icon);
        }
    }
}

bool ShutdownWindowWin32::open(int showCommand) {
    // With version 6 of the common controls, which the manifest asks for, the standard
    // classes (button, combo box, edit, static) are theirs to register.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &ShutdownWindowWin32::windowProc;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // No class brush: the class outlives this window's brush. WM_ERASEBKGND paints it.
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);

    // Made hidden on the main monitor, then sized for the DPI it turned out to have.
    hwnd_ = CreateWindowExW(0, kClassName, widen(teks::kJudul).c_str(), kStyle, 0, 0, 0, 0, nullptr,
                            nullptr, instance_, this);
    if (hwnd_ == nullptr) {
        return false;
    }
    const SIZE frame = frameSize();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - frame.cx) / 2,
                 work.top + (work.bottom - work.top - frame.cy) / 2, frame.cx, frame.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
    return true;
}

int ShutdownWindowWin32::run() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        dispatch(msg);
    }
    return static_cast<int>(msg.wParam);
}

void ShutdownWindowWin32::dispatch(MSG& msg) {
    if (hwnd_ == nullptr || !IsDialogMessageW(hwnd_, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

int ShutdownWindowWin32::scaled(int pixels) const {
    return dpiScaled(pixels, dpi_);
}

SIZE ShutdownWindowWin32::frameSize() const {
    RECT frame{0, 0, scaled(layout::kClientWidth), scaled(layout::kClientHeight)};
    adjustFrame(frame, kStyle, dpi_);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

HFONT ShutdownWindowWin32::font(layout::FontRole role) const {
    return fonts_[static_cast<size_t>(role)];
}

void ShutdownWindowWin32::createControls() {
    // Created in the keyboard focus order, which Tab follows.
    for (const layout::Control control : layout::kFocusOrder) {
        switch (control) {
            case layout::Control::Command1:
                command1_ =
                    CreateWindowExW(0, L"BUTTON", widen(teks::kMulai).c_str(),
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 0, 0,
                                    hwnd_, controlId(kCommand1Id), instance_, nullptr);
                describeTimeLeft(command1_);
                break;
            case layout::Control::Picture1:
                picture1_ =
                    CreateWindowExW(0, L"STATIC", widen(layout::kPicture1.text).c_str(),
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_BITMAP | SS_NOTIFY, 0,
                                    0, 0, 0, hwnd_, controlId(kPicture1Id), instance_, nullptr);
                break;
            default:
                createPicker(static_cast<size_t>(control));
                break;
        }
    }
}

// Its label is a STATIC made just before the picker: screen readers name a combo box
// after the static that precedes it.
void ShutdownWindowWin32::createPicker(size_t i) {
    const int n = static_cast<int>(i);
    pickerLabels_[i] =
        CreateWindowExW(0, L"STATIC", widen(layout::kPickerBoxes[i].label.text).c_str(),
                        WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, hwnd_,
                        controlId(kLabelIdBase + n), instance_, nullptr);
    // Scrolls sideways as the user types, so that a text never gets cut to the width of the
    // field.
    combos_[i] = CreateWindowExW(
        0, L"COMBOBOX", L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 0, 0,
        0, hwnd_, controlId(kComboIdBase + n), instance_, nullptr);
    SetWindowTextW(combos_[i], widen(teks::kNol).c_str());
}

void ShutdownWindowWin32::applyDpi(UINT dpi) {
    dpi_ = dpi;
    const Fonts old = fonts_;
    fonts_ = makeFonts(dpi);
    HFONT dialog = font(layout::FontRole::Dialog);
    for (HWND control : {combos_[0], combos_[1], combos_[2], pickerLabels_[0], pickerLabels_[1],
                         pickerLabels_[2]}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(dialog), FALSE);
    }
    SendMessageW(command1_, WM_SETFONT, reinterpret_cast<WPARAM>(font(layout::kCommand1.font)),
                 FALSE);
    deleteFonts(old);

    // The strip fills its place at this scale, to the pixel where the place ends: at the
    // window's bottom edge, which it must not pass.
    const layout::Rect& place = layout::kPicture1.rect;
    HBITMAP strip = resized(strip_, scaled(place.x + place.width) - scaled(place.x),
                            scaled(place.y + place.height) - scaled(place.y));
    SendMessageW(picture1_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(strip));
    if (shownStrip_ != nullptr) {
        DeleteObject(shownStrip_);
    }
    shownStrip_ = strip;

    // The icon group holds 32 and 16 pixel images; Windows scales the nearer one to the
    // size this DPI asks for.
    const std::pair<HICON*, WPARAM> icons[] = {{&bigIcon_, ICON_BIG}, {&smallIcon_, ICON_SMALL}};
    for (const auto& [icon, which] : icons) {
        const int x = systemMetric(which == ICON_BIG ? SM_CXICON : SM_CXSMICON, dpi);
        const int y = systemMetric(which == ICON_BIG ? SM_CYICON : SM_CYSMICON, dpi);
        HICON made = static_cast<HICON>(
            LoadImageW(instance_, MAKEINTRESOURCEW(LUMORA_ICON_GROUP), IMAGE_ICON, x, y, 0));
        SendMessageW(hwnd_, WM_SETICON, which, reinterpret_cast<LPARAM>(made));
        if (*icon != nullptr) {
            DestroyIcon(*icon);
        }
        *icon = made;
    }

    placeControls();
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void ShutdownWindowWin32::placeControls() {
    const layout::Rect& b = layout::kCommand1.rect;
    MoveWindow(command1_, scaled(b.x), scaled(b.y), scaled(b.width), scaled(b.height), FALSE);

    HDC dc = GetDC(hwnd_);
    HGDIOBJ oldFont = SelectObject(dc, font(layout::FontRole::Dialog));
    // The pickers share the font, and so what their fields need.
    const int fieldWidth = 3 * widestDigit(dc) + std::max(1, scaled(1));
    for (size_t i = 0; i < combos_.size(); ++i) {
        const layout::PickerBox& box = layout::kPickerBoxes[i];
        const layout::Label& label = box.label;
        int width = scaled(label.rect.width);
        int height = scaled(label.rect.height);
        if (label.sizesToText) {
            const Wide text = widen(label.text);
            SIZE extent{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
            width = extent.cx;
            height = extent.cy;
        }
        MoveWindow(pickerLabels_[i], scaled(label.rect.x), scaled(label.rect.y), width, height,
                   FALSE);

        // The height given to a drop-down combo box includes its open list; the closed box
        // is as tall as its edit field and edges, whose size Windows decides.
        const int closed = scaled(box.rect.height);
        MoveWindow(combos_[i], scaled(box.rect.x), scaled(box.rect.y), scaled(box.rect.width),
                   closed + scaled(kListHeight), FALSE);
        // The field may come out a little taller than asked (Wine adds two pixels, and
        // reports them back as asked for): corrected from what was asked until it fits.
        auto field = static_cast<int>(
            SendMessageW(combos_[i], CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
        for (int attempt = 0; attempt < 3; ++attempt) {
            RECT shown{};
            GetWindowRect(combos_[i], &shown);
            const int off = closed - (shown.bottom - shown.top);
            if (off == 0) {
                break;
            }
            field += off;
            SendMessageW(combos_[i], CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
        }
        widenField(combos_[i], fieldWidth);
    }
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd_, dc);

    // A bitmap STATIC sizes itself to its picture; only its place is set.
    SetWindowPos(picture1_, nullptr, scaled(layout::kPicture1.rect.x),
                 scaled(layout::kPicture1.rect.y), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Three digits ("100" minutes) are a time people type, and the layout's narrow pickers
// leave the field beside the drop-down button room for two: the text gets the whole
// field, without margins, and the field as much of the button as `wanted` (three of the
// font's widest digits and the caret after them) needs. The combo box keeps its place
// and size; the button keeps the rest, its arrow in sight.
void ShutdownWindowWin32::widenField(HWND box, int wanted) {
    COMBOBOXINFO parts{};
    parts.cbSize = sizeof parts;
    if (!GetComboBoxInfo(box, &parts) || parts.hwndItem == nullptr) {
        return;
    }
    SendMessageW(parts.hwndItem, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
    RECT field = parts.rcItem;
    const int lacking = wanted - (field.right - field.left);
    if (lacking > 0) {
        SetWindowPos(parts.hwndItem, nullptr, field.left, field.top, wanted,
                     field.bottom - field.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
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
    return self->handleMessage(hwnd, message, w, l);
}

LRESULT ShutdownWindowWin32::handleMessage(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CREATE:
            return onCreate();
        case WM_DPICHANGED:
            return onDpiChanged(HIWORD(w), *reinterpret_cast<const RECT*>(l));
        case WM_ACTIVATE:
            return onActivate(LOWORD(w) != WA_INACTIVE);
        case WM_COMMAND:
            if (onCommand(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l))) {
                return 0;
            }
            break;
        case WM_TIMER:
            if (w == kTimer1) {
                onTimer();
                return 0;
            }
            break;
        case WM_POWERBROADCAST:
            // Sent on every resume, whoever woke the machine; PBT_APMRESUMESUSPEND follows
            // only when somebody is there.
            if (w == PBT_APMRESUMEAUTOMATIC) {
                shutdown_.onSlept();
            }
            return TRUE;
        case WM_ERASEBKGND:
            return onEraseBackground(reinterpret_cast<HDC>(w));
        case WM_PAINT:
            return onPaint();
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
            if (item->hwndItem == command1_) {
                drawButton(*item, dpi_, buttonFace_, font(layout::kCommand1.font));
                return TRUE;
            }
            break;
        }
        case WM_CTLCOLORSTATIC:
            if (const LRESULT brush =
                    onCtlColorStatic(reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l))) {
                return brush;
            }
            break;
        case WM_DESTROY:
            // Closed while counting: nothing is switched off, and the machine may sleep.
            KillTimer(hwnd, kTimer1);
            hold_.reset();
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            hwnd_ = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, w, l);
}

LRESULT ShutdownWindowWin32::onCreate() {
    createControls();
    applyDpi(dpiOfWindow(hwnd_));
    shutdown_.onLoad();
    lastFocus_ = command1_;
    return 0;
}

// A tick that fell due while the machine slept comes as soon as it wakes, whenever Windows
// gets to sending word of the resume: with a second left it would power off a machine
// somebody has just woken. The hold's clocks tell the sleep first.
void ShutdownWindowWin32::onTimer() {
    // A Windows timer repeats; this one ticks once for each arming.
    KillTimer(hwnd_, kTimer1);
    if (hold_ != nullptr && hold_->slept()) {
        shutdown_.onSlept();
        return;
    }
    shutdown_.onTick(clock_.now());
}

// Windows suggests where the window goes; the size is the layout's at the new DPI.
LRESULT ShutdownWindowWin32::onDpiChanged(UINT dpi, const RECT& suggested) {
    applyDpi(dpi);
    const SIZE frame = frameSize();
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, frame.cx, frame.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

// As a dialog does: the focus goes back to the control that had it (at first the button)
// instead of to the window itself.
LRESULT ShutdownWindowWin32::onActivate(bool active) {
    if (!active) {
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
}

bool ShutdownWindowWin32::onCommand(WORD id, WORD code, HWND control) {
    if (control == command1_ && code == BN_CLICKED) {
        shutdown_.onClick(clock_.now());
        return true;
    }
    // A text too long for the field shows from its first character once the user has
    // moved on, not from where the caret had scrolled it.
    if (code == CBN_KILLFOCUS) {
        SendMessageW(control, CB_SETEDITSEL, 0, MAKELPARAM(0, 0));
        return true;
    }
    // The dialog keyboard turns Enter into IDOK. It presses the button that has the focus,
    // as in a dialog; in a picker it does nothing.
    if (id == IDOK && control == nullptr) {
        if (GetFocus() == command1_) {
            shutdown_.onClick(clock_.now());
        }
        return true;
    }
    return false;
}

LRESULT ShutdownWindowWin32::onEraseBackground(HDC dc) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    FillRect(dc, &client, background_);
    return TRUE;
}

LRESULT ShutdownWindowWin32::onPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    paintLayout(dc, dpi_, fonts_);
    EndPaint(hwnd_, &ps);
    return 0;
}

// The labels and the strip lie on nothing but the window's yellow: on its own brush, with
// the text drawn without a box, they are transparent. 0 for other controls.
LRESULT ShutdownWindowWin32::onCtlColorStatic(HDC dc, HWND control) {
    if (control != picture1_ &&
        std::find(pickerLabels_.begin(), pickerLabels_.end(), control) == pickerLabels_.end()) {
        return 0;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    return reinterpret_cast<LRESULT>(background_);
}

void ShutdownWindowWin32::beep() {
    MessageBeep(MB_OK);
}

void ShutdownWindowWin32::selectPickerText(Picker picker) {
    HWND box = combo(picker);
    SetFocus(box);
    SendMessageW(box, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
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
    // Screen readers hear of the new caption from this event. Windows sends it for a push
    // button's new text by itself, and a second one would have it spoken twice; Wine 8
    // sends none.
    if (runsUnderWine()) {
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, command1_, OBJID_WINDOW, CHILDID_SELF);
    }
    InvalidateRect(command1_, nullptr, TRUE);
}

void ShutdownWindowWin32::armTimer(std::chrono::milliseconds delay) {
    // Windows makes a delay under USER_TIMER_MINIMUM (10 ms) that long; a tick that comes
    // before the change shows none, and arms the timer for what is left.
    const auto ms =
        std::clamp<std::chrono::milliseconds::rep>(delay.count(), 0, USER_TIMER_MAXIMUM);
    SetTimer(hwnd_, kTimer1, static_cast<UINT>(ms), nullptr);
}

void ShutdownWindowWin32::stopTimer() {
    KillTimer(hwnd_, kTimer1);
}

void ShutdownWindowWin32::setStayAwake(bool awake) {
    if (!awake) {
        hold_.reset();
    } else if (hold_ == nullptr) {
        hold_ = std::make_unique<StayAwake::Hold>("", teks::kAlasanTerjaga, 0UL);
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
