// The main window on the plain Win32 API. The shapes, the title and the credit line have
// no window of their own: they are painted, bottom to top, on the window's yellow
// background. Every place and size is the layout's, scaled to the window's DPI.
#include "ShutdownWindowWin32.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <utility>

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

COLORREF toColorref(layout::Rgb c) {
    return RGB(c.r, c.g, c.b);
}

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

Wide widen(const std::string& s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    Wide out(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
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
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    return text;
}

template <typename Routine>
Routine user32Routine(const char* name) {
    return reinterpret_cast<Routine>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// The per-monitor DPI routines came with Windows 10 1607; before that every window has
// the system DPI, and the routines without a DPI give the figures for it.
UINT systemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT dpiOfWindow(HWND hwnd) {
    using Routine = UINT(WINAPI*)(HWND);
    static const auto routine = user32Routine<Routine>("GetDpiForWindow");
    const UINT dpi = routine != nullptr ? routine(hwnd) : 0;
    return dpi != 0 ? dpi : systemDpi();
}

int systemMetric(int index, UINT dpi) {
    using Routine = int(WINAPI*)(int, UINT);
    static const auto routine = user32Routine<Routine>("GetSystemMetricsForDpi");
    return routine != nullptr ? routine(index, dpi) : GetSystemMetrics(index);
}

void adjustFrame(RECT& rect, UINT dpi) {
    using Routine = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto routine = user32Routine<Routine>("AdjustWindowRectExForDpi");
    if (routine == nullptr || !routine(&rect, kStyle, FALSE, 0, dpi)) {
        AdjustWindowRectEx(&rect, kStyle, FALSE, 0);
    }
}

int CALLBACK noteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM kinds) {
    *reinterpret_cast<DWORD*>(kinds) |= type | 0x8000;  // 0x8000: found at all
    return 1;
}

// Which kinds of font (RASTER_FONTTYPE, TRUETYPE_FONTTYPE) Windows has under the face;
// 0 when it has none.
DWORD fontKinds(const Wide& face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
    DWORD kinds = 0;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, &noteFace, reinterpret_cast<LPARAM>(&kinds), 0);
    ReleaseDC(nullptr, screen);
    return kinds;
}

// The layout's face where Windows has it in a form that scales. Windows' "MS Sans Serif"
// is a bitmap face, unused above 96 DPI; its TrueType form, on every Windows since 2000,
// is "Microsoft Sans Serif". Without either, the face Windows uses for messages.
Wide faceFor(const char* layoutFace) {
    Wide face = widen(layoutFace);
    if ((fontKinds(face) & TRUETYPE_FONTTYPE) != 0) {
        return face;
    }
    if (face == L"MS Sans Serif" && fontKinds(Wide(L"Microsoft Sans Serif")) != 0) {
        return Wide(L"Microsoft Sans Serif");
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        return Wide(metrics.lfMessageFont.lfFaceName);
    }
    return face;
}

HFONT makeFont(const char* face, double points, bool bold, UINT dpi) {
    const int height = -static_cast<int>(std::lround(points * dpi / 72.0));
    return CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, faceFor(face).c_str());
}

