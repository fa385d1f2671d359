// Writes the main window's layout as JSON, to the file named by its argument (standard
// output without one), so that the Python tests read the places, sizes and colours from
// the one description the windows are built from, with the words the window shows and
// gives a screen reader.
#include <cstdio>
#include <initializer_list>
#include <utility>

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

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && std::freopen(argv[1], "w", stdout) == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("{\"client\": [%d, %d], ", kClientWidth, kClientHeight);
    rgb("background", kBackground);
    std::printf(", \"shapes\": {");
    const char* separator = "";
    for (const auto& [name, shape] : {std::pair{"Shape1", kShape1}, std::pair{"Shape2", kShape2}}) {
        std::printf("%s\"%s\": {", separator, name);
        rect("rect", shape.rect);
        std::printf(", ");
        rgb("fill", shape.fill);
        std::printf(", ");
        rgb("border", shape.border);
        std::printf("}");
        separator = ", ";
    }
    std::printf("}, \"labels\": {");
    separator = "";
    for (const Label& label : kLabels) {
        std::printf("%s\"%s\": {", separator, label.name);
        rect("rect", label.rect);
        std::printf(", ");
        text("text", label.text);
        std::printf(", \"sizesToText\": %s}", label.sizesToText ? "true" : "false");
        separator = ", ";
    }
    std::printf("}, \"pickers\": {");
    separator = "";
    for (const PickerBox& box : kPickerBoxes) {
        std::printf("%s\"%s\": {", separator, box.name);
        rect("rect", box.rect);
        std::printf(", \"label\": \"%s\"}", box.label);
        separator = ", ";
    }
    std::printf("}, \"%s\": {", kCommand1.name);
    rect("rect", kCommand1.rect);
    std::printf(", ");
    rgb("background", kCommand1.background);
    std::printf("}, ");
    rect("Picture1", kPicture1);
    std::printf(", ");
    text("pictureText", kPictureText);
    std::printf(", \"focusOrder\": [");
    separator = "";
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
