// Whether the desktop asks programs for more contrast, as its settings portal says on the
// session bus: the portal's own `contrast` where it has one, else GNOME's high-contrast
// switch, which the portals of GNOME desktops pass on. Asked without waiting for an answer,
// and followed while the program runs.
#pragma once

#include <QObject>
#include <array>
#include <optional>
#include <string>

#include "bus_linux.h"

namespace lumora {

class ContrastSetting : public QObject {
    Q_OBJECT

  public:
    explicit ContrastSetting(QObject* parent = nullptr);
    ~ContrastSetting() override;

    // Connects to the session bus, asks the portal and listens for its changes. Returns at
    // once: the bus's handshake and the answers come in later through the event loop, as
    // changed(), and nothing comes where there is no bus or portal, or one that does not
    // answer.
    void start();

  signals:
    void changed(bool high);

  private:
    static DBusHandlerResult received(DBusConnection* connection, DBusMessage* message, void* self);
    // The connection's socket watched by the event loop, as libdbus asks.
    static dbus_bool_t addWatch(DBusWatch* watch, void* self);
    static void removeWatch(DBusWatch* watch, void* self);
    static void toggleWatch(DBusWatch* watch, void* self);
    // Hands each whole message that has come in to received().
    void dispatch();
    void take(const std::string& group, const std::string& key, unsigned value);

    bus::Connection connection_;
    // The serials of the two questions, in the order of the settings asked.
    std::array<dbus_uint32_t, 2> asked_{};
    std::optional<bool> portal_;  // the portal's contrast, where it has the key
    std::optional<bool> gnome_;   // GNOME's own switch, where the portal passes it on
    bool high_ = false;           // what changed() said last
};

}  // namespace lumora
