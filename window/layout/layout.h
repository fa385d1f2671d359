// Where every control of the main window sits, in its colours, fonts and texts: one
// description that both the Qt and the Win32 window lay out, so the two cannot drift.
// Places and sizes are device-independent pixels (96 per inch).
#pragma once

#include <cstddef>
#include <cstdint>

#include "texts.h"

namespace lumora::layout {

struct Rgb {
    std::uint8_t r, g, b;
};
struct Rect {
    int x, y, width, height;
};
struct Font {
    const char* face;
    double points;
    bool bold;
};

// The face asked for everywhere; where it is missing the nearest sans-serif one serves.
inline constexpr const char* kFace = "MS Sans Serif";

// The window's three fonts: a control names its font by one of these.
enum class FontRole { Dialog, Title, Caption };
inline constexpr Font kFonts[] = {
    {kFace, 8, false},    // Dialog: the window's own, the credit line, the labels, the pickers
    {kFace, 13.5, true},  // Title: on the banner
    {kFace, 18, true},    // Caption: the button's
};
constexpr const Font& fontOf(FontRole role) {
    return kFonts[static_cast<std::size_t>(role)];
}

inline constexpr int kClientWidth = 240;
inline constexpr int kClientHeight = 176;
inline constexpr Rgb kBackground{255, 255, 0};

// Drawn bottom to top in this order, under the labels: the shadow, then the banner.
struct Shape {
    const char* name;
    Rect rect;
    Rgb fill;
    Rgb border;
};
inline constexpr Shape kShapes[] = {
    {"Shape1", {16, 16, 217, 49}, {128, 128, 128}, {0, 0, 0}},  // shadow
    {"Shape2", {9, 5, 217, 49}, {255, 255, 255}, {0, 0, 0}},    // banner
};

struct Label {
    const char* name;
    Rect rect;
    const char* text;
    FontRole font;
    bool sizesToText;  // the width and height then only say where it starts
};
// The labels on the banner, which belong to no control.
inline constexpr Label kLabels[] = {
    {"Label4", {48, 8, 143, 24}, teks::kJudul, FontRole::Title, true},
    {"Label5", {64, 32, 115, 13}, teks::kDibuatOleh, FontRole::Dialog, true},
};

// Combo1 to Combo3, each with the label that names it for the keyboard and screen
// readers. Listed in the order of lumora::Picker, so that entry i is the box of picker i;
// a picker's text is in the dialog font.
struct PickerBox {
    const char* name;
    Rect rect;
    Label label;
};
inline constexpr PickerBox kPickerBoxes[] = {
    {"Combo1",
     {62, 88, 41, 21},
     {"Label1", {62, 72, 19, 13}, teks::kLabelPemilih[0], FontRole::Dialog, true}},
    {"Combo2",
     {102, 88, 41, 21},
     {"Label2", {104, 72, 33, 17}, teks::kLabelPemilih[1], FontRole::Dialog, false}},
    {"Combo3",
     {142, 88, 41, 21},
     {"Label3", {143, 72, 33, 17}, teks::kLabelPemilih[2], FontRole::Dialog, false}},
};

struct Button {
    const char* name;
    Rect rect;
    Rgb background;
    FontRole font;
    int focusInset;  // the dotted focus rectangle, this far inside the button's edge
};
inline constexpr Button kCommand1{
    "Command1", {43, 120, 153, 49}, {255, 128, 128}, FontRole::Caption, 5};

// Sticks out two pixels past the left edge on purpose; it sizes itself to its picture.
struct Picture {
    const char* name;
    Rect rect;
    const char* text;  // what a screen reader names it: the words its picture shows
};
inline constexpr Picture kPicture1{"Picture1", {-2, 71, 21, 105}, teks::kGratis};

// The controls that take the keyboard focus. The pickers' values are those of
// lumora::Picker, so that a picker's control converts to its picker and back.
enum class Control { Combo1 = 0, Combo2 = 1, Combo3 = 2, Command1, Picture1 };

constexpr const char* nameOf(Control control) {
    switch (control) {
        case Control::Command1:
            return kCommand1.name;
        case Control::Picture1:
            return kPicture1.name;
        default:
            return kPickerBoxes[static_cast<std::size_t>(control)].name;
    }
}

// Keyboard focus order; the focus starts on the first.
inline constexpr Control kFocusOrder[] = {Control::Command1, Control::Combo1, Control::Combo2,
                                          Control::Combo3, Control::Picture1};

}  // namespace lumora::layout
