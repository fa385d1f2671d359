// The Win32 window in process, under Wine at the display scale of its prefix: laid out at
// that scale, readable and typeable there, named for screen readers, and bound to the
// countdown as on the Qt side, holding the machine awake while it counts. Controls are found
// by where the layout puts them.
#include <gtest/gtest.h>
#include <oleacc.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Gdi.h"
#include "MatiKomputer.h"
#include "MatiKomputer_windows.h"
#include "Resize.h"
#include "ShutdownWindowWin32.h"
#include "StayAwake_windows.h"
#include "arithmetic.h"
#include "countdown/rows.h"
#include "layout.h"
#include "poweroff/StayAwakeRoutines.h"
#include "resource_ids.h"
#include "texts.h"

namespace lumora {
namespace {

using rows::operator<<;

std::wstring widen(const char* s) {
    return std::wstring(s, s + std::strlen(s));  // the layout's texts are ASCII
}

std::wstring textOf(HWND hwnd) {
    wchar_t buffer[256] = {};
    GetWindowTextW(hwnd, buffer, 256);
    return buffer;
}

std::wstring classOf(HWND hwnd) {
    wchar_t buffer[64] = {};
    GetClassNameW(hwnd, buffer, 64);
    return buffer;
}

// Counts as waited on: runs the window's messages until done() holds, or gives up.
template <typename Done>
bool pumpUntil(ShutdownWindowWin32& window, Done done, DWORD milliseconds = 10000) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            window.dispatch(msg);
        }
        if (done()) {
            return true;
        }
        if (GetTickCount64() > deadline) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

void pumpPending(ShutdownWindowWin32& window) {
    pumpUntil(window, [] { return true; });
}

class RecordingWindow : public ShutdownWindowWin32 {
  public:
    explicit RecordingWindow(PowerOffRequest powerOff)
        : ShutdownWindowWin32(GetModuleHandleW(nullptr), std::move(powerOff)) {}
    void beep() override {
        ++beeps;
        ShutdownWindowWin32::beep();
    }
    int beeps = 0;
};

class Win32Window : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(window.open(SW_SHOWNORMAL));
        ASSERT_TRUE(pumpUntil(window, [&] { return IsChild(window.handle(), GetFocus()); }))
            << "the window never took the focus";
    }

    int scaled(int pixels) const {
        return MulDiv(pixels, static_cast<int>(window.dpi()), USER_DEFAULT_SCREEN_DPI);
    }

    RECT rectOf(HWND control) const {
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, window.handle(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    // The child the layout puts at (x, y), in the window's creation order.
    HWND childAt(const layout::Rect& place, const wchar_t* className) const {
        for (HWND c = GetWindow(window.handle(), GW_CHILD); c != nullptr;
             c = GetWindow(c, GW_HWNDNEXT)) {
            const RECT r = rectOf(c);
            if (r.left == scaled(place.x) && r.top == scaled(place.y) && classOf(c) == className) {
                return c;
            }
        }
        return nullptr;
    }

    HWND command1() const { return childAt(layout::kCommand1.rect, L"Button"); }
    HWND picture1() const { return childAt(layout::kPicture1.rect, L"Static"); }
    HWND combo(int i) const { return childAt(layout::kPickerBoxes[i].rect, L"ComboBox"); }
    HWND edit(int i) const { return FindWindowExW(combo(i), nullptr, L"Edit", nullptr); }

    // The layout name of a control that takes the focus (a picker's edit counts as it).
    std::string nameOf(HWND control) const {
        if (control == command1()) {
            return layout::kCommand1.name;
        }
        if (control == picture1()) {
            return layout::kPicture1.name;
        }
        for (int i = 0; i < 3; ++i) {
            if (control == combo(i) || control == edit(i)) {
                return layout::kPickerBoxes[i].name;
            }
        }
        return "?";
    }

    void typeInto(int picker, const char* text) {
        window.selectPickerText(static_cast<Picker>(picker));
        for (const char* c = text; *c != '\0'; ++c) {
            PostMessageW(GetFocus(), WM_CHAR, static_cast<WPARAM>(*c), 1);
        }
        pumpPending(window);
    }

    // The client area as drawn, controls included, as 0xRRGGBB values.
    struct Pixels {
        int width = 0, height = 0;
        std::vector<std::uint32_t> rgb;
        std::uint32_t at(int x, int y) const {
            return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) +
                       static_cast<size_t>(x)];
        }
    };
    Pixels grab() {
        RedrawWindow(window.handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        pumpPending(window);
        RECT client{};
        GetClientRect(window.handle(), &client);
        HDC source = GetDC(window.handle());
        Pixels p = copyOf(source, client.right, client.bottom);
        ReleaseDC(window.handle(), source);
        return p;
    }
    // What source shows from its top left corner, width × height of it.
    static Pixels copyOf(HDC source, int width, int height) {
        Pixels p;
        p.width = width;
        p.height = height;
        const BITMAPINFO info = dibOf(p.width, p.height);
        void* bits = nullptr;
        HDC memory = CreateCompatibleDC(source);
        HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, p.width, p.height, source, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* px = static_cast<const std::uint32_t*>(bits);
        p.rgb.assign(px, px + static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
        for (std::uint32_t& v : p.rgb) {
            v &= 0xFFFFFF;
        }
        SelectObject(memory, old);
        DeleteObject(dib);
        DeleteDC(memory);
        return p;
    }

    int powerOffs = 0;
    bool powerOffAnswer = false;
    // What the window's power-off request does; a fixture may put the real one here.
    PowerOffRequest powerOff = [this] {
        ++powerOffs;
        return powerOffAnswer;
    };
    RecordingWindow window{[this] { return powerOff(); }};
};

TEST_F(Win32Window, LaidOutAtThePrefixsDisplayScale) {
    const DWORD expected = GetEnvironmentVariableW(L"LUMORA_EXPECTED_DPI", nullptr, 0);
    if (expected > 0) {
        wchar_t value[16] = {};
        GetEnvironmentVariableW(L"LUMORA_EXPECTED_DPI", value, 16);
        EXPECT_EQ(window.dpi(), static_cast<UINT>(std::wcstoul(value, nullptr, 10)));
    }
    RECT client{};
    GetClientRect(window.handle(), &client);
    EXPECT_NEAR(client.right, scaled(layout::kClientWidth), 1);
    EXPECT_NEAR(client.bottom, scaled(layout::kClientHeight), 1);
    const RECT button = rectOf(command1());
    EXPECT_EQ(button.right - button.left, scaled(layout::kCommand1.rect.width));
    EXPECT_EQ(button.bottom - button.top, scaled(layout::kCommand1.rect.height));
    for (int i = 0; i < 3; ++i) {
        const RECT box = rectOf(combo(i));
        EXPECT_EQ(box.right - box.left, scaled(layout::kPickerBoxes[i].rect.width)) << i;
        EXPECT_NEAR(box.bottom - box.top, scaled(layout::kPickerBoxes[i].rect.height), 1) << i;
    }
    // The strip fills its place at this scale, and ends with the window.
    const RECT strip = rectOf(picture1());
    EXPECT_NEAR(strip.right - strip.left, scaled(layout::kPicture1.rect.width), 1);
    EXPECT_NEAR(strip.bottom - strip.top, scaled(layout::kPicture1.rect.height), 1);
    EXPECT_LE(strip.bottom, client.bottom);

    const RECT field = rectOf(edit(0));
    std::printf("dpi %u: client %ld x %ld, picker edit %ld px wide, strip %ld x %ld\n",
                window.dpi(), client.right, client.bottom, field.right - field.left,
                strip.right - strip.left, strip.bottom - strip.top);
}

TEST_F(Win32Window, IconsAtTheSizesTheDisplayScaleAsksFor) {
    using Metric = int(WINAPI*)(int, UINT);
    const auto forDpi = reinterpret_cast<Metric>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
    const struct {
        WPARAM which;
        int metric;
    } icons[] = {{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}};
    for (const auto& icon : icons) {
        const auto handle =
            reinterpret_cast<HICON>(SendMessageW(window.handle(), WM_GETICON, icon.which, 0));
        ASSERT_NE(handle, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(handle, &info));
        BITMAP mask{};
        GetObjectW(info.hbmMask, sizeof mask, &mask);
        DeleteObject(info.hbmMask);
        if (info.hbmColor != nullptr) {
            DeleteObject(info.hbmColor);
        }
        const int wanted =
            forDpi != nullptr ? forDpi(icon.metric, window.dpi()) : GetSystemMetrics(icon.metric);
        EXPECT_EQ(mask.bmWidth, wanted) << icon.metric;
    }
}

// As when the window is moved to a monitor of another scale: laid out anew.
TEST_F(Win32Window, FollowsADpiChange) {
    const UINT before = window.dpi();
    const UINT after = before * 3 / 2;
    RECT suggested{};
    GetWindowRect(window.handle(), &suggested);
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(after, after),
                 reinterpret_cast<LPARAM>(&suggested));
    pumpPending(window);
    EXPECT_EQ(window.dpi(), after);
    const RECT button = rectOf(command1());
    EXPECT_EQ(button.left, scaled(layout::kCommand1.rect.x));
    EXPECT_EQ(button.right - button.left, scaled(layout::kCommand1.rect.width));
    const RECT box = rectOf(combo(2));
    EXPECT_EQ(box.left, scaled(layout::kPickerBoxes[2].rect.x));
    EXPECT_NEAR(box.bottom - box.top, scaled(layout::kPickerBoxes[2].rect.height), 1);
    // The frame is Windows' to size; the window is at least the layout at the new scale.
    RECT client{};
    GetClientRect(window.handle(), &client);
    EXPECT_GE(client.right + 1, scaled(layout::kClientWidth));
    typeInto(1, "100");
    EXPECT_EQ(window.pickerText(Picker::Combo2), "100");
}

