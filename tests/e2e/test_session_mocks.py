"""The real program at zero with a mock desktop session manager on its private session bus:
GNOME holding its answer back does not freeze the window, and a late error shows nothing;
a refusal in time shows the one error message and goes no further."""

import os
import sys
import time
import unittest

from lumora_testing import LumoraSession, hold, wait_until
from lumora_testing.layout import points
from lumora_testing.privatebus import refuse
from lumora_testing.sessionbus import (GNOME, KDE, KSMSERVER, XFCE, PrivateSessionBus,
                                       answer_after)

PROGRAM = os.environ["LUMORA_PROGRAM"]
GNOME_HOLDS_S = 10
# What GNOME answers, late, when someone presses Cancel in its dialog.
CANCELLED = "org.freedesktop.DBus.Error.Failed"

# Each row: the desktop, its session managers with their methods and whether each runs
# from the start (or the bus starts it when asked for), and the one asked with the calls it
# takes.
REFUSING_DESKTOPS = [
    ("xfce busy",
     [(XFCE, {"Shutdown": ("b", refuse("org.xfce.SessionManager.Error.Failed"))}, True)],
     (XFCE.name, ["Shutdown True"])),
    ("plasma refusing",
     [(KSMSERVER, {}, True),
      (KDE, {"logoutAndShutdown": ("", refuse("org.freedesktop.DBus.Error.AccessDenied"))},
       False)],
     (KDE.name, ["logoutAndShutdown"])),
]


def shows_layout(s):
    x, y, _, _ = s.desktop.geometry(s.window)
    screen = s.desktop.grab()
    return all(screen.pixel(x + cx, y + cy) == colour
               for (cx, cy), colour in points().layout_colours.items())


class SessionManagerMocks(unittest.TestCase):
    def test_window_repaints_while_gnome_holds_its_answer_and_a_late_error_shows_nothing(self):
        with LumoraSession(PROGRAM, session_bus=PrivateSessionBus()) as s:
            mock = s.session_bus.start_mock(
                GNOME, {"Shutdown": ("", answer_after(GNOME_HOLDS_S, then=refuse(CANCELLED)))},
                s.env())
            s.start_countdown(1)
            wait_until(lambda: mock.calls() == ["Shutdown"], 5, "Shutdown was never called")
            called = time.monotonic()
            # Unmapped and mapped again, the window shows its layout only if it paints anew.
            s.desktop.xdotool("windowminimize", "--sync", s.window)
            s.desktop.xdotool("windowactivate", "--sync", s.window)
            wait_until(lambda: shows_layout(s), GNOME_HOLDS_S - 3,
                       "the window did not repaint while GNOME held its answer")
            repainted = time.monotonic() - called
            print("repainted %.2f s after the call went out" % repainted, file=sys.stderr)
            self.assertLess(repainted, GNOME_HOLDS_S - 2)
            self.assertEqual(mock.errors_answered(), [], "GNOME answered before the repaint")
            # GNOME's late "cancelled": nobody is listening any more.
            wait_until(mock.errors_answered, GNOME_HOLDS_S + 5, "the mock never answered")
            hold(lambda: not s.error_boxes() and s.process.poll() is None, 1.5,
                 "a message showed, or the program ended, after the late error")
            self.assertEqual(mock.calls(), ["Shutdown"])
            self.assertEqual(s.bus.power_off_calls(), [])

    def test_refusal_in_time_shows_one_error_and_never_reaches_the_login_manager(self):
        for desktop, mocks, asked in REFUSING_DESKTOPS:
            with self.subTest(desktop), \
                    LumoraSession(PROGRAM, session_bus=PrivateSessionBus()) as s:
                started = {}
                for manager, methods, running in mocks:
                    add = s.session_bus.start_mock if running else s.session_bus.install_mock
                    started[manager.name] = add(manager, methods, s.env())
                s.start_countdown(1)
                s.wait_one_error(6)
                self.assertEqual(started[asked[0]].calls(), asked[1])
                self.assertEqual(s.bus.power_off_calls(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
