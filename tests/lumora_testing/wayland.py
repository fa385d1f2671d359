"""A real Wayland session of the test's own: GNOME's compositor, mutter, headless on a
virtual monitor, on the test's private session bus, with its socket, its Xwayland's
authority file and its settings in a runtime folder of its own, so that it never meets the
desktop of whoever runs the tests. With Xwayland (the session's X server, which mutter
starts and names in its log) or with Wayland alone (--no-x11: no X server at all).

Keys come in through mutter's own remote-desktop service on that bus, as a remote desktop's
keys do: the compositor hands them to the window it has focused, whatever the toolkit, so
they reach a Wayland-only window, which no X tool can. A headless mutter has no keyboard
of its own, so the remote-desktop session is opened as the compositor starts: its seat then
has a keyboard (once a first key, Shift, has come through it), and a window shown later
gets the keyboard focus as it would on a desktop.
"""

import glob
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import dbus

from .desktop import Desktop
from .processes import STOP_TIMEOUT, Owner, ToolError, alive, run_tool, running, start, wait_until

MUTTER = "mutter"
# Where X servers put their sockets. systemd makes it at boot (its tmpfiles.d/x11.conf);
# in a fresh root's /tmp nothing has, and mutter 48 then refuses to start Xwayland.
X11_SOCKETS = "/tmp/.X11-unix"
START_TIMEOUT = 30
SOCKET = "lumora-wayland"
# mutter 43 and 48 both say so as they start Xwayland, which answers a moment later.
X_DISPLAY_LINE = re.compile(r"Using public X11 display (:\d+)")
WAYLAND_LINE = "Using Wayland display name"

REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
REMOTE_DESKTOP_PATH = "/org/gnome/Mutter/RemoteDesktop"
REMOTE_SESSION = "org.gnome.Mutter.RemoteDesktop.Session"

# X keysyms of the keys the tests press: those of the keys' own names, and the digits'.
KEYSYMS = {"Tab": 0xFF09, "ISO_Left_Tab": 0xFE20, "Return": 0xFF0D, "Home": 0xFF50,
           "End": 0xFF57, "Shift_L": 0xFFE1}
KEYSYMS.update({str(d): 0x30 + d for d in range(10)})


