// Lumora: switches the computer off after a delay.
#include <QApplication>
#include <QTimer>

#include <memory>

#include "ContrastSetting.h"
#include "MatiKomputer.h"
#include "SessionEnd.h"
#include "ShutdownWindow.h"
#include "StayAwake.h"
#include "texts.h"

int main(int argc, char* argv[]) {
    // Wayland tells no program that its window is minimized, nor lets it centre its window;
    // where the session also offers X11, run there so both work.
    if (qgetenv("XDG_SESSION_TYPE") == "wayland" && qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    // On X, the window's pixels go to the server over the connection, not through shared
    // memory: for the few pixels a tick changes, shared memory costs the server's word that
    // it has copied them, and with it two more wake-ups a tick than the tick itself.
    qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    // The name screen readers give the program, the same word as its title.
    QApplication::setApplicationName(QString::fromLatin1(lumora::teks::kJudul));
    QApplication::setApplicationVersion(QStringLiteral(LUMORA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(LUMORA_APP_ID));
    lumora::endWithTheSession();

    lumora::ShutdownWindow window(&lumora::MatiKomputer::requestPowerOff, [](unsigned long xid) {
        return std::make_unique<lumora::StayAwake::Hold>(LUMORA_APP_ID,
                                                         lumora::teks::kAlasanTerjaga, xid);
    });
    window.centreOnScreen();
    window.show();
    // Asked once the window is on its way: the answer, if any, comes while it shows.
    lumora::ContrastSetting contrast;
    QObject::connect(&contrast, &lumora::ContrastSetting::changed, &window,
                     &lumora::ShutdownWindow::setHighContrast);
    QTimer::singleShot(0, &contrast, &lumora::ContrastSetting::start);
    return app.exec();
}
