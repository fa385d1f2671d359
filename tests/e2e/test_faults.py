"""Faults at the end, with the real program: every way the login manager can fail
gives exactly one error message and a window that goes back to Idle, and no way of
clicking or closing makes the program crash or ask twice."""

import os
import time
import unittest

from lumora_testing import BUTTON, SECONDS_TEXT, LumoraSession, hold, wait_until

PROGRAM = os.environ["LUMORA_PROGRAM"]


def start_one_second(s):
    s.type_into(SECONDS_TEXT, "1")
    s.click(BUTTON)
    return time.monotonic()


def wait_one_error(test, s, within):
    """Waits for the error message, then makes sure no second one follows."""
    box = s.desktop.wait_window("^Error$", timeout=within, pid=s.pid)
    hold(lambda: s.error_boxes() == [box], 1, "not just the one message")
    return box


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
        s.click(BUTTON)
        start_one_second(s)
        if requests_before is not None:
            s.wait_power_offs(requests_before + 1, 8)
        box = wait_one_error(self, s, 8)
        close_box(s, box, "Return")

    def test_each_refusal_gives_one_error_and_idle_after_stop(self):
        for error in ("org.freedesktop.DBus.Error.AccessDenied",
                      "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired",
                      "org.freedesktop.login1.BlockedByInhibitorLock"):
            with self.subTest(error=error), LumoraSession(PROGRAM) as s:
                s.bus.refuse_power_off(error)
                start_one_second(s)
                box = wait_one_error(self, s, 5)
                self.assertEqual(len(s.bus.power_off_calls()), 1)
                close_box(s, box, "Return")
                self.assert_back_to_idle_and_counts_again(s, 1)
                self.assertIsNone(s.process.poll())

    def test_no_login_manager_gives_one_error(self):
        with LumoraSession(PROGRAM, logind=False) as s:
            start_one_second(s)
            box = wait_one_error(self, s, 5)
            close_box(s, box, "Return")
            self.assert_back_to_idle_and_counts_again(s, None)

    def test_login_manager_that_never_answers_gives_one_error_after_the_timeout(self):
        with LumoraSession(PROGRAM) as s:
            s.bus.hang_power_off(seconds=60)
            started = start_one_second(s)
            box = s.desktop.wait_window("^Error$", timeout=12, pid=s.pid)
            elapsed = time.monotonic() - started
            # One tick, then the request's 5-second limit.
            self.assertGreater(elapsed, 5.5)
            self.assertLess(elapsed, 9)
            hold(lambda: s.error_boxes() == [box], 1, "not just the one message")
            close_box(s, box, "Return")
            self.assertIsNone(s.process.poll())

    def test_message_closes_by_enter_escape_and_close_button(self):
        with LumoraSession(PROGRAM) as s:
            s.bus.refuse_power_off("org.freedesktop.DBus.Error.AccessDenied")
            for n, how in enumerate(("Return", "Escape", "close button"), start=1):
                with self.subTest(how=how):
                    start_one_second(s)
                    box = wait_one_error(self, s, 5)
                    close_box(s, box, how)
                    hold(lambda: s.process.poll() is None, 0.5, "the program ended")
                    self.assertEqual(len(s.bus.power_off_calls()), n)
                    s.click(BUTTON)  # Stop: back to Idle for the next round

    def test_quick_repeated_clicks_ask_once(self):
        with LumoraSession(PROGRAM) as s:
            s.type_into(SECONDS_TEXT, "2")
            left, top, _, _ = s.desktop.geometry(s.window)
            s.desktop.xdotool("mousemove", "--sync", left + BUTTON[0], top + BUTTON[1])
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
            start_one_second(s)
            box = wait_one_error(self, s, 5)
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
