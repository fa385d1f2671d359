// Where every control of the main window sits, in its colours, fonts and texts: one
// description that both the Qt and the Win32 window lay out, so the two cannot drift.
// Places and sizes are device-independent pixels (96 per inch).
#pragma once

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
inline constexpr Font kDialogFont{kFace, 8, false};

inline constexpr int kClientWidth = 240;
inline constexpr int kClientHeight = 176;
inline constexpr Rgb kBackground{255, 255, 0};
inline constexpr int kTimerIntervalMs = 1000;

// Drawn bottom to top in this order, under the labels.
struct Shape {
    Rect rect;
    Rgb fill;
    Rgb border;
};
inline constexpr Shape kShape1{{16, 16, 217, 49}, {128, 128, 128}, {0, 0, 0}};  // shadow
inline constexpr Shape kShape2{{9, 5, 217, 49}, {255, 255, 255}, {0, 0, 0}};    // banner

struct Label {
    const char* name;
    Rect rect;
    const char* text;
    Font font;
    bool sizesToText;  // the width and height then only say where it starts
};
inline constexpr const char* kCredit = "Dibuat oleh tim Lumora";
inline constexpr Label kLabels[] = {
    {"Label4", {48, 8, 143, 24}, teks::kJudul, {kFace, 13.5, true}, true},
    {"Label5", {64, 32, 115, 13}, kCredit, kDialogFont, true},
    {"Label1", {62, 72, 19, 13}, "Jam", kDialogFont, true},
    {"Label2", {104, 72, 33, 17}, "Menit", kDialogFont, false},
    {"Label3", {143, 72, 33, 17}, "Detik", kDialogFont, false},
};

// Combo1 to Combo3, and the label that names each for the keyboard and screen readers.
// Listed in the order of lumora::Picker, so that entry i is the box of picker i.
struct PickerBox {
    const char* name;
    Rect rect;
    const char* label;
};
inline constexpr PickerBox kPickerBoxes[] = {
    {"Combo1", {62, 88, 41, 21}, "Label1"},
    {"Combo2", {102, 88, 41, 21}, "Label2"},
    {"Combo3", {142, 88, 41, 21}, "Label3"},
};

struct Button {
    const char* name;
    Rect rect;
    Rgb background;
    Font font;
};
inline constexpr Button kCommand1{
    "Command1", {43, 120, 153, 49}, {255, 128, 128}, {kFace, 18, true}};

// Sticks out two pixels past the left edge on purpose; it sizes itself to its picture.
inline constexpr Rect kPicture1{-2, 71, 21, 105};
inline constexpr const char* kPictureText = "Freeware! No Cost!";

// Keyboard focus order; the focus starts on the first.
inline constexpr const char* kFocusOrder[] = {"Command1", "Combo1", "Combo2", "Combo3", "Picture1"};

}  // namespace lumora::layout
