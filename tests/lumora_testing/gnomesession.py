"""Lumora inside a real GNOME session without its shell: Debian's gnome-session-binary with
its own session management, not systemd's, a session file of the session's own whose only required
component is the one program of the session, and no logout prompt, which only the shell
could show. Its settings come from schemas compiled into the session's folder, with the
prompt turned off there, and from memory, so that the settings of whoever runs the tests
are neither read nor written. The data and system settings folders are the session's own,
so that none of the machine's autostart entries is started (see realsession for the
rest)."""

import glob
import os

import dbus

from .processes import run_tool, wait_until
from .realsession import RealSession
from .sessionbus import GNOME

GNOME_SESSION = "/usr/libexec/gnome-session-binary"
SYSTEM_SCHEMAS = "/usr/share/glib-2.0/schemas"
SESSION_NAME = "lumora-test"
CLIENT_ID = "lumora-test-client"
INHIBITOR = "org.gnome.SessionManager.Inhibitor"

# The prompt would wait for a dialog of the shell's, which never comes.
SETTINGS_OVERRIDE = """[org.gnome.SessionManager]
logout-prompt=false
"""

SESSION_FILE = """[GNOME Session]
Name=Lumora's test session
RequiredComponents={client};
"""

CLIENT_ENTRY = """[Desktop Entry]
Type=Application
Name=The session's program
Exec={command}
X-GNOME-AutoRestart=false
NoDisplay=true
"""


def _exec_quote(argument):
    """One argument of a desktop entry's Exec line: in double quotes, as the entry format
    wants for anything but plain words."""
    for ch in '\\"`$':
        argument = argument.replace(ch, "\\" + ch)
    return '"%s"' % argument


class GnomeSession(RealSession):
    NAME = "gnome"

    def _session_env(self):
        env = super()._session_env()
        env["XDG_DATA_DIRS"] = os.path.join(self.dir, "share")
        env["GSETTINGS_SCHEMA_DIR"] = os.path.join(self.dir, "schemas")
        env["GSETTINGS_BACKEND"] = "memory"
        return env

    def _start_manager(self, client_program, client):
        # gnome-session asks for the power-off first and ends its session when told that
        # the machine goes down.
        self.bus.announce_power_off()
        self._write_settings()
        self._write_session(client_program, client)
        # Without the check for a GPU, which only its shell needs.
        self._start_session_manager([GNOME_SESSION] + self._builtin_option() +
                                    ["--session=" + SESSION_NAME, "--disable-acceleration-check"])
        self.session_bus.wait_owned(self.manager, GNOME.name, "gnome-session")
        wait_until(self._running, 30, "the GNOME session never started running")

    def _builtin_option(self):
        """What has gnome-session manage the session itself: --builtin where it has the
        option (43), nothing where it has none (48), which then does so by itself, for no
        systemd user manager answers on the session's bus. Its own help says which; it
        reads the session's environment, buses included, to print it."""
        options = run_tool([GNOME_SESSION, "--help"], env=self.session_env)
        return ["--builtin"] if "--builtin" in options.split() else []

    def _write_settings(self):
        schemas = self.session_env["GSETTINGS_SCHEMA_DIR"]
        os.makedirs(schemas)
        for schema in glob.glob(os.path.join(SYSTEM_SCHEMAS, "*.xml")):
            os.symlink(schema, os.path.join(schemas, os.path.basename(schema)))
        with open(os.path.join(schemas, "50_lumora-test.gschema.override"), "w") as f:
            f.write(SETTINGS_OVERRIDE)
        run_tool(["glib-compile-schemas", schemas])

    def _write_session(self, client_program, client):
        sessions = os.path.join(self.session_env["XDG_CONFIG_DIRS"], "gnome-session", "sessions")
        applications = os.path.join(self.session_env["XDG_DATA_DIRS"], "applications")
        os.makedirs(sessions)
        os.makedirs(applications)
        with open(os.path.join(sessions, SESSION_NAME + ".session"), "w") as f:
            f.write(SESSION_FILE.format(client=CLIENT_ID))
        command = " ".join(_exec_quote(a) for a in (client_program, client, self.client_log))
        with open(os.path.join(applications, CLIENT_ID + ".desktop"), "w") as f:
            f.write(CLIENT_ENTRY.format(command=command))

    def _wait_joined(self):
        wait_until(lambda: len(self.clients()) == 2, 10, "Lumora did not join the session")

    def _manager(self):
        return dbus.Interface(self.session_bus.connection.get_object(GNOME.name, GNOME.path),
                              GNOME.interface)

    def _running(self):
        try:
            return bool(self._manager().IsSessionRunning(timeout=5))
        except dbus.exceptions.DBusException:
            return False

    def clients(self):
        return list(self._manager().GetClients(timeout=5))

    def is_inhibited(self, flags):
        """gnome-session's answer to IsInhibited(flags)."""
        return bool(self._manager().IsInhibited(dbus.UInt32(flags), timeout=5))

    def inhibitors(self):
        """Each inhibitor gnome-session holds, as a dict of its app id, reason, flags and
        window id."""
        found = []
        for path in self._manager().GetInhibitors(timeout=5):
            inhibitor = dbus.Interface(self.session_bus.connection.get_object(GNOME.name, path),
                                       INHIBITOR)
            found.append({"app_id": str(inhibitor.GetAppId(timeout=5)),
                          "reason": str(inhibitor.GetReason(timeout=5)),
                          "flags": int(inhibitor.GetFlags(timeout=5)),
                          "xid": int(inhibitor.GetToplevelXid(timeout=5))})
        return found
