"""A private session bus with mock desktop session managers, so that no test reaches the
machine's own session: a real session manager would end it and then power the machine off.

The mocks are python3-dbusmock objects with the session managers' names, paths and
methods; each method's behaviour is a line of Python that the mock runs when called, and
what it answers, if anything, is given by its out-signature (answer() sets the value).
Every call is written to the mock's log as it arrives, with its time to the millisecond, so
the calls can be read while a mock still holds its answer back, and in which order calls to
two mocks came. A mock runs from the start, or, as Plasma's shutdown
service does, is started by the bus when its name is first asked for: the bus starts
services from a folder of its own only (add_service), and what it starts finds no system
bus unless its own start names the test's.

watch() writes down every message on the bus, for a test to read who asked whom for what.

start_accessibility_bus() adds the bus that screen readers and programs talk over,
started by its launcher as a desktop session does, on this bus instead of the machine's.

assert_buses_own() checks both buses of an environment before anything that could ask
for a power-off is started with it.
"""

import json
import os
import shlex
import signal
import subprocess
from collections import namedtuple

import dbus

from .privatebus import PYTHON, PrivateBus, inside_folder
from .processes import STOP_TIMEOUT, alive, running, start, stop, wait_for, wait_until

ACCESSIBILITY_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
A11Y_BUS = "org.a11y.Bus"

SessionManager = namedtuple("SessionManager", "name path interface")

# One way the program asks a desktop session, as its own table lists them (see
# session_calls()): the power-off's method on manager, and whom the stay-awake hold asks.
SessionCall = namedtuple("SessionCall",
                         "desktops session_name manager method allow_save start_service inhibitor")
# Who holds off the desktop's idle sleep: inhibit answers a cookie, release takes it back;
# takes_flags is GNOME's form (app id, X window, reason, flags) against (app, reason).
Inhibitor = namedtuple("Inhibitor", "manager inhibit release takes_flags")

# The desktops' session managers as they are on the session bus. Plasma's shutdown service
# has no owner until a logout starts it; ksmserver, Plasma's session manager, runs throughout.
KDE = SessionManager("org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown")
KSMSERVER = SessionManager("org.kde.ksmserver", "/KSMServer", "org.kde.KSMServerInterface")
XFCE = SessionManager("org.xfce.SessionManager", "/org/xfce/SessionManager",
                      "org.xfce.Session.Manager")
GNOME = SessionManager("org.gnome.SessionManager", "/org/gnome/SessionManager",
                       "org.gnome.SessionManager")
# Where the power managers of Plasma (PowerDevil) and Xfce (xfce4-power-manager) take
# inhibitors of their idle sleep, on a name each owns itself.
POWER_MANAGEMENT = SessionManager("org.freedesktop.PowerManagement",
                                  "/org/freedesktop/PowerManagement/Inhibit",
                                  "org.freedesktop.PowerManagement.Inhibit")

# What a mocked method does when called: ACCEPT, answer(value), answer_after(seconds, then),
# or privatebus.refuse(error_name), as the mock login manager refuses.
ACCEPT = ""


def answer(value):
    """Answers value, for a method given an out-signature."""
    return "ret = %r" % (value,)


def answer_after(seconds, then=ACCEPT):
    """Answers only after `seconds`, as GNOME does while its dialog is up."""
    return "time.sleep(%r)\n%s" % (seconds, then)


# A mock for the bus to start: dbusmock loads a template file before it answers any call.
MOCK_TEMPLATE = """# A mock session manager that the test's bus starts on demand.
BUS_NAME = {name!r}
MAIN_OBJ = {path!r}
MAIN_IFACE = {interface!r}
SYSTEM_BUS = False


def load(mock, parameters):
    for method, how in parameters["methods"].items():
        in_sig, code, out_sig = (list(how) + [""])[:3]
        mock.AddMethod(MAIN_IFACE, method, in_sig, out_sig, code)
"""

# What the bus runs for a service: it notes its process id, so that the test can end it,
# and starts the command in nothing but the environment the test checked.
SERVICE_START = """#!/bin/sh
echo $$ > {pid_file}
sleep {delay}
exec env -i {env} {command}
"""


