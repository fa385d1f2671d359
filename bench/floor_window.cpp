// The realistic floor for Lumora's start-up: a bare Qt 6 window of its size that shows
// the same texts in the same three faces as plain labels, with no pickers, button,
// pictures or timer. Whatever shows text pays for fontconfig and these faces.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "LayoutToQt.h"
#include "layout.h"

namespace {

void addText(QWidget* window, const char* text, lumora::layout::FontRole font,
             lumora::layout::Rect at) {
    auto* label = new QLabel(QString::fromUtf8(text), window);
    label->setFont(lumora::toQFont(lumora::layout::fontOf(font)));
    label->move(at.x, at.y);
    label->adjustSize();
}

}  // namespace

int main(int argc, char* argv[]) {
    namespace layout = lumora::layout;
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.setFixedSize(layout::kClientWidth, layout::kClientHeight);
    window.setFont(lumora::toQFont(layout::fontOf(layout::FontRole::Dialog)));
    for (const layout::Label& label : layout::kLabels) {
        addText(&window, label.text, label.font, label.rect);
    }
    for (const layout::PickerBox& box : layout::kPickerBoxes) {
        addText(&window, box.label.text, box.label.font, box.label.rect);
    }
    for (const layout::PickerBox& box : layout::kPickerBoxes) {
        addText(&window, lumora::teks::kNol, layout::FontRole::Dialog, box.rect);
    }
    addText(&window, lumora::teks::kMulai, layout::kCommand1.font, layout::kCommand1.rect);
    window.show();
    return app.exec();
}
