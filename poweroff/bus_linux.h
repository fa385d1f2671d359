// D-Bus on Linux as the power-off and the stay-awake hold use it: private connections, and
// calls that wait until a deadline at most, so that a bus that lets a program in and then
// says nothing never holds the window longer than that.
#pragma once

#include <dbus/dbus.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace lumora::bus {

struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

struct PendingUnref {
    void operator()(DBusPendingCall* pending) const;
};
using Pending = std::unique_ptr<DBusPendingCall, PendingUnref>;

struct ConnectionClose {
    void operator()(DBusConnection* connection) const;
};
using Connection = std::unique_ptr<DBusConnection, ConnectionClose>;

using Clock = std::chrono::steady_clock;

// The deadline the session's answers are waited for, from now: every step of one request,
// the bus's handshake included, fits in it.
Clock::time_point sessionDeadline();

// Sends call and waits for its answer until deadline, reading and writing the connection
// meanwhile; the pending call, completed when the answer came in time.
Pending callWithin(DBusConnection* connection, DBusMessage* call, Clock::time_point deadline);

// The reply to call when it came by deadline and was no error; null otherwise.
Message replyWithin(DBusConnection* connection, DBusMessage* call, Clock::time_point deadline);

// Sends what is queued on the connection, until deadline at most.
void flushWithin(DBusConnection* connection, Clock::time_point deadline);

// The address of the user's session bus, where libdbus would look for it; empty where there
// is none, for none is started.
std::string sessionBusAddress();

// A private connection to the user's session bus, registered by deadline; null where there
// is no session bus (none is started) or it did not let this program in in time.
Connection connectSessionBus(Clock::time_point deadline);

// The same for the system bus.
Connection connectSystemBus(Clock::time_point deadline);

// Whether name has an owner on the bus; nothing when the bus did not say by deadline.
std::optional<bool> hasOwner(DBusConnection* connection, const char* name,
                             Clock::time_point deadline);

}  // namespace lumora::bus