class PrivateSessionBus(PrivateBus):
    KIND = "session"
    # Called "bus" so that the folder also serves as an XDG_RUNTIME_DIR.
    SOCKET = "bus"
    ADDRESS_VARIABLE = "DBUS_SESSION_BUS_ADDRESS"
    REAL_PLACES = ("/run/user/", "/var/run/user/")
    STARTS_SERVICES = True

    def _no_system_bus(self):
        """The address of a system bus where nothing listens."""
        return "unix:path=" + os.path.join(self.dir, "no-system")

    def _daemon_env(self):
        # A service started without the test's environment finds this bus, and a system
        # bus where nothing listens.
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address,
                   DBUS_SYSTEM_BUS_ADDRESS=self._no_system_bus())
        env.pop("SESSION_MANAGER", None)
        return env

    def env(self, base):
        """base (a system bus's env()) with this session bus in place of none."""
        env = dict(base)
        env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        env["LUMORA_TEST_SESSION_DIR"] = self.dir
        return env

    def watch(self, log):
        """Has every message on this bus written down from now on, with its time, into the
        file log (see messages()), by a monitor that ends with the bus."""
        self.bus_log = log
        with open(log, "w") as f:
            start(self._stack, ["dbus-monitor", "--address", self.address, "--profile"],
                  stdin=subprocess.DEVNULL, stdout=f, stderr=subprocess.DEVNULL)

    def messages(self):
        """Every message seen on the bus so far since watch(), as the monitor's fields: kind
        (mc, mr, err, sig), time, serial, sender, destination, and then the path, interface
        and member of a call, or the serial it answers."""
        with open(self.bus_log) as f:
            return [line.split("\t") for line in f.read().splitlines()
                    if line and not line.startswith("#")]

    def request(self, method):
        """What the connection that called `method` did on the bus: (the members it called,
        in order, the seconds from its first message to the answer to `method`, and that
        answer's kind, mr or err); None while nobody has called it."""
        messages = self.messages()
        calls = [m for m in messages if m[0] == "mc" and len(m) > 7 and m[7] == method]
        if not calls:
            return None
        _, _, serial, sender = calls[-1][:4]
        own = [m for m in messages if m[0] == "mc" and m[3] == sender]
        answers = [m for m in messages
                   if m[0] in ("mr", "err") and m[4] == sender and m[5] == serial]
        took = float(answers[0][1]) - float(own[0][1]) if answers else None
        return [m[7] for m in own], took, answers[0][0] if answers else None

    def start_mock(self, manager, methods, env):
        """A session manager owning manager.name, with methods on manager.path and
        manager.interface: {name: (in_sig, code)}, or (in_sig, code, out_sig) for one that
        answers a value. env is checked to be this bus's first."""
        self.assert_own(env)
        mock = MockSessionManager(self, manager)
        mock.start(env)
        for method, how in methods.items():
            in_sig, code, out_sig = _signatures(how)
            mock.control().AddMethod(manager.interface, method, in_sig, out_sig, code)
        return mock

    def install_mock(self, manager, methods, env, start_delay=0):
        """The same mock, as a service that this bus starts when manager.name is first
        asked for, start_delay seconds after it is asked; until then nothing owns the
        name."""
        mock = MockSessionManager(self, manager)
        template = os.path.join(self.dir, manager.name + ".template.py")
        with open(template, "w") as f:
            f.write(MOCK_TEMPLATE.format(**manager._asdict()))
        mock.service = self.add_service(
            manager.name, [PYTHON, "-m", "dbusmock", "--session", "-t", template, "-l", mock.log,
                           "-p", json.dumps({"methods": methods})], env, start_delay=start_delay)
        return mock

    def add_service(self, name, command, env, system_bus=None, start_delay=0):
        """Installs a service file for name in this bus's service folder, which starts
        command with env and nothing else, start_delay seconds after the bus runs it. env is checked to be on this bus and on
        system_bus; without one, the service gets a system bus where nothing listens.
        Gives the service, which is ended with the bus."""
        if system_bus is None:
            self.assert_own(env)
            env = dict(env, DBUS_SYSTEM_BUS_ADDRESS=self._no_system_bus())
        else:
            assert_buses_own(env, system_bus, self)
        service = StartedService(self, name)
        start_file = os.path.join(self.dir, name + ".start")
        with open(start_file, "w") as f:
            f.write(SERVICE_START.format(
                pid_file=shlex.quote(service.pid_file), delay=float(start_delay),
                env=" ".join(shlex.quote("%s=%s" % item) for item in sorted(env.items())),
                command=" ".join(shlex.quote(a) for a in command)))
        os.chmod(start_file, 0o755)
        with open(os.path.join(self.services, name + ".service"), "w") as f:
            f.write("[D-BUS Service]\nName=%s\nExec=%s\n" % (name, start_file))
        self._stack.callback(service.end)
        self.connection.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus").ReloadConfig(
            dbus_interface="org.freedesktop.DBus")
        return service

    def start_accessibility_bus(self, env):
        """Starts the accessibility bus launcher on this bus (env is checked to be this bus's
        first) and gives the accessibility bus's address once it listens. The launcher ends
        with this bus, and its own bus with it."""
        self.assert_own(env)
        # The launcher reads whether accessibility is on from GSettings: from memory, so
        # that it neither reads nor writes the settings of whoever runs the tests.
        env = dict(env, GSETTINGS_BACKEND="memory")
        launcher = start(self._stack, [ACCESSIBILITY_LAUNCHER, "--launch-immediately"], env=env,
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)

        def address():
            running(launcher, "the accessibility bus launcher")
            if not self.connection.name_has_owner(A11Y_BUS):
                return None
            bus = self.connection.get_object(A11Y_BUS, "/org/a11y/bus")
            return str(bus.GetAddress(dbus_interface=A11Y_BUS)) or None
        found = wait_until(address, 15, "the accessibility bus did not start")
        self._stack.callback(_stop_accessibility_bus, launcher, found)
        return found


