"""Lumora inside a real XFCE session: Debian's xfce4-session, with its own xfconfd on the
session's private bus, settings that make its failsafe session hold the one program of the
session, and the machine's autostart entries hidden (see realsession for the rest)."""

import glob
import os
import subprocess

import dbus

from .processes import start, wait_until
from .realsession import RealSession
from .sessionbus import XFCE

XFCONFD = (glob.glob("/usr/lib/*/xfce4/xfconf/xfconfd") + ["xfconfd"])[0]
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


def _xml_value(text):
    return text.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")


class XfceSession(RealSession):
    NAME = "xfce"

    def _start_manager(self, client_program, client):
        self._write_settings(client_program, client)
        start(self._stack, [XFCONFD], env=self.session_env, stdin=subprocess.DEVNULL,
              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # xfce4-session starts the session's program itself, from the settings.
        self._start_session_manager(["xfce4-session", "--disable-tcp"])
        wait_until(lambda: self.state() == IDLE, 30, "xfce4-session never became idle")

    def _wait_joined(self):
        # Lumora has joined the session too: the manager knows two programs.
        wait_until(lambda: len(self.clients()) == 2, 10, "Lumora did not join the session")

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
