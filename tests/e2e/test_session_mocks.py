"""The real program at zero with a mock desktop session manager on its private session bus:
GNOME holding its answer back does not freeze the window, and a late error shows nothing;
a refusal in time shows the one error message and goes no further."""

import os
import sys
import time
import unittest

from lumora_session import LAYOUT_COLOURS, SECONDS_TEXT, BUTTON, LumoraSession

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from sessionbus import GNOME, XFCE, PrivateSessionBus, hold, refuse  # noqa: E402

PROGRAM = os.environ["LUMORA_PROGRAM"]
GNOME_HOLDS_S = 10
# What GNOME answers, late, when someone presses Cancel in its dialog.
CANCELLED = "org.freedesktop.DBus.Error.Failed"


def shows_layout(s):
    x, y, _, _ = s.desktop.geometry(s.window)
    screen = s.desktop.grab()
    return all(screen.pixel(x + cx, y + cy) == colour
               for (cx, cy), colour in LAYOUT_COLOURS.items())


class SessionManagerMocks(unittest.TestCase):
    def test_window_repaints_while_gnome_holds_its_answer_and_a_late_error_shows_nothing(self):
        with LumoraSession(PROGRAM, session_bus=PrivateSessionBus()) as s:
            env = s.session_bus.env(s.bus.env())
            mock = s.session_bus.start_mock(
                GNOME, {"Shutdown": ("", hold(GNOME_HOLDS_S, then=refuse(CANCELLED)))}, env)
            s.type_into(SECONDS_TEXT, "1")
            s.click(BUTTON)
            s.desktop.wait_until(lambda: mock.calls() == ["Shutdown"], 5,
                                 "Shutdown was never called")
            called = time.monotonic()
            # Unmapped and mapped again, the window shows its layout only if it paints anew.
            s.desktop.xdotool("windowminimize", "--sync", s.window)
            s.desktop.xdotool("windowactivate", "--sync", s.window)
            s.desktop.wait_until(lambda: shows_layout(s), GNOME_HOLDS_S - 3,
                                 "the window did not repaint while GNOME held its answer")
            repainted = time.monotonic() - called
            print("repainted %.2f s after the call went out" % repainted, file=sys.stderr)
            self.assertLess(repainted, GNOME_HOLDS_S - 2)
            self.assertEqual(mock.errors_answered(), [], "GNOME answered before the repaint")
            # GNOME's late "cancelled": nobody is listening any more.
            s.desktop.wait_until(mock.errors_answered, GNOME_HOLDS_S + 5,
                                 "the mock never answered")
            time.sleep(1.5)
            self.assertEqual(s.error_boxes(), [])
            self.assertIsNone(s.process.poll())
            self.assertEqual(mock.calls(), ["Shutdown"])
            self.assertEqual(s.bus.power_off_calls(), [])

    def test_refusal_in_time_shows_one_error_and_never_reaches_the_login_manager(self):
        with LumoraSession(PROGRAM, session_bus=PrivateSessionBus()) as s:
            env = s.session_bus.env(s.bus.env())
            mock = s.session_bus.start_mock(
                XFCE, {"Shutdown": ("b", refuse("org.xfce.SessionManager.Error.Failed"))}, env)
            s.type_into(SECONDS_TEXT, "1")
            s.click(BUTTON)
            box = s.desktop.wait_window("^Error$", timeout=6, pid=s.pid)
            time.sleep(1)
            self.assertEqual(s.error_boxes(), [box])
            self.assertEqual(mock.calls(), ["Shutdown True"])
            self.assertEqual(s.bus.power_off_calls(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
