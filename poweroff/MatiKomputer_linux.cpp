// Power-off on Linux. The desktop's session manager is asked first, when one runs: it asks
// every program to close, lets a program with unsaved work save or cancel, and then has the
// login manager switch the power off itself. Without one, PowerOff(false) goes to the login
// manager (systemd-logind or elogind) on the system bus, which ends the session's programs
// without asking them.
#include <dbus/dbus.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "MatiKomputer.h"
#include "session_calls.h"

namespace lumora::MatiKomputer {

namespace {

// Well under the bus's own 25 s: the window waits on this call, and a login manager
// that has not answered by then is not going to power the machine off usefully.
constexpr int kReplyTimeoutMs = 5000;

// How long a session manager has to refuse, from connecting to the session bus on: the
// bus's handshake, starting Plasma's shutdown service and the answer all fit in it. KDE, Xfce
// and MATE answer within a few milliseconds. GNOME answers "Operation was cancelled" within
// 25 ms when a program cancels at once, a refusal like any other, which the user sees; every
// other answer it holds back while its own "Power Off" dialog is up, for up to a minute.
// This program is one of the session's programs: while it waits it cannot answer the
// session's own query to end, for which gnome-session gives each program a second. A call
// that has gone out and drawn no error by then counts as accepted.
constexpr int kSessionAnswerMs = LUMORA_SESSION_ANSWER_MS;

struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

struct PendingUnref {
    void operator()(DBusPendingCall* pending) const {
        // Cancelled, a reply still to come is not kept for anybody.
        if (!dbus_pending_call_get_completed(pending)) {
            dbus_pending_call_cancel(pending);
        }
        dbus_pending_call_unref(pending);
    }
};
using Pending = std::unique_ptr<DBusPendingCall, PendingUnref>;

struct ConnectionClose {
    void operator()(DBusConnection* bus) const {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionClose>;

// What a session manager made of the request.
enum class Answer {
    Accepted,
    Refused,
    NotThere,  // no session bus, no such name or no such method: the next way is tried
};

// Errors that say the session manager is not there to ask, rather than that it said no.
bool meansNotThere(const char* errorName) {
    static constexpr const char* kNotThere[] = {
        DBUS_ERROR_SERVICE_UNKNOWN, DBUS_ERROR_NAME_HAS_NO_OWNER, DBUS_ERROR_UNKNOWN_METHOD,
        DBUS_ERROR_UNKNOWN_OBJECT,  DBUS_ERROR_UNKNOWN_INTERFACE,
    };
    for (const char* name : kNotThere) {
        if (std::strcmp(errorName, name) == 0) {
            return true;
        }
    }
    return false;
}

// The session bus where libdbus would look for it, except that none is started where there
// is none: a session bus started now would have no session manager on it anyway.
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

using Clock = std::chrono::steady_clock;

// Sends call and waits for its answer until deadline, reading and writing the connection
// meanwhile; the pending call, completed when the answer came in time. Everything on the
// session bus is waited for this way, never with the library's blocking calls: those first
// flush the connection without any limit, and a session bus that lets the connection in but
// never finishes the handshake would hold the window for good.
Pending callWithin(DBusConnection* bus, DBusMessage* call, Clock::time_point deadline) {
    DBusPendingCall* sent = nullptr;
    if (!dbus_connection_send_with_reply(bus, call, &sent, DBUS_TIMEOUT_INFINITE) ||
        sent == nullptr) {
        return nullptr;
    }
    Pending pending(sent);
    while (!dbus_pending_call_get_completed(pending.get())) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !dbus_connection_read_write_dispatch(bus, static_cast<int>(left))) {
            break;
        }
    }
    return pending;
}

// The answer to a call the bus daemon itself answers, with an optional string argument;
// null when none came by deadline, or it was an error.
Message askBusDaemon(DBusConnection* bus, const char* method, const char* argument,
                     Clock::time_point deadline) {
    Message call(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                              DBUS_INTERFACE_DBUS, method));
    if (!call || (argument != nullptr && !dbus_message_append_args(call.get(), DBUS_TYPE_STRING,
                                                                   &argument, DBUS_TYPE_INVALID))) {
        return nullptr;
    }
    Pending pending = callWithin(bus, call.get(), deadline);
    if (!pending || !dbus_pending_call_get_completed(pending.get())) {
        return nullptr;
    }
    Message reply(dbus_pending_call_steal_reply(pending.get()));
    if (!reply || dbus_message_get_type(reply.get()) != DBUS_MESSAGE_TYPE_METHOD_RETURN) {
        return nullptr;
    }
    return reply;
}

// A private connection of its own, made at the request like the login manager's: it is
// closed again before the request returns, so nothing of it outlives the request.
Connection connectSessionBus(Clock::time_point deadline) {
    const std::string address = sessionBusAddress();
    if (address.empty()) {
        return nullptr;
    }
    DBusError error;
    dbus_error_init(&error);
    Connection bus(dbus_connection_open_private(address.c_str(), &error));
    dbus_error_free(&error);
    if (!bus) {
        return nullptr;
    }
    dbus_connection_set_exit_on_disconnect(bus.get(), FALSE);
    // Registered by hand: the library's own registration waits without a limit. The
    // handshake happens on the way, within the same deadline.
    if (!askBusDaemon(bus.get(), "Hello", nullptr, deadline)) {
        return nullptr;
    }
    return bus;
}

// Whether name has an owner on the bus; nothing when the bus did not say by deadline.
std::optional<bool> hasOwner(DBusConnection* bus, const char* name, Clock::time_point deadline) {
    Message reply = askBusDaemon(bus, "NameHasOwner", name, deadline);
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

// Sends the power-off call and listens for a refusal until deadline. Silence then means the
// session manager is busy asking (GNOME's dialog), and the call counts as accepted once it
// has gone out.
Answer ask(DBusConnection* bus, const SessionCall& way, Clock::time_point deadline) {
    Message call(dbus_message_new_method_call(way.name, way.path, way.interface, way.method));
    // Out of memory: no power-off at all rather than one that forces the programs closed.
    if (!call) {
        return Answer::Refused;
    }
    // Only a service its own session has the bus start is started; any other session
    // manager that is not running now is not started for this.
    dbus_message_set_auto_start(call.get(), way.startService ? TRUE : FALSE);
    dbus_bool_t allowSave = TRUE;
    if (way.allowSave &&
        !dbus_message_append_args(call.get(), DBUS_TYPE_BOOLEAN, &allowSave, DBUS_TYPE_INVALID)) {
        return Answer::Refused;
    }
    Pending pending = callWithin(bus, call.get(), deadline);
    if (!pending) {
        return dbus_connection_get_is_connected(bus) ? Answer::Refused : Answer::NotThere;
    }
    if (!dbus_pending_call_get_completed(pending.get())) {
        // Still unsent at the deadline, on a bus that answered a moment ago: stuck. Sent, it
        // is with the session manager, or with the bus that starts it and then hands it on.
        return dbus_connection_has_messages_to_send(bus) ? Answer::Refused : Answer::Accepted;
    }
    Message reply(dbus_pending_call_steal_reply(pending.get()));
    if (!reply || dbus_message_get_type(reply.get()) != DBUS_MESSAGE_TYPE_ERROR) {
        return Answer::Accepted;
    }
    // An error without a sender is our own library's: the connection dropped after the call
    // had gone out, and nobody has said no.
    if (dbus_message_get_sender(reply.get()) == nullptr) {
        return Answer::Accepted;
    }
    return meansNotThere(dbus_message_get_error_name(reply.get())) ? Answer::NotThere
                                                                   : Answer::Refused;
}

Answer askSessionManager() {
    // One deadline for all of it, so that no number of steps adds up to more.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kSessionAnswerMs);
    Connection bus = connectSessionBus(deadline);
    // No session bus, or one that would not let this program join in time.
    if (!bus) {
        return Answer::NotThere;
    }
    for (const SessionCall& way : kSessionCalls) {
        const std::optional<bool> running = hasOwner(bus.get(), way.sessionName, deadline);
        // A bus too stuck to answer may still carry a session: better no power-off than
        // one that closes its programs by force.
        if (!running) {
            return Answer::Refused;
        }
        if (!*running) {
            continue;
        }
        const Answer answer = ask(bus.get(), way, deadline);
        if (answer != Answer::NotThere) {
            // The connection closes on return, also while GNOME still holds its answer
            // back: gnome-session goes on with its dialog whoever asked, and the bus drops
            // the late answer, addressed to a connection that is gone. Nothing of the call
            // is left to leak, block or call back into this program.
            return answer;
        }
    }
    return Answer::NotThere;
}

bool askLoginManager() {
    DBusError error;
    dbus_error_init(&error);
    // Connected here rather than at start-up: a countdown may run for hours, and a
    // program that never reaches zero never needs the bus.
    Connection bus(dbus_bus_get_private(DBUS_BUS_SYSTEM, &error));
    dbus_error_free(&error);
    if (!bus) {
        return false;
    }
    dbus_connection_set_exit_on_disconnect(bus.get(), FALSE);

    Message call(dbus_message_new_method_call("org.freedesktop.login1", "/org/freedesktop/login1",
                                              "org.freedesktop.login1.Manager", "PowerOff"));
    // Not interactive: at zero nobody may be there to type a password, and a prompt
    // would hold the answer back.
    dbus_bool_t interactive = FALSE;
    if (!call ||
        !dbus_message_append_args(call.get(), DBUS_TYPE_BOOLEAN, &interactive, DBUS_TYPE_INVALID)) {
        return false;
    }
    Message reply(
        dbus_connection_send_with_reply_and_block(bus.get(), call.get(), kReplyTimeoutMs, &error));
    dbus_error_free(&error);
    return reply && dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
}

}  // namespace

bool requestPowerOff() {
    switch (askSessionManager()) {
        case Answer::Accepted:
            return true;
        case Answer::Refused:
            // Never on to the login manager: that would force what the session refused.
            return false;
        case Answer::NotThere:
            break;
    }
    return askLoginManager();
}

}  // namespace lumora::MatiKomputer