class Compositor(Owner):
    """mutter on session_bus (a PrivateSessionBus, which must outlive it), started from env
    (checked to be that bus's first) with xwayland or without. env: what a program of
    this session starts from (its Wayland socket, and DISPLAY and XAUTHORITY with
    Xwayland); log: mutter's own output so far."""

    def __init__(self, session_bus, env, xwayland=True, width=1024, height=768):
        super().__init__()
        self.session_bus = session_bus
        self.width, self.height = width, height
        with self.closed_on_failure():
            self._start(env, xwayland)

    def _start(self, base, xwayland):
        session_bus = self.session_bus
        session_bus.assert_own(base)
        self.dir = tempfile.mkdtemp(prefix="lumora-wayland-")
        self._stack.callback(shutil.rmtree, self.dir, ignore_errors=True)
        env = dict(base, XDG_RUNTIME_DIR=self.dir,
                   XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                   XDG_CACHE_HOME=os.path.join(self.dir, "cache"),
                   XDG_DATA_HOME=os.path.join(self.dir, "data"),
                   # Its settings from memory: those of whoever runs the tests are neither
                   # read nor written.
                   GSETTINGS_BACKEND="memory")
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        self._log_path = os.path.join(self.dir, "mutter.log")
        argv = [MUTTER, "--wayland", "--headless", "--virtual-monitor",
                "%dx%d" % (self.width, self.height), "--wayland-display=" + SOCKET]
        if not xwayland:
            argv.append("--no-x11")
        elif not os.path.isdir(X11_SOCKETS):
            os.mkdir(X11_SOCKETS)
            os.chmod(X11_SOCKETS, 0o1777)
        # What mutter started, noted just before it is ended and checked just after.
        self._helpers = []
        self._stack.callback(self._end_helpers)
        with open(self._log_path, "w") as log:
            self.process = start(self._stack, argv, env=env, stdin=subprocess.DEVNULL,
                                 stdout=log, stderr=subprocess.STDOUT)
        self._stack.callback(self._note_helpers)
        self.env = dict(env, WAYLAND_DISPLAY=SOCKET, XDG_SESSION_TYPE="wayland",
                        XDG_CURRENT_DESKTOP="GNOME")
        wait_until(self._wayland_ready, START_TIMEOUT, lambda: "mutter did not start: " + self.log)
        if xwayland:
            self.display = wait_until(self._x_display, START_TIMEOUT,
                                      lambda: "mutter named no X display: " + self.log)
            self.env["DISPLAY"] = self.display
            self.env["XAUTHORITY"] = wait_until(self._authority, START_TIMEOUT,
                                                "mutter wrote no Xwayland authority file")
            wait_until(self._x_ready, START_TIMEOUT,
                       lambda: "Xwayland never took connections: " + self.log)
        self._open_remote_session()

    @property
    def log(self):
        with open(self._log_path, errors="replace") as f:
            return f.read()

    def _wayland_ready(self):
        running(self.process, "mutter (%s)" % self.log.strip())
        return WAYLAND_LINE in self.log and os.path.exists(os.path.join(self.dir, SOCKET))

    def _x_display(self):
        running(self.process, "mutter")
        found = X_DISPLAY_LINE.search(self.log)
        return found.group(1) if found else None

    def _authority(self):
        return (glob.glob(os.path.join(self.dir, ".mutter-Xwaylandauth.*")) or [None])[0]

    def _x_ready(self):
        """Whether Xwayland answers, with mutter its window manager."""
        running(self.process, "mutter")
        try:
            out = run_tool(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                           ok_codes=(0, 1))
        except ToolError:
            return False
        return "window id" in out

    def _note_helpers(self):
        if self.process.poll() is None:
            self._helpers = _children(self.process.pid)

    def _end_helpers(self):
        """Makes sure that what mutter started (Xwayland, and mutter 48's helper that draws
        the X windows' frames) has ended with it, ending it should it not have."""
        for pid in self._helpers:
            deadline = time.monotonic() + STOP_TIMEOUT
            while alive(pid) and time.monotonic() < deadline:
                time.sleep(0.05)
            if alive(pid):
                os.kill(pid, signal.SIGKILL)

    def launch(self, argv, env, **popen_args):
        """Starts a program of this session from env; it ends before the compositor does."""
        return start(self._stack, argv, env=env, stdin=subprocess.DEVNULL, **popen_args)

    def _open_remote_session(self):
        """Opens the remote-desktop session of mutter's that the keys go through, as
        self._keys, closed with the compositor (mutter would end it anyway once the
        connection that opened it is gone)."""
        self.session_bus.wait_owned(self.process, REMOTE_DESKTOP, "mutter's remote desktop")
        bus = self.session_bus.connection
        path = bus.get_object(REMOTE_DESKTOP, REMOTE_DESKTOP_PATH).CreateSession(
            dbus_interface=REMOTE_DESKTOP, timeout=10)
        self._keys = dbus.Interface(bus.get_object(REMOTE_DESKTOP, path), REMOTE_SESSION)
        self._keys.Start(timeout=10)
        self._stack.callback(_stop_remote_session, self._keys)
        # mutter adds the session's keyboard to its seat at the first key.
        self.key("Shift_L")

    def key(self, *keys):
        """Presses and lets go each key in turn, by its name in KEYSYMS; "shift+Tab" holds
        Shift around it."""
        for key in keys:
            *held, last = key.split("+")
            syms = [KEYSYMS["Shift_L" if name == "shift" else name] for name in held]
            syms.append(KEYSYMS["ISO_Left_Tab" if held and last == "Tab" else last])
            for sym in syms:
                self._keys.NotifyKeyboardKeysym(dbus.UInt32(sym), True, timeout=10)
            for sym in reversed(syms):
                self._keys.NotifyKeyboardKeysym(dbus.UInt32(sym), False, timeout=10)


def _children(pid):
    """The process ids of pid's children."""
    found = []
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/children" % (pid, task)) as f:
            found += [int(child) for child in f.read().split()]
    return found


