"""The real program inside a real desktop session, at zero, whichever desktop's: the session
asks its programs first. When they let it, the session ends and the login manager is asked
once, by the session manager; when one cancels, nothing is switched off, the program goes on
running and Lumora says nothing. A desktop's test names its session (SESSION), the method
Lumora calls (METHOD), and how its session looks when it goes on (assert_goes_on)."""

import os
import signal
import sys
import time

from lumora_testing import hold, wait_until

PROGRAM = os.environ["LUMORA_PROGRAM"]
CLIENT = os.environ["LUMORA_XSMP_CLIENT"]


class AtZero:
    SESSION = METHOD = None

    def report(self, s, case):
        request = wait_until(lambda: s.session_bus.request(self.METHOD), 5,
                             "%s was never called" % self.METHOD)
        print("%s, %s: Lumora called %s, answered (%s) %.4f s after its first message; "
              "logind got %s" % (self.SESSION.NAME, case, request[0], request[2],
                                 request[1] or -1, s.logind_calls()), file=sys.stderr)
        return request

    def assert_ends_cleanly(self, s):
        """Lumora ends with the session, with exit code 0: neither killed nor failing."""
        code = s.process.wait(timeout=10)
        how = ("killed by %s" % signal.Signals(-code).name) if code < 0 else "exit code %d" % code
        print("%s: Lumora ended with the session, %s" % (self.SESSION.NAME, how),
              file=sys.stderr)
        self.assertEqual(code, 0, "Lumora ended with the session, " + how)

    def test_programs_that_quit_when_asked_let_the_session_end_and_power_off(self):
        with self.SESSION(PROGRAM, CLIENT, "quit") as s:
            clicked = s.start_countdown(1)
            wait_until(lambda: s.manager.poll() is not None, 20, "the session did not end")
            ended = time.monotonic() - clicked
            s.wait_power_offs(1, 5)
            print("session ended %.2f s after the click" % ended, file=sys.stderr)
            self.assertIn("commitDataRequest", s.client_notes())
            self.assertIn("quit", s.client_notes())
            self.assert_ends_cleanly(s)
            # Asked by the session manager itself, which may let the user authorise it.
            hold(lambda: s.bus.power_off_calls() == [[True]], 1, "not exactly one PowerOff")
            self.assertEqual(s.stand_ins_called(), [])
            self.assertEqual(self.report(s, "a program quits")[2], "mr")

    def test_a_program_that_cancels_keeps_the_session_and_lumora_says_nothing(self):
        with self.SESSION(PROGRAM, CLIENT, "cancel") as s:
            s.start_countdown(1)
            wait_until(lambda: "cancelled" in s.client_notes(), 10,
                       "the session's program was never asked to save")
            self.wait_back(s)
            # Anything still to come would come now.
            hold(lambda: s.bus.power_off_calls() == [] and not s.error_boxes(), 2,
                 "a power-off or a message followed the cancel")
            self.assertTrue(s.client_running())
            self.assertNotIn("quit", s.client_notes())
            self.assertIsNone(s.process.poll())
            self.assertEqual(s.desktop.find_windows("^Lumora$", pid=s.pid), [s.window])
            self.assertEqual(s.error_boxes(), [])
            self.assert_goes_on(s)
            self.assertEqual(s.stand_ins_called(), [])
            self.assertEqual(self.report(s, "a program cancels")[2], "mr")
