"""Lumora inside a real Plasma session: Debian's ksmserver (--no-lockscreen) with Plasma's
own window manager, KWin (kwin_x11), and Plasma's shutdown service (plasma-shutdown),
which the session bus starts when asked for it, from a copy of Plasma's own service file in
the bus's service folder. Its splash screen is off (ksplashrc), so that nothing takes the
keyboard. When asked, Plasma's power manager, PowerDevil, joins it, started as its autostart
entry says, with the mock power daemon on the private system bus (see realsession for the
rest)."""

import configparser
import glob
import os
import re
import shlex
import subprocess

import dbus

from .processes import running, start, wait_until
from .realsession import RealSession
from .sessionbus import KDE, KSMSERVER, POWER_MANAGEMENT, SessionManager, assert_buses_own

SHUTDOWN_SERVICE = "/usr/share/dbus-1/services/%s.service" % KDE.name
POWERDEVIL_AUTOSTART = "/etc/xdg/autostart/powerdevil.desktop"
# Where PowerDevil lists the inhibitions it holds, with the names and reasons they came with.
POLICY_AGENT = SessionManager("org.kde.Solid.PowerManagement.PolicyAgent",
                              "/org/kde/Solid/PowerManagement/PolicyAgent",
                              "org.kde.Solid.PowerManagement.PolicyAgent")
KWIN = "org.kde.KWin"


class PlasmaSession(RealSession):
    NAME = "plasma"

    def _start_manager(self, client_program, client):
        with open(os.path.join(self.session_env["XDG_CONFIG_HOME"], "ksplashrc"), "w") as f:
            f.write("[KSplash]\nEngine=none\n")
        service = configparser.ConfigParser(interpolation=None)
        service.read(SHUTDOWN_SERVICE)
        entry = service["D-BUS Service"]
        self.shutdown_service = self.session_bus.add_service(
            entry["Name"], shlex.split(entry["Exec"]), self.session_env, system_bus=self.bus)
        self._start_window_manager()
        self._start_session_manager(["ksmserver", "--no-lockscreen"])
        self.session_bus.wait_owned(self.manager, KSMSERVER.name, "ksmserver")
        # ksmserver writes where its programs reach it into the runtime folder, named by
        # the display, and the session's program is started into it as a desktop would.
        address_file = os.path.join(self.session_env["XDG_RUNTIME_DIR"],
                                    "KSMserver_" + self.desktop.display.replace(":", "_"))
        address = wait_until(lambda: self._first_line(address_file), 15,
                             "ksmserver wrote no address")
        self.session_env["ICEAUTHORITY"] = wait_until(self._ice_authority, 5,
                                                      "ksmserver wrote no ICE cookies")
        self.client = start(self._stack, [client_program, client, self.client_log],
                            env=dict(self.session_env, SESSION_MANAGER=address),
                            stdin=subprocess.DEVNULL)

    def _start_window_manager(self):
        """KWin in place of the desktop's openbox, which it replaces and which then ends:
        Plasma 6's shutdown service asks KWin to close its Wayland windows first, on X11
        too, and ends no session without its answer. It draws without compositing (no GPU
        here) and is no program of the session: it joins no session manager."""
        with open(os.path.join(self.dir, "kwin_x11.log"), "w") as log:
            self.window_manager = start(self._stack, ["kwin_x11", "--replace"],
                                        env=dict(self.session_env, KWIN_COMPOSE="N"),
                                        stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        self.session_bus.wait_owned(self.window_manager, KWIN, "KWin")
        wait_until(lambda: self.desktop.wm.poll() is not None, 15, "KWin did not replace openbox")

    def _ice_authority(self):
        """The file with the cookies ksmserver lets its programs in by: Plasma 6 writes a
        file of its own into the runtime folder (iceauth_XXXXXX), whatever ICEAUTHORITY
        says, while Plasma 5 writes where ICEAUTHORITY says."""
        own = glob.glob(os.path.join(self.session_env["XDG_RUNTIME_DIR"], "iceauth_*"))
        if own:
            return own[0]
        told = self.session_env["ICEAUTHORITY"]
        return told if os.path.exists(told) else None

    @staticmethod
    def _first_line(path):
        try:
            with open(path) as f:
                return f.readline().strip()
        except OSError:
            return None

    def _wait_joined(self):
        wait_until(lambda: self.programs() == 2, 10, "Lumora did not join the session")

    def programs(self):
        """How many programs are connected to ksmserver: the connections to its socket."""
        names = re.compile(r"@?/tmp/\.ICE-unix/%d$" % self.manager.pid)
        with open("/proc/net/unix") as f:
            rows = [line.split() for line in f.readlines()[1:]]
        # Accepted connections carry the listening socket's name; state 03 is connected.
        return sum(1 for row in rows if len(row) == 8 and row[5] == "03" and names.match(row[7]))

    def start_power_manager(self):
        """Starts PowerDevil as Plasma's autostart entry says, with the mock power daemon on
        the system bus, and waits until it takes inhibitors. It is no program of the
        session's: it joins no session manager."""
        self.bus.start_upower()
        entry = configparser.ConfigParser(interpolation=None)
        entry.read(POWERDEVIL_AUTOSTART)
        command = shlex.split(entry["Desktop Entry"]["Exec"])
        assert_buses_own(self.session_env, self.bus, self.session_bus)
        with open(os.path.join(self.dir, "powerdevil.log"), "w") as log:
            self.power_manager = start(self._stack, command, env=self.session_env,
                                       stdin=subprocess.DEVNULL, stdout=log, stderr=log)

        def answers():
            running(self.power_manager, "PowerDevil")
            return self.session_bus.connection.name_has_owner(POWER_MANAGEMENT.name)
        wait_until(answers, 30, "PowerDevil never took inhibitors")

    def power_manager_inhibitions(self):
        """Whether PowerDevil says its idle sleep is held off (HasInhibit), and what it holds
        it off for, as its policy agent lists them: [(program, reason)]."""
        has = bool(self.power_management_call("HasInhibit"))
        agent = dbus.Interface(self.session_bus.connection.get_object(
            POLICY_AGENT.name, POLICY_AGENT.path, introspect=False), POLICY_AGENT.interface)
        listed = [(str(name), str(reason)) for name, reason in agent.ListInhibitions(timeout=5)]
        return has, listed
