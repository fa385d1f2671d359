"""What Lumora inside a real desktop session manager needs, whichever desktop's: Xvfb with
nothing of the machine's own, a private session bus and a private system bus with the mock
login manager, home, settings and runtime folders of the session's own, one program of the
session (xsmp_client, which quits or cancels when asked to save), and stand-ins for every
command that could switch a machine off first in its PATH, each of which only writes down
that it was called. Every message on the session bus is written down with its time (see
sessionbus's watch()), and the mock login manager writes down every call. A desktop's own
module starts its session manager."""

import os
import signal
import subprocess

import dbus

from .processes import alive, mount_propagation, root_is_mount_point, start, wait_until
from .session import LumoraSession
from .sessionbus import POWER_MANAGEMENT, PrivateSessionBus, assert_buses_own

# What a session manager or anything else might run to switch the machine off without logind.
STAND_INS = ("pkexec", "systemctl", "shutdown", "poweroff", "halt", "reboot", "loginctl")

STAND_IN = """#!/bin/sh
# Stands in for {name}: writes down the call and does nothing else.
echo "{name} $*" >> "{log}"
exit 1
"""

# Where gnome-session, xfce4-session and xfce4-power-manager look to tell that logind runs.
# Without it they would not ask the mock login manager: gnome-session 48 then ends no session,
# Xfce's go on to ConsoleKit or their own helpers.
LOGIND_SEATS = "/run/systemd/seats"


def beside_logind_seats(argv):
    """argv run where logind's seats folder is: as it is on a machine where logind runs;
    elsewhere (a root where none runs) in a mount namespace of its own, whose /run is an
    empty one with that folder in it. Either way the login manager it finds on the bus is
    the mock on the private system bus."""
    if os.path.isdir(LOGIND_SEATS):
        return argv
    script = 'mount -t tmpfs -o mode=755 lumora-run /run && mkdir -p %s && exec "$@"' % LOGIND_SEATS
    if not root_is_mount_point():
        # The mounts are shared as they were: the one mounted on must not be.
        script = "mount --make-private /run && " + script
    return ["unshare", "--mount"] + mount_propagation() + ["/bin/sh", "-c", script, "sh"] + argv


# What Lumora takes from the session's environment, besides the buses and the display.
SESSION_VARIABLES = ("HOME", "ICEAUTHORITY", "PATH", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                     "XDG_DATA_HOME", "XDG_CACHE_HOME")


class RealSession(LumoraSession):
    """client: "quit" or "cancel", what the session's one program does when asked to save.
    Every process, the session manager's own included, is ended on close.

    A desktop's class names its folder (NAME) and provides _start_manager(client_program,
    client), which starts the session manager as self.manager in a process group of its
    own, and has the session's program started; and _wait_joined(), which waits until
    Lumora has joined the session."""

    NAME = None

    def __init__(self, program, client_program, client):
        session_bus = PrivateSessionBus()
        super().__init__(session_bus=session_bus,
                         logind_log=os.path.join(session_bus.dir, "logind.log"))
        self.manager = None
        with self.closed_on_failure():
            # Inside the session bus's folder, which goes with it.
            self.dir = os.path.join(self.session_bus.dir, self.NAME)
            self.client_log = os.path.join(self.dir, "client.log")
            self.stand_in_log = os.path.join(self.dir, "stand-ins.log")
            self.session_env = self._session_env()
            assert_buses_own(self.session_env, self.bus, self.session_bus)
            self._write_stand_ins()
            self.session_bus.watch(os.path.join(self.dir, "session-bus.log"))
            self._start_manager(client_program, client)
            wait_until(lambda: self.client_notes().get("session"), 30,
                       "the session's program never joined it")
            extra = {name: self.session_env[name] for name in SESSION_VARIABLES}
            extra["SESSION_MANAGER"] = self.client_notes()["SESSION_MANAGER"]
            self.start(program, extra)
            self._wait_joined()

    def _session_env(self):
        home = os.path.join(self.dir, "home")
        folders = {"XDG_CONFIG_HOME": "config", "XDG_CONFIG_DIRS": "xdg", "XDG_DATA_HOME": "data",
                   "XDG_CACHE_HOME": "cache", "XDG_RUNTIME_DIR": "runtime"}
        env = {"HOME": home, "DISPLAY": self.desktop.display, "LANG": "C.UTF-8",
               "ICEAUTHORITY": os.path.join(home, ".ICEauthority"),
               "PATH": os.path.join(self.dir, "bin") + ":/usr/bin:/bin",
               "XDG_DATA_DIRS": "/usr/share", "QT_QPA_PLATFORM": "xcb"}
        for name, sub in folders.items():
            env[name] = os.path.join(self.dir, sub)
        for path in [home, os.path.join(self.dir, "bin")] + [env[n] for n in folders]:
            os.makedirs(path, exist_ok=True)
        os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
        # Both buses, and nothing else of the caller's environment.
        env.update(self.session_bus.env(self.bus.env({})))
        return env

    def _write_stand_ins(self):
        for name in STAND_INS:
            path = os.path.join(self.dir, "bin", name)
            with open(path, "w") as f:
                f.write(STAND_IN.format(name=name, log=self.stand_in_log))
            os.chmod(path, 0o755)

    def _start_session_manager(self, argv):
        """Starts the session manager where logind's seats folder is (beside_logind_seats),
        logging into the session's folder, and has it ended with everything it started on
        close."""
        with open(os.path.join(self.dir, os.path.basename(argv[0]) + ".log"), "w") as log:
            self.manager = start(self._stack, beside_logind_seats(argv), env=self.session_env,
                                 stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                 start_new_session=True)
        self.callback(self._end_session)

    def logind_calls(self):
        """The calls the mock login manager took, each as "Method args"."""
        return [call for _, call in self.timed_logind_calls()]

    def timed_logind_calls(self):
        """The same calls, each as (the time it came, as time.time() gives it, "Method args")."""
        return self.bus.timed_logind_calls()

    def power_management_call(self, method):
        """Calls method, without arguments, of the inhibitors' service of the session's power
        manager (POWER_MANAGEMENT), and gives its answer."""
        obj = self.session_bus.connection.get_object(POWER_MANAGEMENT.name, POWER_MANAGEMENT.path,
                                                     introspect=False)
        return dbus.Interface(obj, POWER_MANAGEMENT.interface).get_dbus_method(method)(timeout=5)

    def client_notes(self):
        """What the session's program wrote down: the first value of each kind of line."""
        notes = {}
        if os.path.exists(self.client_log):
            with open(self.client_log) as f:
                for line in f:
                    key, _, value = line.rstrip("\n").partition(" ")
                    notes.setdefault(key, value)
        return notes

    def client_running(self):
        return alive(self.client_notes().get("pid"))

    def stand_ins_called(self):
        if not os.path.exists(self.stand_in_log):
            return []
        with open(self.stand_in_log) as f:
            return f.read().splitlines()

    def _end_session(self):
        """Ends the session manager with everything it started, and what it leaves behind."""
        if self.client_running():
            os.kill(int(self.client_notes()["pid"]), signal.SIGKILL)
        try:
            os.killpg(self.manager.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.manager.wait()
        # ICE's socket, which a killed session manager leaves behind.
        ice = "/tmp/.ICE-unix/%d" % self.manager.pid
        if os.path.exists(ice):
            os.unlink(ice)
