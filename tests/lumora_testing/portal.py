"""The desktop portal's settings (org.freedesktop.portal.Settings) on a test's private
session bus, for the high-contrast tests: Debian 12's own (DesktopPortal), and a stand-in
(PortalSettings) for the newer ones with a `contrast` key, which Debian 12's portal (1.16)
lacks and nothing here runs. The stand-in behaves as the real portal does (Debian 12's was
seen to): Read answers the value inside one variant more than the signal carries it (the
form ReadOne was later added to mend), ReadOne answers it inside one, a setting the portal
lacks is the error org.freedesktop.portal.Error.NotFound, and a change is the
SettingChanged signal. A stuck one owns the name and never answers."""

import json
import os

import dbus

from .processes import run_tool
from .sessionbus import SessionManager

PORTAL = SessionManager("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                        "org.freedesktop.portal.Settings")
# (namespace, key) of the settings the program reads: the portal's own, with 1 for
# "higher contrast", and GNOME's switch, which GNOME's portals pass on.
CONTRAST = ("org.freedesktop.appearance", "contrast")
GNOME_HIGH_CONTRAST = ("org.gnome.desktop.a11y.interface", "high-contrast")
NOT_FOUND = "org.freedesktop.portal.Error.NotFound"

# What Read and ReadOne do: look the setting up in the file the test writes, and answer it
# in its D-Bus type, nested as deep as the method nests it.
LOOK_UP = """import json
with open({file!r}) as f:
    settings = json.load(f)
found = settings.get(args[0] + " " + args[1])
if found is None:
    raise dbus.exceptions.DBusException("Requested setting not found", name={error!r})
kind, value = found
ret = (dbus.UInt32 if kind == "u" else dbus.Boolean)(value, variant_level={levels})
"""
STUCK = "time.sleep(3600)"
# The settings' D-Bus types, by the signature that the file gives with each value.
TYPES = {"b": dbus.Boolean, "u": dbus.UInt32}


def _kind(value):
    """A setting's signature: a truth is a boolean, a number a uint32."""
    return "b" if isinstance(value, bool) else "u"


class PortalSettings:
    """The portal on session_bus (env is checked to be that bus's), holding settings
    {(namespace, key): value}; stuck: it never answers."""

    def __init__(self, session_bus, env, settings, stuck=False):
        self.file = os.path.join(session_bus.dir, "portal-settings.json")
        self.settings = {group + " " + key: [_kind(value), value]
                         for (group, key), value in settings.items()}
        self._write()
        methods = {}
        for method, levels in (("Read", 2), ("ReadOne", 1)):
            code = STUCK if stuck else LOOK_UP.format(file=self.file, error=NOT_FOUND,
                                                      levels=levels)
            methods[method] = ("ss", code, "v")
        self.mock = session_bus.start_mock(PORTAL, methods, env)

    def _write(self):
        with open(self.file, "w") as f:
            json.dump(self.settings, f)

    def set(self, setting, value):
        """Changes a setting as the desktop would, and says so with SettingChanged."""
        group, key = setting
        self.settings[group + " " + key] = [_kind(value), value]
        self._write()
        self.mock.control().EmitSignal(PORTAL.interface, "SettingChanged", "ssv",
                                       [group, key, TYPES[_kind(value)](value, variant_level=1)])

    def reads(self):
        """The settings the program has asked for, as (namespace, key), in order."""
        return [tuple(json.loads("[%s]" % call.split(" ", 1)[1].replace('" "', '", "')))
                for call in self.mock.calls() if call.startswith(("Read ", "ReadOne "))]


# Debian 12's own portal, as a GNOME session has it: the portal, its GTK back end (which
# passes on every org.gnome.desktop setting from GSettings, and signals their changes), the
# permission store it asks, and dconf, where GSettings keeps them. Each is started by the
# test's bus when first asked for, as a session's bus starts them.
DEBIAN_12_PORTAL = {
    "org.freedesktop.portal.Desktop": "/usr/libexec/xdg-desktop-portal",
    "org.freedesktop.impl.portal.desktop.gtk": "/usr/libexec/xdg-desktop-portal-gtk",
    "org.freedesktop.impl.portal.PermissionStore": "/usr/libexec/xdg-permission-store",
    "ca.desrt.dconf": "/usr/libexec/dconf-service",
}


class DesktopPortal:
    """The real portal on session_bus (env is checked to be that bus's), for GNOME, with
    its settings in dconf in a folder of the bus's own; settings {(namespace, key): value}
    of GSettings are set before anything asks."""

    def __init__(self, session_bus, env, settings):
        self.env = dict(env, XDG_CURRENT_DESKTOP="GNOME",
                        XDG_CONFIG_HOME=os.path.join(session_bus.dir, "config"))
        for name, program in DEBIAN_12_PORTAL.items():
            session_bus.add_service(name, [program], self.env)
        for setting, value in settings.items():
            self.set(setting, value)

    def set(self, setting, value):
        """Changes a GSettings key as GNOME's settings do; the portal signals it."""
        group, key = setting
        run_tool(["gsettings", "set", group, key, "true" if value else "false"], env=self.env)
