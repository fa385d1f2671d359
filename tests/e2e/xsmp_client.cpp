// A small program of a desktop session, for the end-to-end test with a real session manager.
// It writes down what the session asks of it, one line at a time; run as "cancel" it refuses
// to let the session end when asked to save, as a program with unsaved work would.
//
//   xsmp_client quit|cancel LOG
#include <QFile>
#include <QGuiApplication>
#include <QSessionManager>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 ||
        (args[1] != QLatin1String("quit") && args[1] != QLatin1String("cancel"))) {
        return 2;
    }
    const bool cancels = args[1] == QLatin1String("cancel");
    QFile log(args[2]);
    if (!log.open(QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered)) {
        return 2;
    }
    const auto note = [&log](const QString& line) {
        log.write((line + QLatin1Char('\n')).toUtf8());
    };

    note(QStringLiteral("pid %1").arg(QCoreApplication::applicationPid()));
    note(QStringLiteral("SESSION_MANAGER %1").arg(qEnvironmentVariable("SESSION_MANAGER")));
    // Empty when the program could not join the session.
    note(QStringLiteral("session %1").arg(app.sessionId()));

    QObject::connect(&app, &QGuiApplication::commitDataRequest, [&](QSessionManager& manager) {
        note(QStringLiteral("commitDataRequest"));
        // Cancelling is only heard while the program may talk to the user.
        if (cancels && manager.allowsInteraction()) {
            manager.cancel();
            note(QStringLiteral("cancelled"));
        }
    });
    const int code = QGuiApplication::exec();
    note(QStringLiteral("quit"));
    return code;
}
