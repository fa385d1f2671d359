"""Faults at the end, with the real program: every way the login manager can fail
gives exactly one error message and a window that goes back to Idle, and no way of
clicking or closing makes the program crash or ask twice."""

import os
import time
import unittest

from lumora_testing import LumoraSession, hold, wait_until
from lumora_testing.layout import points

PROGRAM = os.environ["LUMORA_PROGRAM"]


def close_box(s, box, how):
    d = s.desktop
    d.xdotool("windowactivate", "--sync", box)
    if how == "close button":
        s.wm_close(box)
    else:
        d.key(how)
    wait_until(lambda: not s.error_boxes(), 5, "the message did not close with " + how)


class Faults(unittest.TestCase):
    def assert_back_to_idle_and_counts_again(self, s, requests_before):
        """Stop returns to Idle: the pickers take a new time and a start counts again."""
        s.click(points().button)
        s.start_countdown(1)
        if requests_before is not None:
            s.wait_power_offs(requests_before + 1, 8)
        box = s.wait_one_error(8)
        close_box(s, box, "Return")

    def test_each_refusal_gives_one_error_and_idle_after_stop(self):
        for error in ("org.freedesktop.DBus.Error.AccessDenied",
                      "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired",
                      "org.freedesktop.login1.BlockedByInhibitorLock"):
            with self.subTest(error=error), LumoraSession(PROGRAM) as s:
                s.bus.refuse_power_off(error)
                s.start_countdown(1)
                box = s.wait_one_error(5)
                self.assertEqual(len(s.bus.power_off_calls()), 1)
                close_box(s, box, "Return")
                self.assert_back_to_idle_and_counts_again(s, 1)
                self.assertIsNone(s.process.poll())

    def test_no_login_manager_gives_one_error(self):
        with LumoraSession(PROGRAM, logind=False) as s:
            s.start_countdown(1)
            box = s.wait_one_error(5)
            close_box(s, box, "Return")
            self.assert_back_to_idle_and_counts_again(s, None)

    def test_login_manager_that_never_answers_gives_one_error_after_the_timeout(self):
        with LumoraSession(PROGRAM) as s:
            s.bus.hang_power_off(seconds=60)
            started = s.start_countdown(1)
            s.desktop.wait_window("^Error$", timeout=12, pid=s.pid)
            elapsed = time.monotonic() - started
            # One tick, then the request's 5-second limit.
            self.assertGreater(elapsed, 5.5)
            self.assertLess(elapsed, 9)
            box = s.wait_one_error(0)
            close_box(s, box, "Return")
            self.assertIsNone(s.process.poll())

    def test_message_closes_by_enter_escape_and_close_button(self):
        with LumoraSession(PROGRAM) as s:
            s.bus.refuse_power_off("org.freedesktop.DBus.Error.AccessDenied")
            for n, how in enumerate(("Return", "Escape", "close button"), start=1):
                with self.subTest(how=how):
                    s.start_countdown(1)
                    box = s.wait_one_error(5)
                    close_box(s, box, how)
                    hold(lambda: s.process.poll() is None, 0.5, "the program ended")
                    self.assertEqual(len(s.bus.power_off_calls()), n)
                    s.click(points().button)  # Stop: back to Idle for the next round

    def test_quick_repeated_clicks_ask_once(self):
        with LumoraSession(PROGRAM) as s:
            s.type_into(points().seconds_text, "2")
            s.point_at(points().button)
            # Five clicks: start, stop, start, stop, start.
            s.desktop.xdotool("click", "--repeat", 5, "--delay", 40, 1)
            s.wait_power_offs(1, 6)
            hold(lambda: s.process.poll() is None and s.bus.power_off_calls() == [[False]], 3,
                 "a second request, or the program ended")
            # Four more: the count ended, so stop, start on "00" (nothing), ... no request.
            s.desktop.xdotool("click", "--repeat", 4, "--delay", 40, 1)
            hold(lambda: s.process.poll() is None and len(s.bus.power_off_calls()) == 1, 3,
                 "a second request, or the program ended")

    def test_closing_the_window_while_the_message_is_open(self):
        with LumoraSession(PROGRAM) as s:
            s.bus.refuse_power_off("org.freedesktop.DBus.Error.AccessDenied")
            s.start_countdown(1)
            box = s.wait_one_error(5)
            # The window waits behind its modal message and takes no input, closing included.
            s.wm_close(s.window)
            hold(lambda: s.process.poll() is None and s.error_boxes() == [box], 1.5,
                 "the window did not wait behind its message")
            # Once the message is closed, closing the window ends the program.
            close_box(s, box, "Return")
            s.wm_close(s.window)
            self.assertEqual(s.process.wait(timeout=5), 0)
            self.assertEqual(len(s.bus.power_off_calls()), 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
