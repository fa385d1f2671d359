"""The real program inside a real XFCE session, at zero: the session asks its programs
first. When they let it, the session ends and the login manager is asked once; when one
cancels, nothing is switched off, the program goes on running and Lumora says nothing."""

import os
import sys
import time
import unittest

from lumora_testing import BUTTON, SECONDS_TEXT, hold, wait_until
from lumora_testing.xfcesession import IDLE, XfceSession

PROGRAM = os.environ["LUMORA_PROGRAM"]
CLIENT = os.environ["LUMORA_XSMP_CLIENT"]


class XfceSessionAtZero(unittest.TestCase):
    def test_programs_that_quit_when_asked_let_the_session_end_and_power_off(self):
        with XfceSession(PROGRAM, CLIENT, "quit") as s:
            s.type_into(SECONDS_TEXT, "1")
            s.click(BUTTON)
            clicked = time.monotonic()
            wait_until(lambda: s.manager.poll() is not None, 20, "the session did not end")
            ended = time.monotonic() - clicked
            s.wait_power_offs(1, 5)
            print("session ended %.2f s after the click" % ended, file=sys.stderr)
            self.assertIn("commitDataRequest", s.client_notes())
            self.assertIn("quit", s.client_notes())
            self.assertEqual(s.process.wait(timeout=10), 0)
            # Asked by the session manager itself, which may let the user authorise it.
            hold(lambda: s.bus.power_off_calls() == [[True]], 1, "not exactly one PowerOff")
            self.assertEqual(s.stand_ins_called(), [])

    def test_a_program_that_cancels_keeps_the_session_and_lumora_says_nothing(self):
        with XfceSession(PROGRAM, CLIENT, "cancel") as s:
            s.type_into(SECONDS_TEXT, "1")
            s.click(BUTTON)
            wait_until(lambda: "cancelled" in s.client_notes(), 10,
                       "the session's program was never asked to save")
            wait_until(lambda: s.state() == IDLE, 10, "the session did not go back to idle")
            # Anything still to come would come now.
            hold(lambda: s.bus.power_off_calls() == [] and not s.error_boxes(), 2,
                 "a power-off or a message followed the cancel")
            self.assertTrue(s.client_running())
            self.assertNotIn("quit", s.client_notes())
            self.assertIsNone(s.process.poll())
            self.assertEqual(s.desktop.find_windows("^Lumora$", pid=s.pid), [s.window])
            self.assertEqual(s.error_boxes(), [])
            self.assertEqual(s.state(), IDLE)
            self.assertEqual(len(s.clients()), 2)
            self.assertEqual(s.stand_ins_called(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
