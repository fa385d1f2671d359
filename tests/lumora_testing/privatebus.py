"""A private system bus with a mock login manager, so that no test ever reaches the
machine's real one: CI runs as root, and a real login manager would obey. A power manager
under test also gets a mock of the power daemon there, whose lid a test opens and closes.

Every program a test starts gets `env()`, and `assert_own()` checks that environment
before anything is started with it.
"""

import json
import os
import shutil
import subprocess
import tempfile

import dbus

from .processes import Owner, running, start, wait_until

LOGIN1 = "org.freedesktop.login1"
LOGIN1_PATH = "/org/freedesktop/login1"
MANAGER = "org.freedesktop.login1.Manager"
MOCK = "org.freedesktop.DBus.Mock"
UPOWER = "org.freedesktop.UPower"
UPOWER_PATH = "/org/freedesktop/UPower"
PYTHON = "/usr/bin/python3"


def refuse(error_name):
    """What a mocked method does to refuse: it answers with the D-Bus error error_name."""
    return "raise dbus.exceptions.DBusException('refused by the test', name=%r)" % error_name


def inside_folder(path, folder):
    return os.path.realpath(path).startswith(os.path.realpath(folder) + "/")


CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>{kind}</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
{services}  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
"""


class PrivateBus(Owner):
    """A dbus-daemon of the test's own, listening in a folder of its own. KIND is the bus's
    type, SOCKET its socket's name in the folder, ADDRESS_VARIABLE where a program looks
    for the bus, and REAL_PLACES where the machine's own bus of that kind listens."""

    KIND = SOCKET = ADDRESS_VARIABLE = None
    REAL_PLACES = ()
    # Whether the bus starts services on demand, from the service files in its folder's
    # "services": never from the machine's own.
    STARTS_SERVICES = False

    def __init__(self):
        super().__init__()
        self._connection = None
        with self.closed_on_failure():
            self._start()

    def _start(self):
        self.dir = tempfile.mkdtemp(prefix="lumora-%s-" % self.KIND)
        self._stack.callback(shutil.rmtree, self.dir, ignore_errors=True)
        self.socket = os.path.join(self.dir, self.SOCKET)
        self.address = "unix:path=" + self.socket
        config = os.path.join(self.dir, "bus.conf")
        with open(config, "w") as f:
            f.write(CONFIG.format(kind=self.KIND, socket=self.socket,
                                  services=self._service_dir_line()))
        self.daemon = start(self._stack, ["dbus-daemon", "--config-file=" + config, "--nofork",
                                          "--nopidfile"], env=self._daemon_env(),
                            stdin=subprocess.DEVNULL)
        self._stack.callback(self._disconnect)

        def listening():
            running(self.daemon, "the private %s dbus-daemon" % self.KIND)
            return os.path.exists(self.socket)
        wait_until(listening, 10, "the private %s dbus-daemon did not start" % self.KIND)

    def _service_dir_line(self):
        if not self.STARTS_SERVICES:
            return ""
        self.services = os.path.join(self.dir, "services")
        os.mkdir(self.services)
        return "  <servicedir>%s</servicedir>\n" % self.services

    def _daemon_env(self):
        """The environment of the daemon, and of every service it starts."""
        return None

    def wait_owned(self, process, name, what):
        """Waits until name has an owner on this bus, failing at once should process, which
        is to own it, end first."""
        def owned():
            running(process, what)
            return self.connection.name_has_owner(name)
        wait_until(owned, 15, "%s did not start" % what)

    def assert_own(self, env):
        """Refuses to go on unless env points at this bus and nowhere else."""
        address = env.get(self.ADDRESS_VARIABLE, "")
        if address != self.address:
            raise AssertionError("%s bus address is not the test's own: %r"
                                 % (self.KIND, address))
        path = os.path.realpath(address[len("unix:path="):])
        if path.startswith(self.REAL_PLACES) or not inside_folder(path, self.dir):
            raise AssertionError("%s bus socket is not inside the test's folder: %r"
                                 % (self.KIND, path))

    @property
    def connection(self):
        if self._connection is None:
            self._connection = dbus.bus.BusConnection(self.address)
        return self._connection

    def _disconnect(self):
        if self._connection is not None:
            self._connection.close()
            self._connection = None