TEST_F(Win32Window, LayoutColoursAtTheScaledPoints) {
    const layout::Rect& s1 = layout::kShapes[0].rect;
    const layout::Rect& s2 = layout::kShapes[1].rect;
    const layout::Rect& b = layout::kCommand1.rect;
    struct Point {
        const char* name;
        int x, y;
        layout::Rgb colour;
    };
    // Inside each element and clear of every text and edge on it.
    const Point points[] = {
        {"window background", layout::kClientWidth - 4, layout::kClientHeight - 4,
         layout::kBackground},
        {"banner", s2.x + 4, s2.y + s2.height / 2, layout::kShapes[1].fill},
        {"shadow beside the banner", (s2.x + s2.width + s1.x + s1.width) / 2,
         (s1.y + s2.y + s2.height) / 2, layout::kShapes[0].fill},
        {"shadow below the banner", (s1.x + s2.x + s2.width) / 2,
         (s2.y + s2.height + s1.y + s1.height) / 2, layout::kShapes[0].fill},
        {"button face", b.x + b.width / 8, b.y + b.height * 4 / 5, layout::kCommand1.background},
    };
    const Pixels shown = grab();
    for (const Point& p : points) {
        const layout::Rgb c = p.colour;
        EXPECT_EQ(shown.at(scaled(p.x), scaled(p.y)),
                  static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b))
            << p.name;
    }
}

