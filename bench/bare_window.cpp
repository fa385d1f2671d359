// The baseline for the benchmarks: a bare Qt 6 window of Lumora's size, nothing in it.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(240, 176);
    window.show();
    return app.exec();
}