def _stop_remote_session(session):
    try:
        session.Stop(timeout=10)
    except dbus.exceptions.DBusException:
        pass  # mutter has gone already, and the session with it


class XwaylandDesktop(Desktop):
    """The Desktop of the X tools (xdotool, xwininfo, xwd) on the X server of a Wayland
    session: mutter's Xwayland, mutter its window manager. env: the variables the session's
    programs start from, on session_bus (see Compositor); session_bus must outlive it."""

    def __init__(self, session_bus, width=1024, height=768, env=None):
        self._session_bus = session_bus
        super().__init__(width, height, env)

    def _start(self, base):
        self.compositor = self._stack.enter_context(
            Compositor(self._session_bus, base, True, self.width, self.height))
        self.dir = self.compositor.dir
        self.display = self.compositor.display
        self.env = dict(self.compositor.env)


# A request or event in WAYLAND_DEBUG's lines: "[1234.567]  -> wl_surface@9.commit()" for a
# request the client sends, without the arrow for an event it gets. libwayland 1.23 names the
# event queue after the time ("{Default Queue}") and an object as wl_surface#9.
DEBUG_LINE = re.compile(
    r"^\[\s*(\d+\.\d+)\]\s+(?:\{[^}]*\}\s+)?(-> )?(\w+)[@#](\d+)\.(\w+)\((.*)\)$")


class WaylandDebugLog:
    """What a Wayland client said to the compositor and heard from it, as libwayland writes
    it to the client's standard error under WAYLAND_DEBUG=1, in the file at path."""

    def __init__(self, path):
        self.path = path

    def messages(self):
        """Each message so far as (milliseconds, sent, interface, object id, name, args)."""
        found = []
        with open(self.path, errors="replace") as f:
            for line in f:
                m = DEBUG_LINE.match(line.strip())
                if m:
                    when, sent, interface, number, name, args = m.groups()
                    found.append((float(when), bool(sent), interface, int(number), name, args))
        return found

    def titles(self):
        """Every title the client gave a toplevel of its own, in order."""
        return [_string(args) for _, sent, interface, _, name, args in self.messages()
                if sent and interface == "xdg_toplevel" and name == "set_title"]

    def keyboard_entered(self):
        """Whether the compositor has given one of the client's surfaces the keyboard."""
        return any(interface == "wl_keyboard" and name == "enter" and not sent
                   for _, sent, interface, _, name, _ in self.messages())

    def toplevel_surface(self):
        """The id of the wl_surface its first toplevel is made of."""
        xdg_surfaces = {}
        for _, sent, interface, number, name, args in self.messages():
            if sent and interface == "xdg_wm_base" and name == "get_xdg_surface":
                xdg_surfaces[_object(args, "xdg_surface")] = _object(args, "wl_surface")
            if sent and interface == "xdg_surface" and name == "get_toplevel":
                return xdg_surfaces.get(number)
        return None

    def repaints(self, surface):
        """Each commit of surface that carried new pixels, as (milliseconds, [the damaged
        (x, y, width, height) in the buffer]) in order, with the size of the buffer then."""
        found, damage = [], []
        sizes, attached = {}, None
        for when, sent, interface, number, name, args in self.messages():
            if not sent:
                continue
            if interface == "wl_shm_pool" and name == "create_buffer":
                values = [int(v) for v in re.findall(r"(?<![@#\w])-?\d+", args)]
                sizes[int(re.search(r"wl_buffer[@#](\d+)", args).group(1))] = tuple(values[1:3])
            elif interface == "wl_surface" and number == surface:
                if name == "attach":
                    attached = sizes.get(_object(args, "wl_buffer"))
                elif name == "damage_buffer":
                    damage.append(tuple(int(v) for v in args.split(", ")))
                elif name == "commit":
                    if attached and damage:
                        found.append((when, damage, attached))
                    damage, attached = [], None
        return found


def _string(args):
    return re.match(r'"(.*)"', args).group(1)


def _object(args, interface):
    found = re.search(interface + r"[@#](\d+)", args)
    return int(found.group(1)) if found else None