// The picture at width × height, each pixel of it the average of the picture's pixels it
// covers, by the area it covers of each. At a whole-number scale every pixel lies inside
// one of the picture's, so the pixel art keeps its hard edges; at other scales only the
// pixels across an edge are blended, which keeps the strokes as even as they can be.
HBITMAP resized(HBITMAP picture, int width, int height) {
    BITMAP size{};
    GetObjectW(picture, sizeof size, &size);
    const int fromWidth = size.bmWidth;
    const int fromHeight = size.bmHeight;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = fromWidth;
    info.bmiHeader.biHeight = -fromHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> from(static_cast<size_t>(fromWidth) *
                                    static_cast<size_t>(fromHeight));
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, picture, 0, static_cast<UINT>(fromHeight), from.data(), &info,
              DIB_RGB_COLORS);

    // In units where a pixel of the picture is `width` long and one of the result
    // `fromWidth`, the overlaps are whole numbers (likewise down).
    std::vector<std::uint32_t> to(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint64_t sum[3] = {};
            for (int fy = y * fromHeight / height; fy * height < (y + 1) * fromHeight; ++fy) {
                const int wy = std::min((fy + 1) * height, (y + 1) * fromHeight) -
                               std::max(fy * height, y * fromHeight);
                for (int fx = x * fromWidth / width; fx * width < (x + 1) * fromWidth; ++fx) {
                    const int wx = std::min((fx + 1) * width, (x + 1) * fromWidth) -
                                   std::max(fx * width, x * fromWidth);
                    const std::uint32_t p =
                        from[static_cast<size_t>(fy) * static_cast<size_t>(fromWidth) +
                             static_cast<size_t>(fx)];
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += static_cast<std::uint64_t>(p >> (8 * c) & 0xFF) *
                                  static_cast<std::uint64_t>(wx * wy);
                    }
                }
            }
            const auto whole = static_cast<std::uint64_t>(fromWidth * fromHeight);
            std::uint32_t p = 0;
            for (int c = 0; c < 3; ++c) {
                p |= static_cast<std::uint32_t>((sum[c] + whole / 2) / whole) << (8 * c);
            }
            to[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = p;
        }
    }
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    HBITMAP out = CreateCompatibleBitmap(screen, width, height);
    SetDIBits(screen, out, 0, static_cast<UINT>(height), to.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return out;
}

// The advance of the widest digit in dc's font.
int widestDigit(HDC dc) {
    int digit = 0;
    for (wchar_t c = L'0'; c <= L'9'; ++c) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, &c, 1, &extent);
        digit = std::max(digit, static_cast<int>(extent.cx));
    }
    return digit;
}

HMENU controlId(int id) {
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

// The routines of the accessibility and COM libraries the button's accessible object
// needs. Lumora.exe imports none of these libraries: they are loaded when a screen reader
// first asks for the object, and from the system's folder, never from beside the program,
// where a downloads folder may hold any DLL of the same name.
struct Accessibility {
    decltype(&CreateStdAccessibleObject) createStandard = nullptr;
    decltype(&LresultFromObject) lresultFromObject = nullptr;
    decltype(&SysAllocString) allocString = nullptr;
};

template <typename Routine>
void loadRoutine(const wchar_t* library, const char* name, Routine& routine) {
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + std::wcslen(library) + 2 > MAX_PATH) {
        return;
    }
    path[length] = L'\\';
    lstrcpyW(path + length + 1, library);
    HMODULE module = LoadLibraryW(path);
    if (module != nullptr) {
        routine = reinterpret_cast<Routine>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
}

// Null where a library or routine is missing.
const Accessibility* accessibility() {
    static const Accessibility* loaded = []() -> const Accessibility* {
        static Accessibility a;
        decltype(&CoInitializeEx) initialize = nullptr;
        loadRoutine(L"ole32.dll", "CoInitializeEx", initialize);
        loadRoutine(L"oleacc.dll", "CreateStdAccessibleObject", a.createStandard);
        loadRoutine(L"oleacc.dll", "LresultFromObject", a.lresultFromObject);
        loadRoutine(L"oleaut32.dll", "SysAllocString", a.allocString);
        // The object is handed to the screen reader through COM, in the window's thread.
        if (initialize == nullptr || FAILED(initialize(nullptr, COINIT_APARTMENTTHREADED)) ||
            a.createStandard == nullptr || a.lresultFromObject == nullptr ||
            a.allocString == nullptr) {
            return nullptr;
        }
        return &a;
    }();
    return loaded;
}

// The button as Windows describes it, and in its description the time left while counting,
// made when a screen reader asks: nothing happens on a tick. It finds the window through
// the button each time, so that one a screen reader keeps after the window has gone only
// forwards.
class ButtonAccessible final : public IAccessible {
  public:
    ButtonAccessible(HWND button, IAccessible* standard) : button_(button), standard_(standard) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&references_));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            standard_->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        const auto* window = reinterpret_cast<const ShutdownWindowWin32*>(
            GetWindowLongPtrW(GetParent(button_), GWLP_USERDATA));
        if (child.vt == VT_I4 && child.lVal == CHILDID_SELF && window != nullptr &&
            window->handle() != nullptr) {
            const std::string timeLeft = window->timeLeft();
            if (!timeLeft.empty()) {
                *out = accessibility()->allocString(widen(timeLeft).c_str());
                return *out != nullptr ? S_OK : E_OUTOFMEMORY;
            }
        }
        return standard_->get_accDescription(child, out);
    }

