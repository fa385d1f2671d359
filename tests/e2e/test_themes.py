"""The window keeps its own look on the desktops people use. Under each desktop set-up it
shows, to the pixel, what it shows on a desktop without a theme; idle and counting down,
every text stands out from what lies under it by at least 4.5:1 (WCAG relative
luminance), measured from the screen's pixels, and every picker draws its digits."""

import json
import os
import unittest

from lumora_testing import LumoraSession, wait_until
from lumora_testing.contrast import assert_texts_stand_out, text_boxes
from lumora_testing.desktop_setups import SETUPS, desktop_setup
from lumora_testing.layout import layout, points

PROGRAM = os.environ["LUMORA_PROGRAM"]
LAYOUT = layout()
MINIMUM_CONTRAST = 4.5


class Themes(unittest.TestCase):
    def test_every_text_stands_out_idle_and_counting(self):
        report = {}
        client = (0, 0) + tuple(LAYOUT["client"])
        default_look = None
        for setup in SETUPS:
            with self.subTest(desktop=setup), desktop_setup(setup) as env, \
                    LumoraSession(PROGRAM, extra_env=env) as s:
                results = report[setup] = {}
                s.desktop.xdotool("mousemove", 0, 0)
                # The whole window, to the pixel, as on the desktop without a theme.
                look = s.picture(client)
                default_look = default_look or look
                self.assertTrue(look == default_look, "the window looks different")
                assert_texts_stand_out(self, s, "idle", results, MINIMUM_CONTRAST)
                s.type_into(points().minutes_text, "30")
                s.click(points().button)
                s.desktop.xdotool("mousemove", 0, 0)
                # Counting down once the first tick has written the pickers.
                box = text_boxes()["Combo3"]
                first = self.digits(s, box)
                wait_until(lambda: self.digits(s, box) != first, 3, "the seconds never changed")
                assert_texts_stand_out(self, s, "counting", results, MINIMUM_CONTRAST)
        out = os.environ.get("LUMORA_CONTRAST_REPORT")
        if out:
            with open(out, "w") as f:
                json.dump({k: {"%s %s" % n: round(r, 2) for n, r in v.items()}
                           for k, v in report.items()}, f, indent=1)

    @staticmethod
    def digits(s, box):
        x, y, _, _ = s.desktop.geometry(s.window)
        screen = s.desktop.grab()
        bx, by, w, h = box
        return [screen.pixel(x + bx + i, y + by + j) for j in range(h) for i in range(w)]


if __name__ == "__main__":
    unittest.main(verbosity=2)
