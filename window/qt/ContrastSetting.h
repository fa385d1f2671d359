// Whether the desktop asks programs for more contrast, as its settings portal says on the
// session bus: the portal's own `contrast` where it has one, else GNOME's high-contrast
// switch, which the portals of GNOME desktops pass on. Asked without waiting for an answer,
// and followed while the program runs.
#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

namespace lumora {

class ContrastSetting : public QObject {
    Q_OBJECT

  public:
    explicit ContrastSetting(QObject* parent = nullptr);

    // Asks the portal and listens for its changes. Returns at once: the answers come in
    // later through the event loop, as changed(), and none comes where there is no
    // portal, or one that does not answer.
    void start();

    // What the desktop said so far; false until it has said it wants more contrast.
    bool high() const { return high_; }

  signals:
    void changed(bool high);

  private slots:
    // SettingChanged(namespace, key, value), taken as the whole message: Qt 6.4 connects
    // no slot that takes a QDBusVariant to a D-Bus signal.
    void settingChanged(const QDBusMessage& signal);

  private:
    void read(const QString& group, const QString& key);
    void take(const QString& group, const QString& key, const QVariant& value);

    std::optional<bool> portal_;  // the portal's contrast, where it has the key
    std::optional<bool> gnome_;   // GNOME's own switch, where the portal passes it on
    bool high_ = false;
};

}  // namespace lumora