#define LUMORA_FORWARD(method, parameters, arguments)      \
    HRESULT STDMETHODCALLTYPE method parameters override { \
        return standard_->method arguments;                \
    }
    LUMORA_FORWARD(GetTypeInfoCount, (UINT * n), (n))
    LUMORA_FORWARD(GetTypeInfo, (UINT i, LCID l, ITypeInfo** t), (i, l, t))
    LUMORA_FORWARD(GetIDsOfNames, (REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d),
                   (r, n, c, l, d))
    LUMORA_FORWARD(Invoke,
                   (DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e,
                    UINT* a),
                   (d, r, l, f, p, v, e, a))
    LUMORA_FORWARD(get_accParent, (IDispatch * *p), (p))
    LUMORA_FORWARD(get_accChildCount, (LONG * n), (n))
    LUMORA_FORWARD(get_accChild, (VARIANT c, IDispatch** p), (c, p))
    LUMORA_FORWARD(get_accName, (VARIANT c, BSTR* s), (c, s))
    LUMORA_FORWARD(get_accValue, (VARIANT c, BSTR* s), (c, s))
    LUMORA_FORWARD(get_accRole, (VARIANT c, VARIANT* r), (c, r))
    LUMORA_FORWARD(get_accState, (VARIANT c, VARIANT* r), (c, r))
    LUMORA_FORWARD(get_accHelp, (VARIANT c, BSTR* s), (c, s))
    LUMORA_FORWARD(get_accHelpTopic, (BSTR * f, VARIANT c, LONG* t), (f, c, t))
    LUMORA_FORWARD(get_accKeyboardShortcut, (VARIANT c, BSTR* s), (c, s))
    LUMORA_FORWARD(get_accFocus, (VARIANT * c), (c))
    LUMORA_FORWARD(get_accSelection, (VARIANT * c), (c))
    LUMORA_FORWARD(get_accDefaultAction, (VARIANT c, BSTR* s), (c, s))
    LUMORA_FORWARD(accSelect, (LONG f, VARIANT c), (f, c))
    LUMORA_FORWARD(accLocation, (LONG * x, LONG* y, LONG* w, LONG* h, VARIANT c), (x, y, w, h, c))
    LUMORA_FORWARD(accNavigate, (LONG d, VARIANT c, VARIANT* e), (d, c, e))
    LUMORA_FORWARD(accHitTest, (LONG x, LONG y, VARIANT* c), (x, y, c))
    LUMORA_FORWARD(accDoDefaultAction, (VARIANT c), (c))
    LUMORA_FORWARD(put_accName, (VARIANT c, BSTR s), (c, s))
    LUMORA_FORWARD(put_accValue, (VARIANT c, BSTR s), (c, s))
#undef LUMORA_FORWARD

  private:
    ~ButtonAccessible() = default;

    HWND button_;
    IAccessible* standard_;
    LONG references_ = 1;
};

WNDPROC buttonProc = nullptr;  // the button class's own

// The button's own window procedure, with a screen reader's question for its accessible
// object answered by a ButtonAccessible. The other objects asked for (its frame, UI
// Automation's) are Windows' own.
LRESULT CALLBACK describedButtonProc(HWND button, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_GETOBJECT && static_cast<LONG>(static_cast<DWORD>(l)) == OBJID_CLIENT) {
        const Accessibility* a = accessibility();
        IAccessible* standard = nullptr;
        if (a != nullptr && SUCCEEDED(a->createStandard(button, OBJID_CLIENT, __uuidof(IAccessible),
                                                        reinterpret_cast<void**>(&standard)))) {
            auto* object = new ButtonAccessible(button, standard);
            const LRESULT answer = a->lresultFromObject(__uuidof(IAccessible), w, object);
            object->Release();
            return answer;
        }
    }
    return CallWindowProcW(buttonProc, button, message, w, l);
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
    for (HFONT f : fonts_) {
        if (f != nullptr) {
            DeleteObject(f);
        }
    }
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
    return MulDiv(pixels, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
}