// The strip is the picture averaged to its place, pixel for pixel: sharp at whole-number
// scales, its edges blended between them (resize_test shows what that looks like).
TEST_F(Win32Window, PictureStripIsThePictureAveragedToItsPlace) {
    const Pixels shown = grab();
    const RECT strip = rectOf(picture1());
    const int width = strip.right - strip.left;
    const int height = strip.bottom - strip.top;
    // The strip's yellow three pixels in and four down, in the middle of that pixel.
    const layout::Rgb y = layout::kBackground;
    const std::uint32_t yellow = static_cast<std::uint32_t>(y.r << 16 | y.g << 8 | y.b);
    EXPECT_EQ(shown.at(strip.left + 7 * width / (2 * layout::kPicture1.rect.width),
                       strip.top + 9 * height / (2 * layout::kPicture1.rect.height)),
              yellow);

    HBITMAP picture = static_cast<HBITMAP>(LoadImageW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(LUMORA_STRIP_BITMAP), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(picture, nullptr);
    BITMAP size{};
    GetObjectW(picture, sizeof size, &size);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, picture);
    const Pixels drawn = copyOf(memory, size.bmWidth, size.bmHeight);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(picture);
    const lumora::Pixels expected =
        resized(lumora::Pixels{drawn.width, drawn.height, drawn.rgb}, width, height);

    int differing = 0;
    for (int top = strip.top; top < strip.bottom; ++top) {
        for (int left = std::max(0L, strip.left); left < strip.right; ++left) {
            const size_t sx = static_cast<size_t>(left - strip.left);
            const size_t sy = static_cast<size_t>(top - strip.top);
            if (shown.at(left, top) != expected.rgb[sy * static_cast<size_t>(width) + sx]) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "of " << width << " x " << height;
}

// Each digit is drawn as one connected shape of ink, its smoothed edges included.
TEST_F(Win32Window, EachPickerShowsBothDigits) {
    const Pixels shown = grab();
    for (int i = 0; i < 3; ++i) {
        const RECT field = rectOf(edit(i));
        const int w = field.right - field.left;
        const int h = field.bottom - field.top;
        std::vector<int> ink(static_cast<size_t>(w * h), 0);  // 1 ink, 2 counted
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t v = shown.at(field.left + x, field.top + y);
                ink[static_cast<size_t>(y * w + x)] =
                    ((v >> 16 & 0xFF) + (v >> 8 & 0xFF) + (v & 0xFF)) < 3 * 200;
            }
        }
        int shapes = 0;
        bool touchesRightEdge = false;
        std::vector<int> widths, sizes;
        for (int start = 0; start < w * h; ++start) {
            if (ink[static_cast<size_t>(start)] != 1) {
                continue;
            }
            std::vector<int> todo{start};
            ink[static_cast<size_t>(start)] = 2;
            int size = 0;
            bool atEdge = false;
            int left = w, right = -1;
            while (!todo.empty()) {
                const int at = todo.back();
                todo.pop_back();
                ++size;
                const int x = at % w, y = at / w;
                atEdge = atEdge || x == w - 1;
                left = std::min(left, x);
                right = std::max(right, x);
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < w && ny < h &&
                            ink[static_cast<size_t>(ny * w + nx)] == 1) {
                            ink[static_cast<size_t>(ny * w + nx)] = 2;
                            todo.push_back(ny * w + nx);
                        }
                    }
                }
            }
            if (size >= 3) {
                ++shapes;
                touchesRightEdge = touchesRightEdge || atEdge;
                widths.push_back(right - left + 1);
                sizes.push_back(size);
            }
        }
        ASSERT_EQ(shapes, 2) << layout::kPickerBoxes[i].name;
        // Both are "0", drawn alike: a second one cut short by the field's edge is narrower
        // and has less ink.
        EXPECT_EQ(widths[0], widths[1]) << layout::kPickerBoxes[i].name << ": a digit is cut";
        EXPECT_NEAR(sizes[0], sizes[1], sizes[0] / 10) << layout::kPickerBoxes[i].name;

        // And by the numbers: the text fits in the field's own text area.
        RECT area{};
        SendMessageW(edit(i), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
        HDC dc = GetDC(edit(i));
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(edit(i), WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32W(dc, L"00", 2, &extent);
        SelectObject(dc, old);
        ReleaseDC(edit(i), dc);
        EXPECT_LE(extent.cx, area.right - area.left) << layout::kPickerBoxes[i].name;
        EXPECT_FALSE(touchesRightEdge) << layout::kPickerBoxes[i].name << ": a digit is cut off";
    }
}

