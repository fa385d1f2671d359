// Writes the main window's layout as JSON on standard output, so that the Python tests
// read the places, sizes and colours from the one description the windows are built from.
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "layout.h"

namespace {

using namespace lumora::layout;

void rect(const char* key, Rect r) {
    std::printf("\"%s\": [%d, %d, %d, %d]", key, r.x, r.y, r.width, r.height);
}

void rgb(const char* key, Rgb c) {
    std::printf("\"%s\": [%d, %d, %d]", key, c.r, c.g, c.b);
}

}  // namespace

int main() {
    std::printf("{\"client\": [%d, %d], ", kClientWidth, kClientHeight);
    rgb("background", kBackground);
    std::printf(", \"shapes\": {");
    const char* separator = "";
    for (const auto& [name, shape] : {std::pair{"Shape1", kShape1}, std::pair{"Shape2", kShape2}}) {
        std::printf("%s\"%s\": {", separator, name);
        rect("rect", shape.rect);
        std::printf(", ");
        rgb("fill", shape.fill);
        std::printf("}");
        separator = ", ";
    }
    std::printf("}, \"labels\": {");
    separator = "";
    for (const Label& label : kLabels) {
        std::printf("%s\"%s\": {", separator, label.name);
        rect("rect", label.rect);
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
    std::printf("}\n");
    return 0;
}
