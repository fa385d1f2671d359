// The stay-awake hold on Linux. The desktop whose session runs is read from the session bus,
// as for the power-off, and its own power manager is asked to hold off the idle sleep: a
// power manager runs as the user and reads the session's inhibitors, not the login
// manager's. Every one of them lets go when the holder's connection closes, so the
// connection stays open for as long as the hold. A sleep that comes anyway is told by the
// login manager's PrepareForSleep(false) once the machine is awake again, and by the
// clock that counts the time asleep, whichever the program hears of first. The countdown's
// clock is the monotonic one, which stands still in a sleep and runs on while the program
// is held up.
#include "StayAwake_linux.h"

#include <dbus/dbus.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>

#include "StayAwake.h"
#include "bus_linux.h"
#include "session_calls.h"

namespace lumora::StayAwake {

namespace {

using bus::Clock;
using bus::Connection;
using bus::Message;
using MatiKomputer::Inhibitor;

constexpr const char* kLoginManagerInterface = "org.freedesktop.login1.Manager";
// Only the login manager's own: none but it may own its name on the system bus.
constexpr const char* kSleepRule =
    "type='signal',sender='org.freedesktop.login1',path='/org/freedesktop/login1',"
    "interface='org.freedesktop.login1.Manager',member='PrepareForSleep'";

// A clock jump smaller than this is no sleep worth a stop: both clocks tick together while
// the machine is awake, and apart only while it is suspended.
constexpr std::chrono::milliseconds kSleepWorthStopping{1000};

std::chrono::nanoseconds sinceBoot(clockid_t clock) {
    timespec now{};
    clockGettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// How long the machine has been suspended since it started.
std::chrono::nanoseconds asleepSoFar() {
    return sinceBoot(CLOCK_BOOTTIME) - sinceBoot(CLOCK_MONOTONIC);
}

// The inhibitor of the first desktop whose session runs; null when none runs, or the bus
// did not say in time.
const Inhibitor* desktopInhibitor(DBusConnection* session, Clock::time_point deadline) {
    for (const auto& desktop : MatiKomputer::kSessionCalls) {
        const std::optional<bool> running = bus::hasOwner(session, desktop.sessionName, deadline);
        if (!running) {
            return nullptr;
        }
        if (*running) {
            return desktop.inhibitor;
        }
    }
    return nullptr;
}

Message inhibitCall(const Inhibitor& inhibitor, const char* appId, const char* reason,
                    unsigned long window) {
    Message call(dbus_message_new_method_call(inhibitor.name, inhibitor.path, inhibitor.interface,
                                              inhibitor.inhibit));
    if (!call) {
        return nullptr;
    }
    // A power manager that does not run now has nothing to hold off; none is started.
    dbus_message_set_auto_start(call.get(), FALSE);
    // X window ids fit 32 bits.
    const auto xid = static_cast<dbus_uint32_t>(window);
    const dbus_uint32_t flags = MatiKomputer::kInhibitSuspend;
    const bool appended =
        inhibitor.takesFlags
            ? dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &appId, DBUS_TYPE_UINT32, &xid,
                                       DBUS_TYPE_STRING, &reason, DBUS_TYPE_UINT32, &flags,
                                       DBUS_TYPE_INVALID)
            : dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &appId, DBUS_TYPE_STRING,
                                       &reason, DBUS_TYPE_INVALID);
    return appended ? std::move(call) : nullptr;
}

}  // namespace

ClockGettimeRoutine clockGettime = &clock_gettime;

struct Hold::State {
    Connection session;
    const Inhibitor* inhibitor = nullptr;  // while it holds the cookie
    dbus_uint32_t cookie = 0;
    Connection system;
    std::chrono::nanoseconds asleepAtStart{};
    bool slept = false;

    void inhibit(const char* appId, const char* reason, unsigned long window,
                 Clock::time_point deadline) {
        session = bus::connectSessionBus(deadline);
        const Inhibitor* asked = session ? desktopInhibitor(session.get(), deadline) : nullptr;
        Message call = asked ? inhibitCall(*asked, appId, reason, window) : nullptr;
        Message reply = call ? bus::replyWithin(session.get(), call.get(), deadline) : nullptr;
        DBusError error;
        dbus_error_init(&error);
        if (reply && dbus_message_get_args(reply.get(), &error, DBUS_TYPE_UINT32, &cookie,
                                           DBUS_TYPE_INVALID)) {
            inhibitor = asked;
        } else {
            session.reset();
        }
        dbus_error_free(&error);
    }