struct Typed {
    const char* name;
    const char* text;
};
class TypedText : public Win32Window, public testing::WithParamInterface<Typed> {};

TEST_P(TypedText, ReadsBackUnchangedInEveryPicker) {
    for (int i = 0; i < 3; ++i) {
        typeInto(i, GetParam().text);
        EXPECT_EQ(window.pickerText(static_cast<Picker>(i)), GetParam().text)
            << layout::kPickerBoxes[i].name;
    }
    std::printf("dpi %u: typed %s, read back %s %s %s\n", window.dpi(), GetParam().text,
                window.pickerText(Picker::Combo1).c_str(),
                window.pickerText(Picker::Combo2).c_str(),
                window.pickerText(Picker::Combo3).c_str());
}

INSTANTIATE_TEST_SUITE_P(Texts, TypedText,
                         testing::Values(Typed{"LargestInTheList", "59"},
                                         Typed{"WiderThanTwoDigits", "100"}),
                         rows::Name());

TEST_F(Win32Window, CaptionsFitInsideTheButton) {
    HWND button = command1();
    const RECT r = rectOf(button);
    HDC dc = GetDC(button);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
    const int edge = 2 * GetSystemMetrics(SM_CXEDGE);
    for (const char* caption : {teks::kMulai, teks::kStop}) {
        const std::wstring text = widen(caption);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        EXPECT_GT(extent.cy, scaled(12)) << caption << ": the caption's font did not scale";
        EXPECT_LE(extent.cx, r.right - r.left - edge) << caption;
        EXPECT_LE(extent.cy, r.bottom - r.top - edge) << caption;
    }
    SelectObject(dc, old);
    ReleaseDC(button, dc);
}

TEST_F(Win32Window, EachPickerFollowsAStaticWithItsLabel) {
    // Screen readers name a combo box after the STATIC just before it.
    for (const layout::PickerBox& box : layout::kPickerBoxes) {
        const int i = static_cast<int>(&box - layout::kPickerBoxes);
        HWND before = GetWindow(combo(i), GW_HWNDPREV);
        ASSERT_NE(before, nullptr) << box.name;
        EXPECT_EQ(classOf(before), L"Static") << box.name;
        const layout::Label* label = &box.label;
        EXPECT_EQ(textOf(before), widen(label->text)) << box.name;
        // Where the label is drawn.
        const RECT r = rectOf(before);
        EXPECT_EQ(r.left, scaled(label->rect.x)) << box.name;
        EXPECT_EQ(r.top, scaled(label->rect.y)) << box.name;
    }
}

TEST_F(Win32Window, FocusStartsOnTheButtonAndTabFollowsTheLayout) {
    std::vector<std::string> visited;
    for (size_t step = 0; step <= std::size(layout::kFocusOrder); ++step) {
        visited.push_back(nameOf(GetFocus()));
        HWND focus = GetFocus();
        PostMessageW(focus, WM_KEYDOWN, VK_TAB, 1);
        PostMessageW(focus, WM_KEYUP, VK_TAB, 0xC0000001);
        pumpUntil(
            window, [&] { return GetFocus() != focus; }, 2000);
    }
    std::vector<std::string> expected;
    for (const layout::Control control : layout::kFocusOrder) {
        expected.push_back(layout::nameOf(control));
    }
    expected.push_back(layout::nameOf(layout::kFocusOrder[0]));  // and round again
    EXPECT_EQ(visited, expected);
}

TEST_F(Win32Window, ListsAreFilledOnceWhateverTheActivations) {
    for (int again = 0; again < 2; ++again) {
        SendMessageW(window.handle(), WM_ACTIVATE, WA_INACTIVE, 0);
        SendMessageW(window.handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    }
    const int counts[] = {24, 60, 60};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(SendMessageW(combo(i), CB_GETCOUNT, 0, 0), counts[i]);
        for (int item = 0; item < counts[i]; ++item) {
            wchar_t text[8] = {};
            SendMessageW(combo(i), CB_GETLBTEXT, static_cast<WPARAM>(item),
                         reinterpret_cast<LPARAM>(text));
            wchar_t expected[8];
            std::swprintf(expected, 8, L"%02d", item);
            EXPECT_STREQ(text, expected);
        }
    }
}

struct Refused {
    const char* name;
    Picker picker;
    const char* text;
};
class RefusedText : public Win32Window, public testing::WithParamInterface<Refused> {};

