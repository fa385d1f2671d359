// The desktop's contrast read from org.freedesktop.portal.Settings. Debian 12's portal
// (1.16) has no `contrast` key yet, but its GNOME and GTK back ends pass on every
// org.gnome.desktop setting, GNOME's high-contrast switch among them, and signal its
// changes: so both are asked of the one portal, and nothing is read from disk at start-up.
//
// On a connection of its own, driven by the window's event loop and never waited on: the
// handshake with the bus, the registration, the match for the portal's signal and both
// questions are queued at once, the socket is read and written as it is ready, and each
// answer is taken as it arrives. libdbus is
// what the power-off talks to the bus with; Qt's own D-Bus module would be one library more
// for the loader to search at every start.
#include "ContrastSetting.h"

#include <QSocketNotifier>
#include <cstddef>
#include <initializer_list>

namespace lumora {

namespace {

constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";
constexpr const char* kSignal = "SettingChanged";
constexpr const char* kMatch =
    "type='signal',interface='org.freedesktop.portal.Settings',member='SettingChanged',"
    "path='/org/freedesktop/portal/desktop'";

struct Setting {
    const char* group;
    const char* key;
};
// In the order of ContrastSetting::asked_: the portal's own, with 1 for "higher contrast",
// and GNOME's switch.
constexpr Setting kContrast{"org.freedesktop.appearance", "contrast"};
constexpr Setting kGnomeHighContrast{"org.gnome.desktop.a11y.interface", "high-contrast"};
constexpr Setting kAsked[] = {kContrast, kGnomeHighContrast};

bool is(const std::string& group, const std::string& key, const Setting& setting) {
    return group == setting.group && key == setting.key;
}

// A call with string arguments; null where libdbus could not make it.
bus::Message methodCall(const char* service, const char* path, const char* interface,
                        const char* method, std::initializer_list<const char*> arguments) {
    bus::Message call(dbus_message_new_method_call(service, path, interface, method));
    for (const char* argument : arguments) {
        if (call &&
            !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID)) {
            call.reset();
        }
    }
    return call;
}

// Queues the call; its serial, 0 when it could not be queued.
dbus_uint32_t send(DBusConnection* connection, const bus::Message& call) {
    dbus_uint32_t serial = 0;
    const bool sent = call && dbus_connection_send(connection, call.get(), &serial);
    return sent ? serial : 0;
}

// The number inside the value at it, however deep in variants: Read answers it inside one
// more than the signal carries it (the form ReadOne was later added to mend), so old
// portals and new read alike. A truth is 0 or 1; nothing for any other kind of value.
std::optional<unsigned> numberIn(DBusMessageIter* it) {
    while (dbus_message_iter_get_arg_type(it) == DBUS_TYPE_VARIANT) {
        DBusMessageIter inner;
        dbus_message_iter_recurse(it, &inner);
        *it = inner;
    }
    switch (dbus_message_iter_get_arg_type(it)) {
        case DBUS_TYPE_UINT32: {
            dbus_uint32_t value = 0;
            dbus_message_iter_get_basic(it, &value);
            return value;
        }
        case DBUS_TYPE_BOOLEAN: {
            dbus_bool_t value = FALSE;
            dbus_message_iter_get_basic(it, &value);
            return value != FALSE ? 1U : 0U;
        }
        default:
            return std::nullopt;
    }
}

std::string stringAt(DBusMessageIter* it) {
    if (dbus_message_iter_get_arg_type(it) != DBUS_TYPE_STRING) {
        return {};
    }
    const char* s = nullptr;
    dbus_message_iter_get_basic(it, &s);
    return s != nullptr ? s : "";
}

}  // namespace

ContrastSetting::ContrastSetting(QObject* parent) : QObject(parent) {}

