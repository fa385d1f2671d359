// D-Bus connections and calls with a deadline. Everything is waited for this way, never with
// the library's blocking calls: those first flush the connection without any limit, and a
// bus that lets the connection in but never finishes the handshake would hold the window
// for good.
#include "bus_linux.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace lumora::bus {

namespace {

// How long a session manager has to answer, from connecting to the session bus on. KDE,
// Xfce and MATE answer within a few milliseconds; GNOME refuses within 25 ms when a program
// cancels at once, and holds every other answer back while its own dialog is up. This
// program is one of the session's programs: while it waits it cannot answer the session's
// own query to end, for which gnome-session gives each program a second.
constexpr int kSessionAnswerMs = LUMORA_SESSION_ANSWER_MS;

// Where libdbus itself looks for the system bus.
std::string systemBusAddress() {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return address != nullptr && *address != '\0' ? address
                                                  : "unix:path=/var/run/dbus/system_bus_socket";
}

// The answer to a call the bus daemon itself answers, with an optional string argument;
// null when none came by deadline, or it was an error.
Message askBusDaemon(DBusConnection* connection, const char* method, const char* argument,
                     Clock::time_point deadline) {
    Message call(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                              DBUS_INTERFACE_DBUS, method));
    if (!call || (argument != nullptr && !dbus_message_append_args(call.get(), DBUS_TYPE_STRING,
                                                                   &argument, DBUS_TYPE_INVALID))) {
        return nullptr;
    }
    return replyWithin(connection, call.get(), deadline);
}

Connection connect(const std::string& address, Clock::time_point deadline) {
    if (address.empty()) {
        return nullptr;
    }
    DBusError error;
    dbus_error_init(&error);
    Connection connection(dbus_connection_open_private(address.c_str(), &error));
    dbus_error_free(&error);
    if (!connection) {
        return nullptr;
    }
    dbus_connection_set_exit_on_disconnect(connection.get(), FALSE);
    // Registered by hand: the library's own registration waits without a limit. The
    // handshake happens on the way, within the same deadline.
    if (!askBusDaemon(connection.get(), "Hello", nullptr, deadline)) {
        return nullptr;
    }
    return connection;
}

}  // namespace

// Except that none is started where there is none: a session bus started now would have no
// session manager on it anyway, nor a desktop's settings.
std::string sessionBusAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return address;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
        return {};
    }
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
        return {};
    }
    char* escaped = dbus_address_escape_value(socket.c_str());
    if (escaped == nullptr) {
        return {};
    }
    std::string result = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return result;
}

void PendingUnref::operator()(DBusPendingCall* pending) const {
    // Cancelled, a reply still to come is not kept for anybody.
    if (!dbus_pending_call_get_completed(pending)) {
        dbus_pending_call_cancel(pending);
    }
    dbus_pending_call_unref(pending);
}

void ConnectionClose::operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

Clock::time_point sessionDeadline() {
    return Clock::now() + std::chrono::milliseconds(kSessionAnswerMs);
}

Pending callWithin(DBusConnection* connection, DBusMessage* call, Clock::time_point deadline) {
    DBusPendingCall* sent = nullptr;
    if (!dbus_connection_send_with_reply(connection, call, &sent, DBUS_TIMEOUT_INFINITE) ||
        sent == nullptr) {
        return nullptr;
    }
    Pending pending(sent);
    while (!dbus_pending_call_get_completed(pending.get())) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !dbus_connection_read_write_dispatch(connection, static_cast<int>(left))) {
            break;
        }
    }
    return pending;
}

Message replyWithin(DBusConnection* connection, DBusMessage* call, Clock::time_point deadline) {
    Pending pending = callWithin(connection, call, deadline);
    if (!pending || !dbus_pending_call_get_completed(pending.get())) {
        return nullptr;
    }
    Message reply(dbus_pending_call_steal_reply(pending.get()));
    if (!reply || dbus_message_get_type(reply.get()) != DBUS_MESSAGE_TYPE_METHOD_RETURN) {
        return nullptr;
    }
    return reply;
}

void flushWithin(DBusConnection* connection, Clock::time_point deadline) {
    while (dbus_connection_has_messages_to_send(connection)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !dbus_connection_read_write(connection, static_cast<int>(left))) {
            return;
        }
    }
}

Connection connectSessionBus(Clock::time_point deadline) {
    return connect(sessionBusAddress(), deadline);
}

Connection connectSystemBus(Clock::time_point deadline) {
    return connect(systemBusAddress(), deadline);
}

std::optional<bool> hasOwner(DBusConnection* connection, const char* name,
                             Clock::time_point deadline) {
    Message reply = askBusDaemon(connection, "NameHasOwner", name, deadline);
    dbus_bool_t owned = FALSE;
    DBusError error;
    dbus_error_init(&error);
    const bool read = reply && dbus_message_get_args(reply.get(), &error, DBUS_TYPE_BOOLEAN, &owned,
                                                     DBUS_TYPE_INVALID);
    dbus_error_free(&error);
    if (!read) {
        return std::nullopt;
    }
    return owned != FALSE;
}

}  // namespace lumora::bus