// Typed, then the button pressed without taking the focus (as a screen reader's "press"
// does): the focus stays in the picker with the caret after the text, so the selection is
// the window's own doing.
TEST_P(RefusedText, BeepsAndSelectsThatPickersText) {
    typeInto(static_cast<int>(GetParam().picker), GetParam().text);
    SendMessageW(command1(), BM_CLICK, 0, 0);
    pumpPending(window);
    EXPECT_EQ(window.beeps, 1);
    const int i = static_cast<int>(GetParam().picker);
    EXPECT_EQ(GetFocus(), edit(i));
    DWORD start = 1, end = 0;
    SendMessageW(combo(i), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, std::strlen(GetParam().text));
    EXPECT_EQ(window.caption(), teks::kMulai);
}

INSTANTIATE_TEST_SUITE_P(Texts, RefusedText,
                         testing::Values(Refused{"LettersInTheHours", Picker::Combo1, "ab"},
                                         Refused{"LettersInTheMinutes", Picker::Combo2, "abc"},
                                         Refused{"LetterOInTheSeconds", Picker::Combo3, "1O"}),
                         rows::Name());

TEST_F(Win32Window, EnterPressesTheFocusedButtonAndDoesNothingInAPicker) {
    typeInto(2, "30");
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
    pumpPending(window);
    EXPECT_EQ(window.caption(), teks::kMulai) << "Enter in a picker started the countdown";
    EXPECT_EQ(window.beeps, 0);

    SetFocus(command1());
    PostMessageW(command1(), WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(pumpUntil(
        window, [&] { return window.caption() == teks::kStop; }, 2000))
        << "Enter on the button did not press it";
    SendMessageW(command1(), BM_CLICK, 0, 0);
    EXPECT_EQ(window.caption(), teks::kMulai);
}

TEST(Wine, IsToldApartFromWindows) {
    EXPECT_TRUE(runsUnderWine());
}

// What a screen reader hears: it listens, out of the program's own context as screen
// readers do, for the events the system and the program announce. Events come in the order
// they were sent, so everything sent before a marker of the test's own has come with it.
struct Heard {
    DWORD event;
    HWND hwnd;
};
std::vector<Heard> heard;
constexpr DWORD kMarker = EVENT_AIA_START;
void CALLBACK noteEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG, LONG, DWORD, DWORD) {
    heard.push_back({event, hwnd});
}

class Listener {
  public:
    Listener()
        : hook_(SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &noteEvent, GetCurrentProcessId(), 0,
                                WINEVENT_OUTOFCONTEXT)) {
        heard.clear();
    }
    ~Listener() { UnhookWinEvent(hook_); }
    bool listening() const { return hook_ != nullptr; }

    // The events for hwnd sent since the last call (event 0: of every kind), once all of
    // them have come.
    int count(ShutdownWindowWin32& window, HWND hwnd, DWORD event = 0) {
        NotifyWinEvent(kMarker, window.handle(), OBJID_CLIENT, CHILDID_SELF);
        const auto marked = [] {
            return std::any_of(heard.begin(), heard.end(),
                               [](const Heard& h) { return h.event == kMarker; });
        };
        EXPECT_TRUE(pumpUntil(window, marked, 5000)) << "the marker never came";
        const auto n = std::count_if(heard.begin(), heard.end(), [&](const Heard& h) {
            return h.hwnd == hwnd && (event == 0 || h.event == event);
        });
        heard.clear();
        return static_cast<int>(n);
    }

  private:
    HWINEVENTHOOK hook_;
};

// Windows announces a push button's new text by itself, Wine does not: the program makes
// up for it there only, so that Windows' screen readers do not speak each caption twice.
TEST_F(Win32Window, EachCaptionChangeIsAnnouncedOnceForTheButton) {
    Listener listener;
    ASSERT_TRUE(listener.listening());
    typeInto(2, "30");
    listener.count(window, command1());
    for (const char* caption : {teks::kStop, teks::kMulai}) {
        SendMessageW(command1(), BM_CLICK, 0, 0);
        EXPECT_EQ(window.caption(), caption);
        EXPECT_EQ(listener.count(window, command1(), EVENT_OBJECT_NAMECHANGE), 1) << caption;
    }
}

// What a screen reader reads of the button when asked ("where am I"), as one in another
// process does: from a thread of its own, through COM, while the window's thread goes on
// with its messages.
struct ReadAloud {
    HRESULT found = E_FAIL;
    std::wstring name, description;
};
struct Reading {
    HWND button;
    ReadAloud read;
};
DWORD WINAPI readOnItsOwnThread(void* job) {
    auto* reading = static_cast<Reading*>(job);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IAccessible* object = nullptr;
    reading->read.found = AccessibleObjectFromWindow(
        reading->button, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&object));
    if (object != nullptr) {
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        for (auto [get, into] :
             {std::pair{&IAccessible::get_accName, &reading->read.name},
              std::pair{&IAccessible::get_accDescription, &reading->read.description}}) {
            BSTR text = nullptr;
            if ((object->*get)(self, &text) == S_OK && text != nullptr) {
                *into = text;
            }
            SysFreeString(text);
        }
        object->Release();
    }
    CoUninitialize();
    return 0;
}

