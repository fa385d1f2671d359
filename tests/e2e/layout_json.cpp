// Writes the main window's layout as JSON, to the file named by its argument (standard
// output without one), so that the Python tests and the picture script read the places,
// sizes and colours from the one description the windows are built from, with the words
// the window shows and gives a screen reader.
#include <cstdio>

#include "layout.h"

namespace {

using namespace lumora::layout;

void rect(const char* key, Rect r) {
    std::printf("\"%s\": [%d, %d, %d, %d]", key, r.x, r.y, r.width, r.height);
}

// The texts are plain UTF-8; only a quote or a backslash needs escaping in JSON.
void text(const char* key, const char* value) {
    std::printf("\"%s\": \"", key);
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c == '"' || *c == '\\') {
            std::putchar('\\');
        }
        std::putchar(*c);
    }
    std::putchar('"');
}

void rgb(const char* key, Rgb c) {
    std::printf("\"%s\": [%d, %d, %d]", key, c.r, c.g, c.b);
}

// "key": {"name": {...}, ...} for named entries, body writing each entry's members.
template <class Entries, class Body>
void named(const char* key, const Entries& entries, Body body) {
    std::printf("\"%s\": {", key);
    const char* separator = "";
    for (const auto& entry : entries) {
        std::printf("%s\"%s\": {", separator, entry.name);
        body(entry);
        std::printf("}");
        separator = ", ";
    }
    std::printf("}");
}

void label(const Label& entry) {
    std::printf("\"%s\": {", entry.name);
    rect("rect", entry.rect);
    std::printf(", ");
    text("text", entry.text);
    std::printf(", \"sizesToText\": %s}", entry.sizesToText ? "true" : "false");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && std::freopen(argv[1], "w", stdout) == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("{\"client\": [%d, %d], ", kClientWidth, kClientHeight);
    rgb("background", kBackground);
    std::printf(", ");
    named("shapes", kShapes, [](const Shape& shape) {
        rect("rect", shape.rect);
        std::printf(", ");
        rgb("fill", shape.fill);
        std::printf(", ");
        rgb("border", shape.border);
    });
    // Every label by its name, the pickers' with the others.
    std::printf(", \"labels\": {");
    for (const Label& entry : kLabels) {
        label(entry);
        std::printf(", ");
    }
    const char* separator = "";
    for (const PickerBox& box : kPickerBoxes) {
        std::printf("%s", separator);
        label(box.label);
        separator = ", ";
    }
    std::printf("}, ");
    named("pickers", kPickerBoxes, [](const PickerBox& box) {
        rect("rect", box.rect);
        std::printf(", \"label\": \"%s\"", box.label.name);
    });
    std::printf(", \"%s\": {", kCommand1.name);
    rect("rect", kCommand1.rect);
    std::printf(", ");
    rgb("background", kCommand1.background);
    std::printf("}, ");
    rect(kPicture1.name, kPicture1.rect);
    std::printf(", ");
    text("pictureText", kPicture1.text);
    std::printf(", \"focusOrder\": [");
    separator = "";
    for (const Control control : kFocusOrder) {
        std::printf("%s\"%s\"", separator, nameOf(control));
        separator = ", ";
    }
    // The window's other words, by what they are for.
    namespace teks = lumora::teks;
    const char* const texts[][2] = {
        {"title", teks::kJudul},
        {"start", teks::kMulai},
        {"stop", teks::kStop},
        {"stayAwake", teks::kAlasanTerjaga},
        {"zero", teks::kNol},
        {"timeLeft", teks::kSisaWaktu},
        {"timeSeparator", teks::kPemisahWaktu},
        {"failureTitle", teks::kGagalJudul},
        {"failureMessage", teks::kGagalPesan},
    };
    std::printf("], \"texts\": {");
    separator = "";
    for (const auto& entry : texts) {
        std::printf("%s", separator);
        text(entry[0], entry[1]);
        separator = ", ";
    }
    std::printf("}}\n");
    return std::fclose(stdout) == 0 ? 0 : 1;
}
