"""Lumora inside a real XFCE session: Debian's xfce4-session under Xvfb with nothing of the
machine's own. It has a private session bus with its own xfconfd, a private system bus with
the mock login manager, home, settings and runtime folders of its own, one program of the
session (xsmp_client), and stand-ins for every command that could switch a machine off
first in its PATH, each of which only writes down that it was called."""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import dbus

from lumora_session import LumoraSession

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from desktop import Desktop  # noqa: E402
from privatebus import PrivateSystemBus  # noqa: E402
from sessionbus import XFCE, PrivateSessionBus, assert_buses_own  # noqa: E402

XFCONFD = (glob.glob("/usr/lib/*/xfce4/xfconf/xfconfd") + ["xfconfd"])[0]
# What xfce4-session or anything else might run to switch the machine off without logind.
STAND_INS = ("pkexec", "systemctl", "shutdown", "poweroff", "halt", "reboot", "loginctl")
# The session manager's states, as GetState gives them.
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


def _xml_value(text):
    return text.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")


class XfceSession(LumoraSession):
    """client: "quit" or "cancel", what the session's one program does when asked to save."""

    def __init__(self, program, client_program, client):
        self.dir = tempfile.mkdtemp(prefix="lumora-xfce-")
        self.session_bus = self.bus = self.desktop = self.process = None
        self.xfconfd = self.manager = None
        self.client_log = os.path.join(self.dir, "client.log")
        self.stand_in_log = os.path.join(self.dir, "stand-ins.log")
        try:
            self.desktop = Desktop()
            self.bus = PrivateSystemBus()
            self.bus.start_logind(log_path=os.path.join(self.dir, "logind.log"))
            self.session_bus = PrivateSessionBus()
            self.env = self._session_env()
            assert_buses_own(self.env, self.bus, self.session_bus)
            self._write_settings(client_program, client)
            self.xfconfd = subprocess.Popen([XFCONFD], env=self.env, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(os.path.join(self.dir, "xfce4-session.log"), "w") as log:
                self.manager = subprocess.Popen(
                    ["xfce4-session", "--disable-tcp"], env=self.env, stdin=subprocess.DEVNULL,
                    stdout=log, stderr=log, start_new_session=True)
            self.desktop.wait_until(lambda: self.state() == IDLE, 30,
                                    "xfce4-session never became idle")
            notes = self.desktop.wait_until(lambda: self.client_notes().get("session"), 15,
                                            "the session's program never joined it")
            assert notes, "the session's program has no session id"
            env = dict(self.env, SESSION_MANAGER=self.client_notes()["SESSION_MANAGER"],
                       QT_QPA_PLATFORM="xcb")
            assert_buses_own(env, self.bus, self.session_bus)
            self.start_program(program, env)
            # Lumora has joined the session too: the manager knows two programs.
            self.desktop.wait_until(lambda: len(self.clients()) == 2, 10,
                                    "Lumora did not join the session")
        except BaseException:
            self.close()
            raise

    def _session_env(self):
        home = os.path.join(self.dir, "home")
        dirs = {"XDG_CONFIG_HOME": "config", "XDG_CONFIG_DIRS": "xdg", "XDG_DATA_HOME": "data",
                "XDG_CACHE_HOME": "cache", "XDG_RUNTIME_DIR": "runtime"}
        env = {"HOME": home, "DISPLAY": self.desktop.display, "LANG": "C.UTF-8",
               "ICEAUTHORITY": os.path.join(home, ".ICEauthority"),
               "PATH": os.path.join(self.dir, "bin") + ":/usr/bin:/bin",
               "XDG_DATA_DIRS": "/usr/share", "QT_QPA_PLATFORM": "xcb"}
        for name, sub in dirs.items():
            env[name] = os.path.join(self.dir, sub)
        for path in [home, os.path.join(self.dir, "bin")] + list(env[n] for n in dirs):
            os.makedirs(path, exist_ok=True)
        os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
        # Both buses, and nothing else of the system bus's helper variables.
        buses = self.session_bus.env(self.bus.env({}))
        env.update(buses)
        return env

    def _write_settings(self, client_program, client):
        channel = os.path.join(self.env["XDG_CONFIG_DIRS"], "xfce4", "xfconf",
                               "xfce-perchannel-xml")
        os.makedirs(channel)
        command = "\n".join('        <value type="string" value="%s"/>' % _xml_value(a)
                            for a in (client_program, client, self.client_log))
        with open(os.path.join(channel, "xfce4-session.xml"), "w") as f:
            f.write(SESSION_SETTINGS.format(command=command))
        autostart = os.path.join(self.env["XDG_CONFIG_HOME"], "autostart")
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
        if not pid:
            return False
        try:
            with open("/proc/%s/stat" % pid) as f:
                return f.read().split(") ", 1)[1][0] not in "ZX"
        except OSError:
            return False

    def stand_ins_called(self):
        if not os.path.exists(self.stand_in_log):
            return []
        with open(self.stand_in_log) as f:
            return f.read().splitlines()

    def close(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        pid = self.client_notes().get("pid")
        if pid and self.client_running():
            os.kill(int(pid), signal.SIGKILL)
        if self.manager is not None:
            # The session's group: whatever it started goes with it.
            try:
                os.killpg(self.manager.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.manager.wait()
        if self.xfconfd is not None and self.xfconfd.poll() is None:
            self.xfconfd.kill()
            self.xfconfd.wait()
        if self.manager is not None:
            # ICE's socket, which a killed session manager leaves behind.
            ice = "/tmp/.ICE-unix/%d" % self.manager.pid
            if os.path.exists(ice):
                os.unlink(ice)
        for part in (self.session_bus, self.bus, self.desktop):
            if part is not None:
                part.close()
        shutil.rmtree(self.dir, ignore_errors=True)
