// Power-off on Linux. The desktop's session manager is asked first, when one runs: it asks
// every program to close, lets a program with unsaved work save or cancel, and then has the
// login manager switch the power off itself. Without one, PowerOff(false) goes to the login
// manager (systemd-logind or elogind) on the system bus, which ends the session's programs
// without asking them.
#include <dbus/dbus.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "MatiKomputer.h"
#include "bus_linux.h"
#include "session_calls.h"

namespace lumora::MatiKomputer {

namespace {

using bus::Clock;
using bus::Connection;
using bus::Message;
using bus::Pending;

// Well under the bus's own 25 s: the window waits on this call, and a login manager
// that has not answered by then is not going to power the machine off usefully.
constexpr auto kReplyTimeout = std::chrono::milliseconds(5000);

// How long a session manager the bus starts for the call has to start and answer: as long as
// the login manager has. The bus hands the call on only once the service runs, and drops it
// if the caller has gone by then, so a connection closed at the session's usual deadline
// could leave nobody asked. Plasma's shutdown service answers as soon as it runs (10 ms
// after the call, measured), before its session asks any program to close, so waiting for
// it keeps no question of the session's waiting.
constexpr auto kServiceStart = kReplyTimeout;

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

// Sends the power-off call and listens for a refusal until deadline. Silence then means the
// session manager is busy asking (GNOME's dialog), and the call counts as accepted once it
// has gone out.
Answer ask(DBusConnection* connection, const SessionCall& way, Clock::time_point deadline) {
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
    const auto answerBy =
        way.startService ? std::max(deadline, Clock::now() + kServiceStart) : deadline;
    Pending pending = bus::callWithin(connection, call.get(), answerBy);
    if (!pending) {
        return dbus_connection_get_is_connected(connection) ? Answer::Refused : Answer::NotThere;
    }
    if (!dbus_pending_call_get_completed(pending.get())) {
        // Still unsent at the deadline, on a bus that answered a moment ago: stuck. Sent, it
        // is with the session manager, or with the bus that starts it and then hands it on.
        return dbus_connection_has_messages_to_send(connection) ? Answer::Refused
                                                                : Answer::Accepted;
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
    const auto deadline = bus::sessionDeadline();
    Connection session = bus::connectSessionBus(deadline);
    // No session bus, or one that would not let this program join in time.
    if (!session) {
        return Answer::NotThere;
    }
    for (const SessionCall& way : kSessionCalls) {
        const std::optional<bool> running = bus::hasOwner(session.get(), way.sessionName, deadline);
        // A bus too stuck to answer may still carry a session: better no power-off than
        // one that closes its programs by force.
        if (!running) {
            return Answer::Refused;
        }
        if (!*running) {
            continue;
        }
        const Answer answer = ask(session.get(), way, deadline);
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
    // Connected here rather than at start-up: a countdown may run for hours, and a
    // program that never reaches zero never needs the bus. The handshake counts against
    // the same time as the answer, so a bus that lets the program in and then says nothing
    // holds the window no longer than a login manager that says nothing.
    const auto deadline = Clock::now() + kReplyTimeout;
    Connection system = bus::connectSystemBus(deadline);
    if (!system) {
        return false;
    }
    Message call(dbus_message_new_method_call("org.freedesktop.login1", "/org/freedesktop/login1",
                                              "org.freedesktop.login1.Manager", "PowerOff"));
    // Not interactive: at zero nobody may be there to type a password, and a prompt
    // would hold the answer back.
    dbus_bool_t interactive = FALSE;
    if (!call ||
        !dbus_message_append_args(call.get(), DBUS_TYPE_BOOLEAN, &interactive, DBUS_TYPE_INVALID)) {
        return false;
    }
    return bus::replyWithin(system.get(), call.get(), deadline) != nullptr;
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
