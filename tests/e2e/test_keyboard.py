"""The window driven by the keyboard alone, by real X key events: Enter and keypad Enter
on the focused button start and stop the countdown, and Tab to the picture strip shows
a frame round it."""

import os
import unittest

from lumora_testing import LumoraSession, wait_until
from lumora_testing.layout import layout, points

PROGRAM = os.environ["LUMORA_PROGRAM"]
LAYOUT = layout()


class Keyboard(unittest.TestCase):
    def area(self, s, rect):
        """The pixels of a part of the client area as it shows now, in one list."""
        return [p for row in s.picture(rect) for p in row]

    def wait_area(self, s, rect, predicate, message):
        wait_until(lambda: predicate(self.area(s, rect)), 5, message)

    def test_enter_on_the_focused_button_starts_and_stops(self):
        button = LAYOUT["Command1"]["rect"]
        seconds = LAYOUT["pickers"]["Combo3"]["rect"]
        for key in ("Return", "KP_Enter"):
            with self.subTest(key=key), LumoraSession(PROGRAM) as s:
                s.desktop.xdotool("mousemove", 0, 0)
                idle = self.area(s, button)  # "Mulai", with the focus on it
                s.type_into(points().minutes_text, "30")
                # Back to the button, the way the focus goes.
                s.desktop.key("shift+Tab", "shift+Tab")
                self.wait_area(s, button, lambda a: a == idle, "the focus never came back")
                picker_idle = self.area(s, seconds)
                s.desktop.key(key)
                self.wait_area(s, button, lambda a: a != idle, "the caption did not change")
                # Counting: the seconds picker is disabled and shows the time left.
                self.wait_area(s, seconds, lambda a: a != picker_idle,
                               "the seconds picker never changed")
                s.desktop.key(key)
                self.wait_area(s, button, lambda a: a == idle, "Stop did not bring Mulai")
                self.assertEqual(s.bus.power_off_calls(), [])

    def test_tab_to_the_picture_strip_shows_a_frame(self):
        strip = LAYOUT["Picture1"]
        with LumoraSession(PROGRAM) as s:
            s.desktop.xdotool("mousemove", 0, 0)
            unfocused = self.area(s, strip)
            # The button, then the three pickers, then the strip.
            s.desktop.key("Tab", "Tab", "Tab", "Tab")
            self.wait_area(s, strip, lambda a: a != unfocused, "no frame appeared")
            changed = [p for p, q in zip(self.area(s, strip), unfocused) if p != q]
            self.assertTrue(all(p == (0, 0, 0) for p in changed), set(changed))
            self.assertGreater(len(changed), strip[3] // 2)
            s.desktop.key("Tab")
            self.wait_area(s, strip, lambda a: a == unfocused, "the frame stayed")


if __name__ == "__main__":
    unittest.main(verbosity=2)
