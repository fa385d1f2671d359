"""The real program inside a real GNOME session, gnome-session without its shell (see
gnomesession). At zero (see session_at_zero) Lumora asks with Shutdown, which gnome-session
answers once it has asked its programs; unlike the other desktops it answers a program's
cancel with an error in time, and Lumora says so. While counting, Lumora holds off the idle
suspend, and neither keeps the screen on nor holds up a logout. A session manager that goes
away ends Lumora with exit code 0, as the end of its session does."""

import os
import signal
import unittest

from lumora_testing import hold, wait_until
from lumora_testing.gnomesession import GnomeSession
from lumora_testing.layout import layout, points
from session_at_zero import CLIENT, PROGRAM, AtZero

APP_ID = os.environ["LUMORA_APP_ID"]
REASON = layout()["texts"]["stayAwake"]
# gnome-session's inhibitor flags: logging out, idle suspend, and the session going idle
# (which keeps the screen on).
LOGOUT, SUSPEND, IDLE = 1, 4, 8


class GnomeSessionAtZero(AtZero, unittest.TestCase):
    SESSION = GnomeSession
    METHOD = "Shutdown"
    # Replaced below: here a cancel at once reaches Lumora.
    test_a_program_that_cancels_keeps_the_session_and_lumora_says_nothing = None

    def test_a_program_that_cancels_keeps_the_session_and_lumora_says_so(self):
        with GnomeSession(PROGRAM, CLIENT, "cancel") as s:
            s.start_countdown(1)
            s.wait_one_error(10)
            hold(lambda: s.bus.power_off_calls() == [], 1, "a power-off followed the cancel")
            self.assertIn("cancelled", s.client_notes())
            self.assertTrue(s.client_running())
            self.assertIsNone(s.process.poll())
            self.assertIsNone(s.manager.poll())
            self.assertEqual(len(s.clients()), 2)
            self.assertEqual(s.stand_ins_called(), [])
            self.assertEqual(self.report(s, "a program cancels")[2], "err")


class GnomeSessionWhileCounting(unittest.TestCase):
    def start_five_minutes(self, s):
        s.type_into(points().minutes_text, "5")
        s.click_and_wait_change(points().button, points().button_caption_box)

    def test_idle_suspend_is_held_off_from_mulai_to_stop_and_nothing_else(self):
        with GnomeSession(PROGRAM, CLIENT, "quit") as s:
            def flags():
                return {flag: s.is_inhibited(flag) for flag in (LOGOUT, SUSPEND, IDLE)}
            nothing = {LOGOUT: False, SUSPEND: False, IDLE: False}
            self.assertEqual(flags(), nothing)
            self.assertEqual(s.inhibitors(), [])

            self.start_five_minutes(s)
            wait_until(lambda: s.is_inhibited(SUSPEND), 5, "idle suspend was not held off")
            self.assertEqual(flags(), {LOGOUT: False, SUSPEND: True, IDLE: False})
            self.assertEqual(s.inhibitors(), [{"app_id": APP_ID, "reason": REASON,
                                               "flags": SUSPEND, "xid": int(s.window)}])

            s.click_and_wait_change(points().button, points().button_caption_box)
            wait_until(lambda: not s.is_inhibited(SUSPEND), 5, "the hold outlived Stop")
            self.assertEqual(flags(), nothing)
            self.assertEqual(s.inhibitors(), [])
            hold(lambda: s.bus.power_off_calls() == [], 1, "a power-off request arrived")

    def test_a_session_manager_that_dies_ends_lumora_with_exit_code_0(self):
        with GnomeSession(PROGRAM, CLIENT, "quit") as s:
            self.start_five_minutes(s)
            os.kill(s.manager.pid, signal.SIGKILL)
            # libICE's own handler would end it with 1.
            self.assertEqual(s.process.wait(timeout=5), 0)
            self.assertEqual(s.bus.power_off_calls(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
