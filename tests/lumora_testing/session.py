"""One run of the real program on a throwaway desktop with a mock login manager on a
private system bus (and, when asked, a private session bus for mock session managers),
driven by X input at the places of its controls (see layout.points())."""

import re
import subprocess
import time

from .desktop import Desktop
from .layout import layout, points, scaled, texts, title_pattern
from .privatebus import PrivateSystemBus
from .processes import Owner, hold, run_tool, running, start, wait_for, wait_until
from .sessionbus import assert_buses_own

# A countdown from this many seconds, with the hours typed as "0", watched in the title on
# every desktop: each step (an xdotool command on the window, or none) and the title that
# must show within so many seconds after it. Below a minute the hours picker is not
# rewritten, so the title keeps the typed "0"; restored, the window is named again.
MINIMIZED_TITLE_SECONDS = 6


def minimized_title_steps():
    return (
        ("windowminimize", title_pattern("0", "00", "0[0-5]"), 3),
        (None, title_pattern("0", "00", "03"), 4),
        ("windowactivate", "^" + re.escape(texts()["title"]) + "$", 2.5),
    )


class LumoraSession(Owner):
    """Owns a private system bus with the mock login manager, a desktop, and every
    program started in it, and ends them all on close, whichever way the test goes.

    program: the command that starts Lumora (None: start nothing yet; see launch).
    extra_env: more variables for it. by_pid: whether its windows carry the started
    process's id (Wine's carry another). logind: whether the mock login manager runs;
    logind_log: where the mock writes each call it gets, with its time. session_bus: a
    PrivateSessionBus for the programs, ended with the rest; without one they have no
    session bus. desktop: what makes the desktop from the programs' environment on those
    buses (an X desktop of Xvfb and openbox unless told; wayland.XwaylandDesktop for a
    Wayland session's)."""

    def __init__(self, program=None, extra_env=None, by_pid=True, start_timeout=15, logind=True,
                 logind_log=None, session_bus=None, desktop=None):
        super().__init__()
        self.process = None
        self.pid = None
        self.window = None
        self.session_bus = session_bus
        with self.closed_on_failure():
            if session_bus is not None:
                self._stack.enter_context(session_bus)
            self.bus = self._stack.enter_context(PrivateSystemBus())
            if logind:
                self.bus.start_logind(logind_log)
            if desktop is None:
                self.desktop = self._stack.enter_context(Desktop(env=self.bus.env()))
            else:
                base = self.bus.env()
                if session_bus is not None:
                    base = session_bus.env(base)
                self.desktop = self._stack.enter_context(desktop(base))
            if program is not None:
                self.start(program, extra_env, by_pid, start_timeout)

    def env(self, extra_env=None):
        """The environment for a program of this session, checked to be on its own buses."""
        env = self.bus.env(self.desktop.env)
        # Nor the session of whoever runs the tests: Qt programs join it by themselves.
        env.pop("SESSION_MANAGER", None)
        if self.session_bus is not None:
            env = self.session_bus.env(env)
        env.update(extra_env or {})
        assert_buses_own(env, self.bus, self.session_bus)
        return env

    def launch(self, program, extra_env=None, **popen_args):
        """Starts a program on this desktop and bus; the session ends it on close."""
        argv = program if isinstance(program, list) else [program]
        return start(self._stack, argv, env=self.env(extra_env), stdin=subprocess.DEVNULL,
                     **popen_args)

    def callback(self, function, *args, **kwargs):
        """Has function called on close, before what was started so far is ended."""
        self._stack.callback(function, *args, **kwargs)

    def start(self, program, extra_env=None, by_pid=True, start_timeout=15):
        """Starts Lumora and waits for its window to be shown and active."""
        self.process = self.launch(program, extra_env)
        self.pid = self.process.pid if by_pid else None

        def window():
            running(self.process, "the program")
            return (self.desktop.find_windows("^Lumora$", self.pid) or [None])[0]
        self.window = wait_until(window, start_timeout, "no window named 'Lumora' appeared")
        # The first activation fills the lists; wait until the window has the focus.
        wait_for(self.desktop.active_window, lambda w: w == self.window, 10,
                 "the window never became active")
        return self.process

    def assert_opens_as_laid_out(self, test, scale=1):
        """Title, size, place in the middle of the screen and colours at first sight, all
        laid out anew at the display's scale, not stretched."""
        d = self.desktop
        test.assertEqual(self.title(), texts()["title"])
        x, y, w, h = d.geometry(self.window)
        test.assertEqual((w, h), scaled(points().client_size, scale))
        # The title bar shifts the client area down a little from the exact middle.
        test.assertLess(abs(x + w / 2 - d.width / 2), 4)
        test.assertLess(abs(y + h / 2 - d.height / 2), 30)
        self.assert_layout_colours(test, scale)

    def colours_at(self, places, scale=1):
        """{point: (r, g, b)} of what the client area shows at each of places, points at 96
        DPI laid out at scale, from one grab of the screen."""
        left, top, _, _ = self.desktop.geometry(self.window)
        screen = self.desktop.grab()
        shown = {}
        for point in places:
            x, y = scaled(point, scale)
            shown[point] = screen.pixel(left + x, top + y)
        return shown

    def assert_layout_colours(self, test, scale=1):
        """The colours the window shows as it opens, each where the layout puts it."""
        shown = self.colours_at(points().layout_colours, scale)
        for point, colour in points().layout_colours.items():
            test.assertEqual(shown[point], colour, point)

    def shows_own_background(self):
        """Whether the window's background shows its own yellow: in high contrast it shows
        another colour."""
        at = points().background
        return self.colours_at([at])[at] == tuple(layout()["background"])

    def click(self, point):
        self.desktop.click(self.window, *point)

    def point_at(self, point):
        """Moves the pointer to point of the client area, where a click would come."""
        self.desktop.move_to(self.window, *point)

    def start_countdown(self, seconds):
        """Types seconds into the seconds picker and clicks the button; gives the
        time.monotonic() of the click."""
        self.type_into(points().seconds_text, str(seconds))
        self.click(points().button)
        return time.monotonic()

    def press_timed(self, timeout=2):
        """Clicks the button and waits for its caption to turn; gives (the time.time() just
        before the click, and just after the caption was seen turned), which the click's
        handling lies between. A grab of the window's own pixels takes some 30 ms."""
        def caption():
            return self.desktop.grab(self.window).region(points().button_caption_box)
        self.point_at(points().button)
        before = caption()
        clicked = time.time()
        self.desktop.xdotool("click", "1")
        wait_until(lambda: caption() != before, timeout, "the caption did not turn")
        return clicked, time.time()

    def wait_one_error(self, timeout):
        """Waits for the error message, then makes sure no second one follows; gives it."""
        box = self.desktop.wait_window("^Error$", timeout=timeout, pid=self.pid)
        hold(lambda: self.error_boxes() == [box], 1, "not just the one message")
        return box

    def type_into(self, point, text):
        self.click(point)
        # Selects the whole text in a Qt line edit and a Win32 edit control alike.
        self.desktop.key("End", "shift+Home")
        self.desktop.type(text)

    def title(self):
        return self.desktop.title(self.window)

    def wait_title(self, predicate, timeout):
        """Waits until the title matches predicate and gives it."""
        return wait_for(self.title, predicate, timeout, "the title never matched")

    def watch_minimized_title(self):
        """Plays minimized_title_steps() on the counting window."""
        for command, pattern, timeout in minimized_title_steps():
            if command:
                self.desktop.xdotool(command, self.window)
            wait_for(self.title, re.compile(pattern).match, timeout,
                     "the title never matched %r" % pattern)

    def wait_power_offs(self, count, timeout):
        """Waits for at least count power-off requests and gives them all."""
        return wait_for(self.bus.power_off_calls, lambda calls: len(calls) >= count, timeout,
                        "fewer than %d power-off requests arrived" % count)

    def wm_close(self, wid):
        """Asks the window manager to close a window, as its close button does."""
        run_tool(["wmctrl", "-i", "-c", wid], env=self.desktop.env)

    def picture(self, box):
        """The pixels of box (x, y, width, height) of the client area, row by row."""
        left, top, _, _ = self.desktop.geometry(self.window)
        x, y, w, h = box
        return self.desktop.grab().region((left + x, top + y, w, h))

    def wait_picture_changes(self, box, timeout, before=None):
        """Waits until what box of the client area shows differs from `before` (what it
        shows now, unless given)."""
        before = self.picture(box) if before is None else before
        wait_until(lambda: self.picture(box) != before, timeout,
                   "nothing changed in %r" % (box,))

    def click_and_wait_change(self, point, box, timeout=5):
        """Clicks point and waits until box shows something else, such as the button's
        caption turning. The pointer is moved first, so that hovering is no change."""
        self.point_at(point)
        before = self.picture(box)
        self.desktop.xdotool("click", "1")
        self.wait_picture_changes(box, timeout, before)

    def wait_list_open(self, timeout=5):
        """Waits for a picker's list to show and gives its window: the program's one
        visible window without a title. Needs by_pid."""
        return wait_until(lambda: (self.desktop.find_windows("^$", self.pid) or [None])[0],
                          timeout, "no list opened")

    def error_boxes(self):
        return self.desktop.find_windows("^Error$", pid=self.pid)