class PrivateSystemBus(PrivateBus):
    KIND = "system"
    SOCKET = "system_bus_socket"
    ADDRESS_VARIABLE = "DBUS_SYSTEM_BUS_ADDRESS"
    REAL_PLACES = ("/run/dbus/system_bus_socket", "/var/run/dbus/system_bus_socket")

    def __init__(self):
        self.mock = None
        self.upower = None
        self.logind_log = None
        super().__init__()

    def env(self, base=None):
        env = dict(os.environ if base is None else base)
        env["DBUS_SYSTEM_BUS_ADDRESS"] = self.address
        # No session bus either: nothing the program does should leave this sandbox.
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.dir, "no-session")
        env["LUMORA_TEST_BUS_DIR"] = self.dir
        return env

    def start_logind(self, log_path=None):
        """Starts the mock login manager; PowerOff is accepted until told otherwise.
        With log_path, the mock writes each call there with its time to the millisecond."""
        env = self.env()
        self.assert_own(env)
        self.logind_log = log_path
        self.mock = start(self._stack,
                          [PYTHON, "-m", "dbusmock", "--system", "--template", "logind"] +
                          (["-l", log_path] if log_path else []),
                          env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        self.wait_owned(self.mock, LOGIN1, "the mock login manager")

    def start_upower(self, parameters=None):
        """Starts the mock power daemon, with the properties in parameters (dbusmock's upower
        template: on mains power, a lid that is open, unless told otherwise)."""
        env = self.env()
        self.assert_own(env)
        self.upower = start(self._stack,
                            [PYTHON, "-m", "dbusmock", "--system", "--template", "upower"] +
                            (["-p", json.dumps(parameters)] if parameters else []),
                            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        self.wait_owned(self.upower, UPOWER, "the mock power daemon")

    def set_upower_property(self, name, value):
        """Sets a property of the mock power daemon, which signals the change as upowerd
        does (PropertiesChanged), so that power managers that watch it hear of it."""
        self.connection.get_object(UPOWER, UPOWER_PATH).Set(
            UPOWER, name, value, dbus_interface=dbus.PROPERTIES_IFACE)

    def _mock(self):
        return dbus.Interface(self.connection.get_object(LOGIN1, LOGIN1_PATH), MOCK)

    def refuse_power_off(self, error_name):
        """From now on PowerOff answers with the D-Bus error error_name."""
        self._mock().AddMethod(MANAGER, "PowerOff", "b", "", refuse(error_name))

    def announce_power_off(self):
        """From now on PowerOff first tells the programs that the machine goes down
        (PrepareForShutdown(true)), as logind does before it waits for those that asked to
        be told in time (a "delay" inhibitor): a session manager that holds one goes on
        with the end of its session only then. The machine itself stays on."""
        self._mock().AddMethod(MANAGER, "PowerOff", "b", "",
                               "self.EmitSignal(%r, 'PrepareForShutdown', 'b', [True])" % MANAGER)

    def hang_power_off(self, seconds=30):
        """From now on PowerOff does not answer for `seconds`."""
        self._mock().AddMethod(MANAGER, "PowerOff", "b", "", "time.sleep(%d)" % seconds)

    def prepare_for_sleep(self, starting):
        """The mock login manager says that the machine goes to sleep (starting) or has
        woken, as logind does around every suspend it carries out."""
        self._mock().EmitSignal(MANAGER, "PrepareForSleep", "b", [dbus.Boolean(starting)])

    def timed_logind_calls(self):
        """With a log (start_logind(log_path)), the calls the mock login manager took so
        far, each as (the time.time() it came, "Method args")."""
        if self.logind_log is None or not os.path.exists(self.logind_log):
            return []
        with open(self.logind_log) as f:
            lines = [line.split(" ", 1) for line in f.read().splitlines() if " " in line]
        return [(float(when), call) for when, call in lines]

    def power_off_calls(self):
        """The arguments of every PowerOff call the mock has seen."""
        calls = self._mock().GetMethodCalls("PowerOff", timeout=30)
        return [[bool(a) for a in args] for _, args in calls]
