// The baselines for the benchmarks: a bare Qt 6 window of Lumora's size with nothing in
// it, or, given "--label", with one text label, which is what loading fonts costs.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(240, 176);
    if (QApplication::arguments().contains(QStringLiteral("--label"))) {
        new QLabel(QStringLiteral("Jam"), &window);
    }
    window.show();
    return app.exec();
}
