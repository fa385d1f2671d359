"""A throwaway X desktop for end-to-end tests: Xvfb, the openbox window manager, input
through xdotool (real X events), and screen grabs read pixel by pixel."""

import os
import select
import shutil
import struct
import subprocess
import tempfile

import xpmtool  # its PNG writer

from .processes import Owner, ToolError, run_tool, running, start, wait_until

START_TIMEOUT = 15
OPENBOX_CONFIG = "/etc/xdg/openbox/rc.xml"


class Desktop(Owner):
    """env: the variables the desktop's programs start from (os.environ unless told)."""

    def __init__(self, width=1024, height=768, env=None):
        super().__init__()
        self.width, self.height = width, height
        with self.closed_on_failure():
            self._start(env)

    def _start(self, base):
        self.dir = tempfile.mkdtemp(prefix="lumora-x-")
        self._stack.callback(shutil.rmtree, self.dir, ignore_errors=True)
        read_fd, write_fd = os.pipe()
        with os.fdopen(read_fd) as reader:
            try:
                self.xvfb = start(
                    self._stack,
                    ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                     "%dx%dx24" % (self.width, self.height), "-dpi", "96", "-nolisten", "tcp",
                     "-noreset"],
                    pass_fds=(write_fd,), stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            finally:
                os.close(write_fd)
            # Xvfb writes its display number once it takes connections.
            ready, _, _ = select.select([reader], [], [], START_TIMEOUT)
            number = reader.readline().strip() if ready else ""
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.env = dict(os.environ if base is None else base, DISPLAY=self.display,
                        XDG_SESSION_TYPE="x11", XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                        XDG_RUNTIME_DIR=self.dir, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        # Ready only once its start-up command runs: it names itself the window manager
        # before it has taken over the windows already there, and a program's window
        # shown in between was seen to stay unmapped, unmanaged, for good. Nor does it
        # join any session manager.
        self._wm_ready_file = os.path.join(self.dir, "openbox-ready")
        self.wm = start(self._stack, ["openbox", "--sm-disable", "--config-file",
                                      self._openbox_config(), "--startup",
                                      "touch " + self._wm_ready_file],
                        env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL)
        wait_until(self._wm_ready, START_TIMEOUT, "openbox did not start")

    def _openbox_config(self):
        """Debian's openbox settings without the animation of a window coming back from
        its icon: for a quarter of a second its frame slides up from the bottom of the
        screen, and where the window is read as meanwhile is wrong, even off the screen."""
        with open(OPENBOX_CONFIG) as f:
            config = f.read()
        animated = "<animateIconify>yes</animateIconify>"
        if animated not in config:
            raise RuntimeError("%s no longer says %s" % (OPENBOX_CONFIG, animated))
        path = os.path.join(self.dir, "openbox-rc.xml")
        with open(path, "w") as f:
            f.write(config.replace(animated, "<animateIconify>no</animateIconify>"))
        return path

    def _wm_ready(self):
        running(self.wm, "openbox")
        if not os.path.exists(self._wm_ready_file):
            return False
        out = run_tool(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                       ok_codes=(0, 1))
        return "window id" in out

    def xdotool(self, *args):
        """Runs xdotool on this desktop; raises ToolError with its stderr if it fails."""
        return run_tool(["xdotool"] + list(args), env=self.env)

    def find_windows(self, name, pid=None):
        # --all: a window must match every criterion, not just one of them.
        args = ["search", "--all", "--onlyvisible"] + (["--pid", pid] if pid else []) + [
            "--name", name]
        # A search that finds nothing exits with 1 and says nothing.
        return run_tool(["xdotool"] + args, env=self.env, ok_codes=(0, 1)).split()

    def wait_window(self, name, timeout=START_TIMEOUT, pid=None):
        return wait_until(lambda: (self.find_windows(name, pid) or [None])[0], timeout,
                          "no window named %r appeared" % name)

    def active_window(self):
        """The active window's id, or None while there is none."""
        try:
            return self.xdotool("getactivewindow") or None
        except ToolError:
            return None

    def title(self, wid):
        return self.xdotool("getwindowname", wid)

    def geometry(self, wid):
        """(x, y, width, height) of the window's client area on the screen."""
        # Read from xwininfo: this xdotool adds the frame's offset to getwindowgeometry twice.
        out = run_tool(["xwininfo", "-id", wid], env=self.env)
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                              "Width", "Height"))

    def frame(self, wid):
        """(left, top, right, bottom) of the window with its frame, on the screen."""
        x, y, w, h = self.geometry(wid)
        props = run_tool(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], env=self.env)
        left, right, top, bottom = (int(v) for v in props.split("=")[1].split(","))
        return x - left, y - top, x + w + right, y + h + bottom

    def pointer(self):
        """Where the pointer is on the screen: (x, y)."""
        place = dict(line.split("=", 1) for line in
                     self.xdotool("getmouselocation", "--shell").splitlines())
        return int(place["X"]), int(place["Y"])

    def move_to(self, wid, x, y):
        """Moves the pointer to (x, y) of the window's client area, unless it is there
        already: xdotool's --sync waits for a move, and where there is none, 15 s for
        nothing."""
        left, top, _, _ = self.geometry(wid)
        if self.pointer() != (left + x, top + y):
            self.xdotool("mousemove", "--sync", left + x, top + y)

    def click(self, wid, x, y):
        """Clicks at (x, y) of the window's client area."""
        self.move_to(wid, x, y)
        self.xdotool("click", "1")

    def key(self, *keys):
        self.xdotool("key", "--delay", "30", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "30", text)

    def grab(self, wid=None):
        """The whole screen, or only the window wid's client area: a small grab is read
        quickly enough to time a change by."""
        return Screen.grab(self.env, wid)


class Screen:
    """The whole screen, or one window, as RGB pixels, read from xwd's dump format."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    @classmethod
    def grab(cls, env, wid=None):
        which = ["-root"] if wid is None else ["-id", str(wid)]
        data = subprocess.run(["xwd", "-silent"] + which, env=env, capture_output=True,
                              check=True, timeout=30).stdout
        fields = struct.unpack(">25I", data[:100])
        header_size, width, height = fields[0], fields[4], fields[5]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
        if bits_per_pixel not in (24, 32) or (red_mask, green_mask, blue_mask) != (
                0xFF0000, 0xFF00, 0xFF):
            raise RuntimeError("unexpected screen format: %d bits per pixel" % bits_per_pixel)
        step = bits_per_pixel // 8
        start = header_size + 12 * ncolors
        # Where red, green and blue sit in a pixel: least significant byte first, the
        # order is blue, green, red.
        offsets = (2, 1, 0) if byte_order == 0 else (0, 1, 2) if step == 3 else (1, 2, 3)
        end = width * step
        pixels = []
        for row in range(height):
            line = data[start + row * bytes_per_line:start + (row + 1) * bytes_per_line]
            pixels.append(list(zip(*(line[o:end:step] for o in offsets))))
        return cls(width, height, pixels)

    def pixel(self, x, y):
        return self.pixels[y][x]

    def region(self, box):
        """The pixels of box (x, y, width, height), row by row."""
        x, y, w, h = box
        return [row[x:x + w] for row in self.pixels[y:y + h]]

    def save_png(self, path, box=None):
        box = box or (0, 0, self.width, self.height)
        rows = self.region(box)
        w, h = box[2], box[3]
        with open(path, "wb") as f:
            f.write(xpmtool.png_bytes(w, h, rows))
