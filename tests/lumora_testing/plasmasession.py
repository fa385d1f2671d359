"""Lumora inside a real Plasma session: Debian's ksmserver (--no-lockscreen) with the
desktop's openbox for its window manager, and Plasma's shutdown service (plasma-shutdown),
which the session bus starts when asked for it, from a copy of Plasma's own service file in
the bus's service folder. Its splash screen is off (ksplashrc), so that nothing takes the
keyboard (see realsession for the rest)."""

import configparser
import os
import re
import shlex
import subprocess

from .processes import start, wait_until
from .realsession import RealSession
from .sessionbus import KDE, KSMSERVER

SHUTDOWN_SERVICE = "/usr/share/dbus-1/services/%s.service" % KDE.name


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
        self._start_session_manager(["ksmserver", "--no-lockscreen"])
        self.session_bus.wait_owned(self.manager, KSMSERVER.name, "ksmserver")
        # ksmserver writes where its programs reach it into the runtime folder, named by
        # the display, and the session's program is started into it as a desktop would.
        address_file = os.path.join(self.session_env["XDG_RUNTIME_DIR"],
                                    "KSMserver_" + self.desktop.display.replace(":", "_"))
        address = wait_until(lambda: self._first_line(address_file), 15,
                             "ksmserver wrote no address")
        self.client = start(self._stack, [client_program, client, self.client_log],
                            env=dict(self.session_env, SESSION_MANAGER=address),
                            stdin=subprocess.DEVNULL)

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