SIZE ShutdownWindowWin32::frameSize() const {
    RECT frame{0, 0, scaled(layout::kClientWidth), scaled(layout::kClientHeight)};
    adjustFrame(frame, dpi_);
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
                buttonProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                    command1_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&describedButtonProc)));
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
    const std::array<HFONT, std::size(layout::kFonts)> old = fonts_;
    for (size_t f = 0; f < fonts_.size(); ++f) {
        const layout::Font& wanted = layout::kFonts[f];
        fonts_[f] = makeFont(wanted.face, wanted.points, wanted.bold, dpi);
    }
    HFONT dialog = font(layout::FontRole::Dialog);
    for (HWND control : {combos_[0], combos_[1], combos_[2], pickerLabels_[0], pickerLabels_[1],
                         pickerLabels_[2]}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(dialog), FALSE);
    }
    SendMessageW(command1_, WM_SETFONT, reinterpret_cast<WPARAM>(font(layout::kCommand1.font)),
                 FALSE);
    for (HFONT f : old) {
        if (f != nullptr) {
            DeleteObject(f);
        }
    }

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
                drawButton(*item);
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
    if (hold_ != nullptr && hold_->slept()) {
        shutdown_.onSlept();
        return;
    }
    shutdown_.onTick();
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
        shutdown_.onClick();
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
            shutdown_.onClick();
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
    paint(dc);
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

void ShutdownWindowWin32::paint(HDC dc) const {
    const int border = std::max(1, scaled(1));
    for (const layout::Shape& shape : layout::kShapes) {
        RECT r{scaled(shape.rect.x), scaled(shape.rect.y), scaled(shape.rect.x + shape.rect.width),
               scaled(shape.rect.y + shape.rect.height)};
        HBRUSH edge = CreateSolidBrush(toColorref(shape.border));
        HBRUSH fill = CreateSolidBrush(toColorref(shape.fill));
        FillRect(dc, &r, edge);
        InflateRect(&r, -border, -border);
        FillRect(dc, &r, fill);
        DeleteObject(fill);
        DeleteObject(edge);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    for (const layout::Label& label : layout::kLabels) {
        HGDIOBJ old = SelectObject(dc, font(label.font));
        RECT r{scaled(label.rect.x), scaled(label.rect.y), scaled(label.rect.x + label.rect.width),
               scaled(label.rect.y + label.rect.height)};
        const Wide text = widen(label.text);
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
    const Wide text = windowText(item.hwndItem);
    HGDIOBJ old = SelectObject(item.hDC, font(layout::kCommand1.font));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, RGB(0, 0, 0));
    RECT textRect = r;
    if (pressed) {
        OffsetRect(&textRect, 1, 1);
    }
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &textRect,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(item.hDC, old);
    // Windows hides focus rectangles until the keyboard is used.
    if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
        RECT focus = r;
        InflateRect(&focus, -scaled(layout::kCommand1.focusInset),
                    -scaled(layout::kCommand1.focusInset));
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
    // Screen readers hear of the new caption from this event. Windows sends it for a push
    // button's new text by itself, and a second one would have it spoken twice; Wine 8
    // sends none.
    if (runsUnderWine()) {
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, command1_, OBJID_WINDOW, CHILDID_SELF);
    }
    InvalidateRect(command1_, nullptr, TRUE);
}

void ShutdownWindowWin32::setTimerEnabled(bool enabled) {
    if (enabled) {
        SetTimer(hwnd_, kTimer1, static_cast<UINT>(kTickMs), nullptr);
    } else {
        KillTimer(hwnd_, kTimer1);
    }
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