ReadAloud readButton(ShutdownWindowWin32& window, HWND button) {
    Reading reading{button, {}};
    HANDLE thread = CreateThread(nullptr, 0, &readOnItsOwnThread, &reading, 0, nullptr);
    EXPECT_NE(thread, nullptr);
    EXPECT_TRUE(pumpUntil(
        window, [&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }, 10000))
        << "the reading never ended";
    CloseHandle(thread);
    return reading.read;
}

// Said only when asked for: a tick announces nothing for the button.
TEST_F(Win32Window, ButtonDescribesTheTimeLeftWhileCounting) {
    const ReadAloud idle = readButton(window, command1());
    ASSERT_EQ(idle.found, S_OK);
    EXPECT_EQ(idle.name, widen(teks::kMulai));
    EXPECT_EQ(idle.description, L"");

    typeInto(1, "02");
    typeInto(2, "05");
    const fakes::StayAwakeRoutines realClocks;
    fakes::StillClocks::install(5000, 5000);
    SendMessageW(command1(), BM_CLICK, 0, 0);
    const ReadAloud started = readButton(window, command1());
    EXPECT_EQ(started.name, widen(teks::kStop));
    EXPECT_EQ(started.description, widen(lumora::judulSisa("00", "02", "05").c_str()));

    Listener listener;
    ASSERT_TRUE(listener.listening());
    for (const char* seconds : {"04", "03"}) {
        const std::wstring left = widen(lumora::judulSisa("00", "02", seconds).c_str());
        fakes::StillClocks::awake(1000);
        SendMessageW(window.handle(), WM_TIMER, 1, 0);
        EXPECT_EQ(listener.count(window, command1()), 0) << "a tick was announced";
        EXPECT_EQ(readButton(window, command1()).description, left);
    }

    SendMessageW(command1(), BM_CLICK, 0, 0);
    const ReadAloud stopped = readButton(window, command1());
    EXPECT_EQ(stopped.name, widen(teks::kMulai));
    EXPECT_EQ(stopped.description, L"");
}

// The message box of a refused power-off, seen as it opens: who owns it, then closed.
HWND boxOwner = nullptr;
std::wstring boxTitle;
LRESULT CALLBACK watchBoxes(int code, WPARAM w, LPARAM l) {
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(w);
        if (classOf(box) == L"#32770") {
            boxOwner = GetWindow(box, GW_OWNER);
            boxTitle = textOf(box);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, w, l);
}