    void listen(Clock::time_point deadline) {
        system = bus::connectSystemBus(deadline);
        if (!system) {
            return;
        }
        Message call(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                  DBUS_INTERFACE_DBUS, "AddMatch"));
        const char* rule = kSleepRule;
        if (!call ||
            !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &rule, DBUS_TYPE_INVALID) ||
            !bus::replyWithin(system.get(), call.get(), deadline)) {
            system.reset();
        }
    }

    // What the system bus has brought so far, without waiting.
    void readSystemBus() {
        if (!system) {
            return;
        }
        dbus_connection_read_write(system.get(), 0);
        while (Message message{dbus_connection_pop_message(system.get())}) {
            dbus_bool_t starting = TRUE;
            if (dbus_message_is_signal(message.get(), kLoginManagerInterface, "PrepareForSleep") &&
                dbus_message_get_args(message.get(), nullptr, DBUS_TYPE_BOOLEAN, &starting,
                                      DBUS_TYPE_INVALID) &&
                !starting) {
                slept = true;
            }
        }
        // A bus that went away says nothing more, and its socket would stay readable.
        if (!dbus_connection_get_is_connected(system.get())) {
            system.reset();
        }
    }

    void release() {
        if (inhibitor == nullptr) {
            return;
        }
        Message call(dbus_message_new_method_call(inhibitor->name, inhibitor->path,
                                                  inhibitor->interface, inhibitor->release));
        if (call &&
            dbus_message_append_args(call.get(), DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID)) {
            dbus_message_set_no_reply(call.get(), TRUE);
            dbus_message_set_auto_start(call.get(), FALSE);
            if (dbus_connection_send(session.get(), call.get(), nullptr)) {
                bus::flushWithin(session.get(), bus::sessionDeadline());
            }
        }
        // Closing the connection lets go as well; the call says so on the way.
        inhibitor = nullptr;
    }
};

Hold::Hold(const char* appId, const char* reason, unsigned long window)
    : state_(std::make_unique<State>()) {
    state_->asleepAtStart = asleepSoFar();
    // One deadline for both buses: the click that starts the countdown waits on them.
    const auto deadline = bus::sessionDeadline();
    state_->inhibit(appId, reason, window, deadline);
    state_->listen(deadline);
    // What came in while waiting for the answers is read now: the descriptor will not
    // turn readable for it.
    state_->readSystemBus();
}

Hold::~Hold() {
    state_->release();
}

int Hold::wakeDescriptor() const {
    int fd = -1;
    if (state_->system && !dbus_connection_get_unix_fd(state_->system.get(), &fd)) {
        return -1;
    }
    return fd;
}

bool Hold::slept() {
    state_->readSystemBus();
    if (asleepSoFar() - state_->asleepAtStart >= kSleepWorthStopping) {
        state_->slept = true;
    }
    return state_->slept;
}

std::chrono::milliseconds AwakeClock::now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot(CLOCK_MONOTONIC));
}

// A timer file on the same monotonic clock, set to an absolute time: the kernel's wait on it
// ends at that time whatever became of the program's own wait meanwhile.
AwakeAlarm::AwakeAlarm() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

AwakeAlarm::~AwakeAlarm() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

int AwakeAlarm::descriptor() const {
    return fd_;
}

void AwakeAlarm::ringAt(std::chrono::milliseconds when) {
    if (fd_ < 0) {
        return;
    }
    // A time of zero would disarm it instead; the clock has run for longer than a
    // nanosecond since boot, so the earliest time there is means at once.
    const auto at = std::max(std::chrono::nanoseconds(when), std::chrono::nanoseconds(1));
    itimerspec due{};
    due.it_value.tv_sec =
        static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(at).count());
    due.it_value.tv_nsec = static_cast<long>((at % std::chrono::seconds(1)).count());
    timerfd_settime(fd_, TFD_TIMER_ABSTIME, &due, nullptr);
}

void AwakeAlarm::silence() {
    if (fd_ < 0) {
        return;
    }
    // Setting it again also forgets an expiry not read yet: the descriptor is no longer
    // readable.
    const itimerspec disarmed{};
    timerfd_settime(fd_, 0, &disarmed, nullptr);
}

}  // namespace lumora::StayAwake