def _signatures(how):
    """(in_sig, code, out_sig) of a method given as (in_sig, code) or with its out_sig."""
    in_sig, code, out_sig = (tuple(how) + ("",))[:3]
    return in_sig, code, out_sig


def _stop_accessibility_bus(launcher, address):
    """Ends the launcher and waits until its bus no longer listens: the launcher ends the
    bus it started, so nothing of it outlives the test."""
    stop(launcher)

    def closed():
        try:
            dbus.bus.BusConnection(address).close()
        except dbus.exceptions.DBusException:
            return True
        return False
    wait_until(closed, STOP_TIMEOUT, "the accessibility bus outlived its launcher")


class StartedService:
    """A service the bus starts on demand: whether it was started, and its end."""

    def __init__(self, bus, name):
        self.name = name
        self.pid_file = os.path.join(bus.dir, name + ".pid")

    def pid(self):
        """The process id the bus started it with; None while it has not been started."""
        try:
            with open(self.pid_file) as f:
                return int(f.read())
        except (OSError, ValueError):
            return None

    def started(self):
        return self.pid() is not None

    def running(self):
        return alive(self.pid())

    def end(self):
        """Ends it as processes.stop does, though it is the bus's child and not the test's."""
        for sig in (signal.SIGTERM, signal.SIGKILL):
            if not self.running():
                return
            os.kill(self.pid(), sig)
            try:
                wait_for(self.running, lambda running: not running, STOP_TIMEOUT,
                         "%s outlived its end" % self.name)
            except AssertionError:
                if sig == signal.SIGKILL:
                    raise


class MockSessionManager:
    def __init__(self, bus, manager):
        self.bus, self.manager = bus, manager
        self.log = os.path.join(bus.dir, manager.name + ".log")
        self.service = None

    def start(self, env):
        # Belongs to the bus: ended before it, whichever way the test goes.
        process = start(self.bus._stack, [PYTHON, "-m", "dbusmock", "--session", "-l", self.log,
                                          self.manager.name, self.manager.path,
                                          self.manager.interface],
                        env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        self.bus.wait_owned(process, self.manager.name, "the mock %s" % self.manager.name)

    def started_by_the_bus(self):
        return self.service is not None and self.service.started()

    def control(self):
        return dbus.Interface(self.bus.connection.get_object(self.manager.name, self.manager.path),
                              "org.freedesktop.DBus.Mock")

    def _timed_log_lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            lines = [line.rstrip("\n").split(" ", 1) for line in f if " " in line]
        return [(float(when), what) for when, what in lines]

    def _log_lines(self):
        return [what for _, what in self._timed_log_lines()]

    def timed_calls(self):
        """Each call the mock has taken, as (the time.time() it came, "Method arg...")."""
        return [(when, what) for when, what in self._timed_log_lines()
                if " raised: " not in what]

    def calls(self):
        """Each call the mock has taken, as "Method arg..." in the order they came. Strings
        are in double quotes, numbers and booleans as Python prints them."""
        return [what for _, what in self.timed_calls()]

    def errors_answered(self):
        """The calls the mock has answered with an error so far."""
        return [line.split(" ", 1)[0] for line in self._log_lines() if " raised: " in line]


def session_calls(program):
    """The program's table of desktop sessions, in the order it looks for them, as program
    (tests/poweroff/session_calls_list.cpp, named by LUMORA_SESSION_CALLS) prints it."""
    out = subprocess.run([program], capture_output=True, text=True, check=True, timeout=30)
    calls = []
    for line in out.stdout.splitlines():
        (desktops, session_name, name, path, interface, method, allow_save, start_service,
         held_name, held_path, held_interface, inhibit, release, takes_flags) = line.split("\t")
        calls.append(SessionCall(
            desktops, session_name, SessionManager(name, path, interface), method,
            allow_save == "1", start_service == "1",
            Inhibitor(SessionManager(held_name, held_path, held_interface), inhibit, release,
                      takes_flags == "1")))
    return calls


def assert_buses_own(env, system_bus, session_bus=None):
    """Refuses to go on unless both buses in env are the test's own: system_bus's, and
    session_bus's or, without one, none at all (an address where nothing listens inside
    system_bus's folder, or no address and no user bus outside the test's folders)."""
    system_bus.assert_own(env)
    if session_bus is not None and "DBUS_SESSION_BUS_ADDRESS" in env:
        session_bus.assert_own(env)
        return
    folders = [system_bus.dir] + ([session_bus.dir] if session_bus is not None else [])
    address = env.get("DBUS_SESSION_BUS_ADDRESS")
    if address is None:
        # The request then looks for XDG_RUNTIME_DIR/bus.
        runtime = env.get("XDG_RUNTIME_DIR")
        if runtime and not any(inside_folder(os.path.join(runtime, "bus"), f) for f in folders):
            raise AssertionError("the runtime folder is not the test's own: %r" % runtime)
        return
    path = address[len("unix:path="):] if address.startswith("unix:path=") else ""
    if not path or not inside_folder(path, system_bus.dir) or os.path.exists(path):
        raise AssertionError("the session bus is not the test's own empty one: %r" % address)