TEST_F(Win32Window, RefusedPowerOffShowsABoxOwnedByTheWindow) {
    HHOOK hook = SetWindowsHookExW(WH_CBT, &watchBoxes, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    boxOwner = nullptr;
    window.setPickerText(Picker::Combo3, "01");
    SendMessageW(command1(), BM_CLICK, 0, 0);
    const bool shown = pumpUntil(
        window, [&] { return boxOwner != nullptr; }, 5000);
    UnhookWindowsHookEx(hook);
    ASSERT_TRUE(shown) << "no message box";
    EXPECT_EQ(powerOffs, 1);
    EXPECT_EQ(boxOwner, window.handle());
    EXPECT_EQ(boxTitle, widen(teks::kGagalJudul));
}

// What the window tells Windows about sleeping and powering off, in order: each
// SetThreadExecutionState call by its flags' names, and "ExitWindowsEx" for the request.
std::vector<std::string> told;

EXECUTION_STATE WINAPI noteExecutionState(EXECUTION_STATE flags) {
    const std::pair<EXECUTION_STATE, const char*> names[] = {
        {ES_CONTINUOUS, "ES_CONTINUOUS"},
        {ES_SYSTEM_REQUIRED, "ES_SYSTEM_REQUIRED"},
        {ES_DISPLAY_REQUIRED, "ES_DISPLAY_REQUIRED"},
        {ES_AWAYMODE_REQUIRED, "ES_AWAYMODE_REQUIRED"},
        {ES_USER_PRESENT, "ES_USER_PRESENT"}};
    std::string named;
    for (const auto& [flag, name] : names) {
        if ((flags & flag) != 0) {
            named += (named.empty() ? "" : "|") + std::string(name);
        }
    }
    told.push_back(named);
    return ES_CONTINUOUS;
}

BOOL WINAPI noteExitWindowsEx(UINT, DWORD) {
    told.push_back("ExitWindowsEx");
    return TRUE;  // accepted: the session would now end, and no message box shows
}

const std::string kHeld = "ES_CONTINUOUS|ES_SYSTEM_REQUIRED";
const std::string kLetGo = "ES_CONTINUOUS";
constexpr WPARAM kTickTimer = 1;  // the window's one timer

// What the window shows: the button's caption, and each picker's text and whether it
// takes input.
struct Shown {
    std::string caption;
    std::vector<std::string> texts;
    std::vector<bool> enabled;
    bool operator==(const Shown& o) const {
        return caption == o.caption && texts == o.texts && enabled == o.enabled;
    }
};

void PrintTo(const Shown& s, std::ostream* os) {
    *os << '"' << s.caption << "\" [";
    for (size_t i = 0; i < s.texts.size(); ++i) {
        *os << (i ? ", " : "") << '"' << s.texts[i] << '"' << (s.enabled[i] ? "" : " disabled");
    }
    *os << ']';
}

// The window with the real power-off request and the real stay-awake hold, their calls to
// Windows recorded instead of made, and the clocks of the hold and the countdown standing
// still unless a test moves them.
class AwakeWindow : public Win32Window {
  protected:
    AwakeWindow() {
        told.clear();
        MatiKomputer::exitWindowsEx = &noteExitWindowsEx;
        StayAwake::setThreadExecutionState = &noteExecutionState;
        fakes::StillClocks::install(5000, 5000);
        powerOff = &MatiKomputer::requestPowerOff;
    }
    ~AwakeWindow() override {
        // A hold the window still keeps ends with it, after this and realHold's end, on the
        // real routine.
        MatiKomputer::exitWindowsEx = realExitWindowsEx;
    }

    void click() { SendMessageW(command1(), BM_CLICK, 0, 0); }
    // A tick as Windows delivers it, queued or overdue, without waiting for the timer.
    void tick() { SendMessageW(window.handle(), WM_TIMER, kTickTimer, 0); }
    // A tick that comes after `ms` awake.
    void tickAfter(DWORD ms) {
        fakes::StillClocks::awake(ms);
        tick();
    }
    LRESULT power(WPARAM event, LPARAM data = 0) {
        return SendMessageW(window.handle(), WM_POWERBROADCAST, event, data);
    }

    Shown shown() {
        Shown s{window.caption(), {}, {}};
        for (int i = 0; i < 3; ++i) {
            s.texts.push_back(window.pickerText(static_cast<Picker>(i)));
            s.enabled.push_back(IsWindowEnabled(combo(i)) != FALSE);
        }
        return s;
    }
    void setTime(const char* jam, const char* menit, const char* detik) {
        window.setPickerText(Picker::Combo1, jam);
        window.setPickerText(Picker::Combo2, menit);
        window.setPickerText(Picker::Combo3, detik);
    }

    const MatiKomputer::ExitWindowsExRoutine realExitWindowsEx = MatiKomputer::exitWindowsEx;
    const fakes::StayAwakeRoutines realHold;
};

TEST_F(AwakeWindow, HeldFromMulaiUntilStopAndNeverTheDisplay) {
    setTime("0", "0", "30");
    click();
    EXPECT_EQ(window.caption(), teks::kStop);
    EXPECT_EQ(told, std::vector<std::string>{kHeld});
    click();
    EXPECT_EQ(window.caption(), teks::kMulai);
    EXPECT_EQ(told, (std::vector<std::string>{kHeld, kLetGo}));
}

TEST_F(AwakeWindow, LetsGoBeforeThePowerOffAtZero) {
    setTime("0", "0", "01");
    click();
    fakes::StillClocks::awake(1000);  // the timer's own tick then ends it
    ASSERT_TRUE(pumpUntil(
        window, [] { return told.size() >= 3; }, 5000))
        << told.size();
    EXPECT_EQ(told, (std::vector<std::string>{kHeld, kLetGo, "ExitWindowsEx"}));
}

TEST_F(AwakeWindow, ClosedWhileCountingLetsGo) {
    setTime("0", "0", "30");
    click();
    SendMessageW(window.handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(window.handle(), nullptr);
    EXPECT_EQ(told, (std::vector<std::string>{kHeld, kLetGo}));
}

// As when the machine wakes: Windows sends the resume, and a tick that fell due during the
// sleep may still be queued behind it.
TEST_F(AwakeWindow, AResumeStopsTheCountdownWithTheTimeLeft) {
    setTime("0", "01", "05");
    click();
    tickAfter(1000);
    const Shown left = shown();
    EXPECT_EQ(left.texts, (std::vector<std::string>{"00", "01", "04"}));
    EXPECT_EQ(power(PBT_APMRESUMEAUTOMATIC), TRUE);
    EXPECT_EQ(shown(), (Shown{teks::kMulai, left.texts, {true, true, true}}));
    EXPECT_EQ(told, (std::vector<std::string>{kHeld, kLetGo}));

    for (int i = 0; i < 70; ++i) {  // past where zero would have been
        tickAfter(1000);
    }
    pumpPending(window);
    EXPECT_EQ(shown().texts, left.texts);
    EXPECT_EQ(told, (std::vector<std::string>{kHeld, kLetGo})) << "the power-off came";
    EXPECT_EQ(power(PBT_APMRESUMESUSPEND), TRUE);  // the user is there, too
    EXPECT_EQ(shown().caption, teks::kMulai);

    // One click goes on from what was left.
    click();
    EXPECT_EQ(shown(), (Shown{teks::kStop, left.texts, {false, false, false}}));
    tickAfter(1000);
    EXPECT_EQ(shown().texts, (std::vector<std::string>{"00", "01", "03"}));
    EXPECT_EQ(told, (std::vector<std::string>{kHeld, kLetGo, kHeld}));
}

struct PowerEvent {
    const char* name;
    WPARAM event;
};
class OtherPowerEvent : public AwakeWindow, public testing::WithParamInterface<PowerEvent> {};

TEST_P(OtherPowerEvent, ChangesNothing) {
    setTime("0", "0", "30");
    EXPECT_EQ(power(GetParam().event), TRUE) << "while idle";
    EXPECT_EQ(shown(), (Shown{teks::kMulai, {"0", "0", "30"}, {true, true, true}}));
    click();
    tickAfter(1000);
    POWERBROADCAST_SETTING setting{};  // for PBT_POWERSETTINGCHANGE, which points at one
    EXPECT_EQ(power(GetParam().event, reinterpret_cast<LPARAM>(&setting)), TRUE);
    EXPECT_EQ(shown(), (Shown{teks::kStop, {"0", "00", "29"}, {false, false, false}}));
    tickAfter(1000);
    EXPECT_EQ(shown().texts[2], "28") << "stopped counting";
    EXPECT_EQ(told, std::vector<std::string>{kHeld});
}

INSTANTIATE_TEST_SUITE_P(Events, OtherPowerEvent,
                         testing::Values(PowerEvent{"ResumeSuspendAlone", PBT_APMRESUMESUSPEND},
                                         PowerEvent{"Suspend", PBT_APMSUSPEND},
                                         PowerEvent{"PowerStatusChange", PBT_APMPOWERSTATUSCHANGE},
                                         PowerEvent{"PowerSettingChange", PBT_POWERSETTINGCHANGE}),
                         rows::Name());

TEST_F(AwakeWindow, ResumeWhileIdleChangesNothingAndAnswersTrue) {
    setTime("0", "0", "30");
    EXPECT_EQ(power(PBT_APMRESUMEAUTOMATIC), TRUE);
    EXPECT_EQ(shown(), (Shown{teks::kMulai, {"0", "0", "30"}, {true, true, true}}));
    EXPECT_TRUE(told.empty());
}

// The overdue tick before the word of the resume, with a second left: the hold's clocks
// show the sleep, and the tick stops the countdown instead of powering off.
TEST_F(AwakeWindow, ATickAfterASleepStopsBeforeTheResumeArrives) {
    setTime("0", "0", "02");
    click();
    fakes::StillClocks::awake(1000);
    tick();
    fakes::StillClocks::asleep(8 * 3600 * 1000);  // the night
    tick();
    EXPECT_EQ(shown(), (Shown{teks::kMulai, {"0", "00", "01"}, {true, true, true}}));
    EXPECT_EQ(told, (std::vector<std::string>{kHeld, kLetGo}));
    EXPECT_EQ(power(PBT_APMRESUMEAUTOMATIC), TRUE);
    tick();
    EXPECT_EQ(shown(), (Shown{teks::kMulai, {"0", "00", "01"}, {true, true, true}}));
    EXPECT_EQ(told, (std::vector<std::string>{kHeld, kLetGo}));
}

// A tick late by many seconds on a busy machine, or on a program that could not run, both
// clocks gone on alike, is no sleep: the countdown keeps to its deadline, and past it powers
// off at once, once. Before Windows 7 no clock tells a stall from a sleep, and a gap of
// more than a few seconds is taken for a sleep: the countdown stops, and never powers off.
struct LateTick {
    const char* name;
    bool unbiasedClock;  // Windows 7 and later
    const char* detik;
    DWORD lateMs;
    Shown after;
    bool poweredOff;
};
class LateTicks : public AwakeWindow, public testing::WithParamInterface<LateTick> {};

TEST_P(LateTicks, KeepToTheDeadlineWhereAClockTellsASleep) {
    const LateTick& c = GetParam();
    if (!c.unbiasedClock) {
        StayAwake::unbiasedInterruptTime = nullptr;
    }
    setTime("0", "0", c.detik);
    click();
    tickAfter(c.lateMs);
    EXPECT_EQ(shown(), c.after);
    const std::vector<std::string> ended{kHeld, kLetGo, "ExitWindowsEx"};
    const std::vector<std::string> stopped{kHeld, kLetGo};
    EXPECT_EQ(told, c.poweredOff                      ? ended
                    : c.after.caption == teks::kMulai ? stopped
                                                      : std::vector<std::string>{kHeld});
    tickAfter(60000);
    if (c.after.caption != teks::kStop || c.poweredOff) {
        EXPECT_EQ(shown(), c.after) << "something changed after the end";
        EXPECT_EQ(told, c.poweredOff ? ended : stopped) << "not just the one request";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LateTicks,
    testing::Values(LateTick{"PastZero",
                             true,
                             "02",
                             20000,
                             {teks::kStop, {"0", "00", "00"}, {false, false, false}},
                             true},
                    LateTick{"BeforeZero",
                             true,
                             "30",
                             5000,
                             {teks::kStop, {"0", "00", "25"}, {false, false, false}},
                             false},
                    LateTick{"BeforeWindows7AShortStall",
                             false,
                             "30",
                             3000,
                             {teks::kStop, {"0", "00", "27"}, {false, false, false}},
                             false},
                    LateTick{"BeforeWindows7ALongGapIsASleep",
                             false,
                             "02",
                             20000,
                             {teks::kMulai, {"0", "0", "02"}, {true, true, true}},
                             false}),
    rows::Name());

}  // namespace
}  // namespace lumora
