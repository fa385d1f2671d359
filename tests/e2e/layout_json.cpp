// Writes the main window's layout as JSON, to the file named by its argument (standard
// output without one), so that the Python tests read the places, sizes and colours from
// the one description the windows are built from, with the words the window shows and
// gives a screen reader.
#include <cstdio>
#include <initializer_list>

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

struct NamedShape {
    const char* name;
    Shape shape;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && std::freopen(argv[1], "w", stdout) == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("{\"client\": [%d, %d], ", kClientWidth, kClientHeight);
    rgb("background", kBackground);
    std::printf(", ");
    named("shapes", std::initializer_list<NamedShape>{{"Shape1", kShape1}, {"Shape2", kShape2}},
          [](const NamedShape& entry) {
              rect("rect", entry.shape.rect);
              std::printf(", ");
              rgb("fill", entry.shape.fill);
              std::printf(", ");
              rgb("border", entry.shape.border);
          });
    std::printf(", ");
    named("labels", kLabels, [](const Label& label) {
        rect("rect", label.rect);
        std::printf(", ");
        text("text", label.text);
        std::printf(", \"sizesToText\": %s", label.sizesToText ? "true" : "false");
    });
    std::printf(", ");
    named("pickers", kPickerBoxes, [](const PickerBox& box) {
        rect("rect", box.rect);
        std::printf(", \"label\": \"%s\"", box.label);
    });
    std::printf(", \"%s\": {", kCommand1.name);
    rect("rect", kCommand1.rect);
    std::printf(", ");
    rgb("background", kCommand1.background);
    std::printf("}, ");
    rect("Picture1", kPicture1);
    std::printf(", ");
    text("pictureText", kPictureText);
    std::printf(", \"focusOrder\": [");
    const char* separator = "";
    for (const char* name : kFocusOrder) {
        std::printf("%s\"%s\"", separator, name);
        separator = ", ";
    }
    std::printf("], \"texts\": {");
    text("title", lumora::teks::kJudul);
    std::printf(", ");
    text("start", lumora::teks::kMulai);
    std::printf(", ");
    text("stop", lumora::teks::kStop);
    std::printf("}}\n");
    return std::fclose(stdout) == 0 ? 0 : 1;
}
