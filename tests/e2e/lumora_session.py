"""One run of the real program on a throwaway desktop with a mock login manager on a
private system bus (and, when asked, a private session bus for mock session managers),
and the places of its controls for driving it by X input."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from desktop import Desktop  # noqa: E402
from privatebus import PrivateSystemBus  # noqa: E402
from sessionbus import assert_buses_own  # noqa: E402

# Points inside the controls, in the window's client area.
HOURS_TEXT = (70, 98)
MINUTES_TEXT = (110, 98)
SECONDS_TEXT = (150, 98)
SECONDS_ARROW = (176, 98)
BUTTON = (120, 145)

# Colours the window shows at points of its client area, by the layout.
LAYOUT_COLOURS = {
    (3, 170): (255, 255, 0),     # window background
    (20, 40): (255, 255, 255),   # banner
    (229, 40): (128, 128, 128),  # shadow beside the banner
    (120, 60): (128, 128, 128),  # shadow below it
    (60, 160): (255, 128, 128),  # button face
    (1, 75): (255, 255, 0),      # picture strip
}


class LumoraSession:
    """program: the command that starts Lumora. extra_env: more variables for it.
    by_pid: whether its windows carry the started process's id (Wine's carry another).
    session_bus: a PrivateSessionBus for the program, closed with the rest; without one the
    program has no session bus."""

    def __init__(self, program, extra_env=None, by_pid=True, start_timeout=15, logind=True,
                 session_bus=None):
        self.session_bus = session_bus
        self.bus = PrivateSystemBus()
        self.desktop = Desktop()
        self.process = None
        try:
            if logind:
                self.bus.start_logind()
            env = self.bus.env(self.desktop.env)
            # Nor the session of whoever runs the tests: Qt programs join it by themselves.
            env.pop("SESSION_MANAGER", None)
            if session_bus is not None:
                env = session_bus.env(env)
            env.update(extra_env or {})
            assert_buses_own(env, self.bus, session_bus)
            self.start_program(program, env, by_pid, start_timeout)
        except BaseException:
            self.close()
            raise

    def start_program(self, program, env, by_pid=True, start_timeout=15):
        """Starts Lumora with env, whose buses the caller has checked, and waits for its
        window to become active."""
        argv = program if isinstance(program, list) else [program]
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL)
        self.pid = self.process.pid if by_pid else None
        self.window = self.desktop.wait_window("^Lumora$", timeout=start_timeout, pid=self.pid)
        # The first activation fills the lists; wait until the window has the focus.
        self.desktop.wait_until(lambda: self.desktop.xdotool("getactivewindow") == self.window,
                                10, "the window never became active")

    def assert_opens_as_laid_out(self, test):
        """Title, size, place in the middle of the screen and colours at first sight."""
        d = self.desktop
        test.assertEqual(self.title(), "Lumora")
        x, y, w, h = d.geometry(self.window)
        test.assertEqual((w, h), (240, 176))
        # The title bar shifts the client area down a little from the exact middle.
        test.assertLess(abs(x + w / 2 - d.width / 2), 4)
        test.assertLess(abs(y + h / 2 - d.height / 2), 30)
        screen = d.grab()
        for (cx, cy), colour in LAYOUT_COLOURS.items():
            test.assertEqual(screen.pixel(x + cx, y + cy), colour, (cx, cy))

    def click(self, point):
        self.desktop.click(self.window, *point)

    def type_into(self, point, text):
        self.click(point)
        # Selects the whole text in a Qt line edit and a Win32 edit control alike.
        self.desktop.key("End", "shift+Home")
        self.desktop.type(text)

    def title(self):
        return self.desktop.title(self.window)

    def wait_title(self, predicate, timeout):
        return self.desktop.wait_until(lambda: predicate(self.title()) and self.title(), timeout,
                                  "title never matched; last %r" % self.title())

    def wait_power_offs(self, count, timeout):
        return self.desktop.wait_until(lambda: len(self.bus.power_off_calls()) >= count, timeout,
                                  "fewer than %d power-off requests arrived" % count)

    def wm_close(self, wid):
        """Asks the window manager to close a window, as its close button does."""
        subprocess.run(["wmctrl", "-i", "-c", wid], env=self.desktop.env, check=True)

    def error_boxes(self):
        return self.desktop.find_windows("^Error$", pid=self.pid)

    def close(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.desktop.close()
        self.bus.close()
        if self.session_bus is not None:
            self.session_bus.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
