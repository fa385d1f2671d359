// Power-off on Linux: PowerOff(false) to the login manager (systemd-logind or elogind)
// on the system bus. Any error reply, a missing service or bus, or no answer in time
// is a refusal.
#include <dbus/dbus.h>

#include "MatiKomputer.h"

namespace lumora::MatiKomputer {

namespace {

// Well under the bus's own 25 s: the window waits on this call, and a login manager
// that has not answered by then is not going to power the machine off usefully.
constexpr int kReplyTimeoutMs = 5000;

}  // namespace

bool requestPowerOff() {
    DBusError error;
    dbus_error_init(&error);

    // Connected here rather than at start-up: a countdown may run for hours, and a
    // program that never reaches zero never needs the bus.
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    if (bus == nullptr) {
        dbus_error_free(&error);
        return false;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);

    bool accepted = false;
    DBusMessage* call =
        dbus_message_new_method_call("org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", "PowerOff");
    // Not interactive: at zero nobody may be there to type a password, and a prompt
    // would hold the answer back.
    dbus_bool_t interactive = FALSE;
    if (call != nullptr &&
        dbus_message_append_args(call, DBUS_TYPE_BOOLEAN, &interactive, DBUS_TYPE_INVALID)) {
        DBusMessage* reply =
            dbus_connection_send_with_reply_and_block(bus, call, kReplyTimeoutMs, &error);
        if (reply != nullptr) {
            accepted = dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
            dbus_message_unref(reply);
        }
        dbus_error_free(&error);
    }
    if (call != nullptr) {
        dbus_message_unref(call);
    }
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return accepted;
}

}  // namespace lumora::MatiKomputer