ContrastSetting::~ContrastSetting() {
    if (connection_) {
        // Its watches go with it, before the connection's socket closes.
        dbus_connection_set_watch_functions(connection_.get(), nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
    }
}

void ContrastSetting::start() {
    const std::string address = bus::sessionBusAddress();
    if (address.empty()) {
        return;
    }
    DBusError error;
    dbus_error_init(&error);
    connection_.reset(dbus_connection_open_private(address.c_str(), &error));
    dbus_error_free(&error);
    if (!connection_) {
        return;
    }
    DBusConnection* c = connection_.get();
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    dbus_connection_add_filter(c, &ContrastSetting::received, this, nullptr);
    // The connection says which of its socket's directions it waits for (reading, and
    // writing while it has bytes to send); each one watched by the event loop.
    if (!dbus_connection_set_watch_functions(c, &ContrastSetting::addWatch,
                                             &ContrastSetting::removeWatch,
                                             &ContrastSetting::toggleWatch, this, nullptr)) {
        connection_.reset();
        return;
    }
    // The bus takes these in order once the handshake is done; only the answers to the two
    // questions are wanted.
    send(c, methodCall(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello", {}));
    send(c,
         methodCall(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "AddMatch", {kMatch}));
    for (size_t i = 0; i < asked_.size(); ++i) {
        asked_[i] = send(
            c, methodCall(kService, kPath, kInterface, "Read", {kAsked[i].group, kAsked[i].key}));
    }
}

dbus_bool_t ContrastSetting::addWatch(DBusWatch* watch, void* self) {
    const unsigned int flags = dbus_watch_get_flags(watch);
    const bool writing = (flags & DBUS_WATCH_WRITABLE) != 0;
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(dbus_watch_get_unix_fd(watch)),
                                         writing ? QSocketNotifier::Write : QSocketNotifier::Read,
                                         static_cast<ContrastSetting*>(self));
    notifier->setEnabled(dbus_watch_get_enabled(watch) != FALSE);
    connect(notifier, &QSocketNotifier::activated, notifier, [self, watch, writing] {
        dbus_watch_handle(watch, writing ? DBUS_WATCH_WRITABLE : DBUS_WATCH_READABLE);
        static_cast<ContrastSetting*>(self)->dispatch();
    });
    dbus_watch_set_data(watch, notifier, nullptr);
    return TRUE;
}

void ContrastSetting::removeWatch(DBusWatch* watch, void*) {
    // Perhaps in its own signal: deleted once that has returned.
    auto* notifier = static_cast<QSocketNotifier*>(dbus_watch_get_data(watch));
    if (notifier != nullptr) {
        notifier->setEnabled(false);
        notifier->deleteLater();
        dbus_watch_set_data(watch, nullptr, nullptr);
    }
}

void ContrastSetting::toggleWatch(DBusWatch* watch, void*) {
    auto* notifier = static_cast<QSocketNotifier*>(dbus_watch_get_data(watch));
    if (notifier != nullptr) {
        notifier->setEnabled(dbus_watch_get_enabled(watch) != FALSE);
    }
}

void ContrastSetting::dispatch() {
    while (dbus_connection_dispatch(connection_.get()) == DBUS_DISPATCH_DATA_REMAINS) {
    }
}

DBusHandlerResult ContrastSetting::received(DBusConnection*, DBusMessage* message, void* self) {
    auto* setting = static_cast<ContrastSetting*>(self);
    DBusMessageIter it;
    const bool hasArgs = dbus_message_iter_init(message, &it);
    const int type = dbus_message_get_type(message);
    if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN && hasArgs) {
        // A portal without the setting answers an error instead: the look stays.
        const dbus_uint32_t serial = dbus_message_get_reply_serial(message);
        for (size_t i = 0; i < setting->asked_.size(); ++i) {
            if (setting->asked_[i] != 0 && serial == setting->asked_[i]) {
                if (const auto value = numberIn(&it)) {
                    setting->take(kAsked[i].group, kAsked[i].key, *value);
                }
            }
        }
    } else if (type == DBUS_MESSAGE_TYPE_SIGNAL && hasArgs &&
               dbus_message_is_signal(message, kInterface, kSignal) &&
               dbus_message_has_path(message, kPath)) {
        const std::string group = stringAt(&it);
        const std::string key = dbus_message_iter_next(&it) ? stringAt(&it) : std::string();
        if (dbus_message_iter_next(&it)) {
            if (const auto value = numberIn(&it)) {
                setting->take(group, key, *value);
            }
        }
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

void ContrastSetting::take(const std::string& group, const std::string& key, unsigned value) {
    if (is(group, key, kContrast)) {
        // 1 is "higher contrast"; 0 and values still to come mean none.
        portal_ = value == 1;
    } else if (is(group, key, kGnomeHighContrast)) {
        gnome_ = value != 0;
    } else {
        return;
    }
    // Where the portal has its own key, it speaks for the desktop (GNOME's portals derive it
    // from the same switch).
    const bool high = portal_.value_or(gnome_.value_or(false));
    if (high != high_) {
        high_ = high;
        emit changed(high);
    }
}

}  // namespace lumora
