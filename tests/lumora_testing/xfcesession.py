"""Lumora inside a real XFCE session: Debian's xfce4-session under Xvfb with nothing of the
machine's own. It has a private session bus with its own xfconfd, a private system bus with
the mock login manager, home, settings and runtime folders of its own, one program of the
session (xsmp_client), and stand-ins for every command that could switch a machine off
first in its PATH, each of which only writes down that it was called."""

import glob
import os
import signal
import subprocess

import dbus

from .processes import start, wait_until
from .session import LumoraSession
from .sessionbus import XFCE, PrivateSessionBus, assert_buses_own

XFCONFD = (glob.glob("/usr/lib/*/xfce4/xfconf/xfconfd") + ["xfconfd"])[0]
# What xfce4-session or anything else might run to switch the machine off without logind.
STAND_INS = ("pkexec", "systemctl", "shutdown", "poweroff", "halt", "reboot", "loginctl")
# The session manager's state while nothing is going on, as GetState gives it.
IDLE = 1

SESSION_SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-session" version="1.0">
  <property name="general" type="empty">
    <property name="FailsafeSessionName" type="string" value="Failsafe"/>
    <property name="SaveOnExit" type="bool" value="false"/>
  </property>
  <property name="startup" type="empty">
    <property name="ssh-agent" type="empty">
      <property name="enabled" type="bool" value="false"/>
    </property>
    <property name="gpg-agent" type="empty">
      <property name="enabled" type="bool" value="false"/>
    </property>
  </property>
  <property name="sessions" type="empty">
    <property name="Failsafe" type="empty">
      <property name="IsFailsafe" type="bool" value="true"/>
      <property name="Count" type="int" value="1"/>
      <property name="Client0_Command" type="array">
{command}
      </property>
      <property name="Client0_Priority" type="int" value="50"/>
    </property>
  </property>
</channel>
"""

STAND_IN = """#!/bin/sh
# Stands in for {name}: writes down the call and does nothing else.
echo "{name} $*" >> "{log}"
exit 1
"""

# What Lumora takes from the session's environment, besides the buses and the display.
SESSION_VARIABLES = ("HOME", "ICEAUTHORITY", "PATH", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                     "XDG_DATA_HOME", "XDG_CACHE_HOME")


def _xml_value(text):
    return text.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")


class XfceSession(LumoraSession):
    """client: "quit" or "cancel", what the session's one program does when asked to save.
    Every process, the session's own included, is ended on close."""

    def __init__(self, program, client_program, client):
        super().__init__(session_bus=PrivateSessionBus())
        self.manager = None
        try:
            # Inside the session bus's folder, which goes with it.
            self.dir = os.path.join(self.session_bus.dir, "xfce")
            self.client_log = os.path.join(self.dir, "client.log")
            self.stand_in_log = os.path.join(self.dir, "stand-ins.log")
            self.session_env = self._session_env()
            assert_buses_own(self.session_env, self.bus, self.session_bus)
            self._write_settings(client_program, client)
            start(self._stack, [XFCONFD], env=self.session_env, stdin=subprocess.DEVNULL,
                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(os.path.join(self.dir, "xfce4-session.log"), "w") as log:
                self.manager = start(self._stack, ["xfce4-session", "--disable-tcp"],
                                     env=self.session_env, stdin=subprocess.DEVNULL, stdout=log,
                                     stderr=log, start_new_session=True)
            self.callback(self._end_session)
            wait_until(lambda: self.state() == IDLE, 30, "xfce4-session never became idle")
            wait_until(lambda: self.client_notes().get("session"), 15,
                       "the session's program never joined it")
            extra = {name: self.session_env[name] for name in SESSION_VARIABLES}
            extra["SESSION_MANAGER"] = self.client_notes()["SESSION_MANAGER"]
            self.start(program, extra)
            # Lumora has joined the session too: the manager knows two programs.
            wait_until(lambda: len(self.clients()) == 2, 10, "Lumora did not join the session")
        except BaseException:
            self.close()
            raise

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

    def _write_settings(self, client_program, client):
        channel = os.path.join(self.session_env["XDG_CONFIG_DIRS"], "xfce4", "xfconf",
                               "xfce-perchannel-xml")
        os.makedirs(channel)
        command = "\n".join('        <value type="string" value="%s"/>' % _xml_value(a)
                            for a in (client_program, client, self.client_log))
        with open(os.path.join(channel, "xfce4-session.xml"), "w") as f:
            f.write(SESSION_SETTINGS.format(command=command))
        autostart = os.path.join(self.session_env["XDG_CONFIG_HOME"], "autostart")
        os.makedirs(autostart)
        for entry in glob.glob("/etc/xdg/autostart/*.desktop"):
            with open(os.path.join(autostart, os.path.basename(entry)), "w") as f:
                f.write("[Desktop Entry]\nHidden=true\n")
        for name in STAND_INS:
            path = os.path.join(self.dir, "bin", name)
            with open(path, "w") as f:
                f.write(STAND_IN.format(name=name, log=self.stand_in_log))
            os.chmod(path, 0o755)

    def _manager_call(self, method):
        obj = self.session_bus.connection.get_object(XFCE.name, XFCE.path)
        return dbus.Interface(obj, XFCE.interface).get_dbus_method(method)(timeout=5)

    def state(self):
        """The session manager's state, or None while it is not on the bus."""
        try:
            return int(self._manager_call("GetState"))
        except dbus.exceptions.DBusException:
            return None

    def clients(self):
        return list(self._manager_call("ListClients"))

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
        pid = self.client_notes().get("pid")
        try:
            with open("/proc/%s/stat" % pid) as f:
                return f.read().split(") ", 1)[1][0] not in "ZX"
        except (OSError, IndexError):
            return False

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
