"""The real program on a real X desktop, driven by X input like a person would."""

import os
import subprocess
import time
import unittest

from lumora_testing import LumoraSession, hold, wait_until
from lumora_testing.layout import points
from lumora_testing.session import MINIMIZED_TITLE_SECONDS

PROGRAM = os.environ["LUMORA_PROGRAM"]


class LinuxDesktop(unittest.TestCase):
    def test_opens_centred_with_its_title_colours_and_no_maximize(self):
        with LumoraSession(PROGRAM) as s:
            s.assert_opens_as_laid_out(self)
            d = s.desktop
            props = subprocess.run(["xprop", "-id", s.window], env=d.env, capture_output=True,
                                   text=True).stdout
            allowed = [l for l in props.splitlines() if l.startswith("_NET_WM_ALLOWED_ACTIONS")]
            self.assertIn("_NET_WM_ACTION_MINIMIZE", allowed[0])
            self.assertNotIn("MAXIMIZE", allowed[0])
            self.assertIn("Icon (32 x 32)", props)
            self.assertIn("Icon (16 x 16)", props)

    def test_minimized_title_counts_down_and_zero_powers_off_once(self):
        with LumoraSession(PROGRAM) as s:
            d = s.desktop
            s.type_into(points().hours_text, "0")   # typed
            s.click(points().seconds_arrow)        # picked from the list: "00" + steps down
            s.wait_list_open()
            d.key(*["Down"] * MINIMIZED_TITLE_SECONDS, "Return")
            s.click(points().button)
            started = time.monotonic()
            s.watch_minimized_title()
            self.assertEqual(s.bus.power_off_calls(), [])
            s.wait_power_offs(1, 6)
            elapsed = time.monotonic() - started
            self.assertGreater(elapsed, MINIMIZED_TITLE_SECONDS - 0.5)
            self.assertLess(elapsed, MINIMIZED_TITLE_SECONDS + 1.5)
            hold(lambda: s.bus.power_off_calls() == [[False]] and s.error_boxes() == [], 2,
                 "a second request or a message followed")

    def test_refusal_shows_one_error_and_stop_returns_to_idle(self):
        with LumoraSession(PROGRAM) as s:
            d = s.desktop
            s.bus.refuse_power_off("org.freedesktop.DBus.Error.AccessDenied")
            s.start_countdown(2)
            box = s.wait_one_error(6)
            self.assertEqual(len(s.bus.power_off_calls()), 1)
            d.xdotool("windowactivate", "--sync", box)
            d.key("Return")
            wait_until(lambda: not s.error_boxes(), 5, "the message did not close")
            # "Stop" brings back Idle: the pickers take typing again and a start counts anew.
            s.click(points().button)
            s.start_countdown(1)
            s.wait_power_offs(2, 5)
            d.wait_window("^Error$", timeout=5, pid=s.pid)

    def test_closing_while_counting_ends_the_program_and_sends_nothing(self):
        with LumoraSession(PROGRAM) as s:
            s.type_into(points().seconds_text, "3")
            started = time.monotonic()
            # Running once the caption turns to "Stop".
            s.click_and_wait_change(points().button, points().button_caption_box)
            s.desktop.key("alt+F4")
            self.assertEqual(s.process.wait(timeout=5), 0)
            # The request would have come at zero, three seconds after the click.
            hold(lambda: s.bus.power_off_calls() == [], started + 4 - time.monotonic(),
                 "a power-off request arrived")


if __name__ == "__main__":
    unittest.main(verbosity=2)
