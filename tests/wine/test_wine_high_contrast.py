"""Lumora.exe in high contrast under Wine, at 96 and 144 DPI, in a prefix whose system
colours are black and white. Wine cannot turn high contrast on, so the program is
LumoraHighContrast.exe, Lumora.exe with its switch answered from the registry, and a peer
program in the same Wine session (lumora_peer.exe) flips it and tells the window as Windows
does. Turned on with WM_SETTINGCHANGE, no pixel of the window is its yellow or the button's
pink, and every text, the strip's words included, stands out from what lies under it by at
least 7:1 on the screen's pixels, idle and counting; turned off while counting, with
WM_SYSCOLORCHANGE, the window's own colours come back where the layout puts them and the
countdown goes on."""

import os
import unittest

from lumora_testing import wait_until
from lumora_testing.contrast import assert_texts_stand_out, own_colours, pixels_in
from lumora_testing.layout import layout, points, scaled
from lumora_testing.wine import BLACK_AND_WHITE, WineSession

EXE = os.environ["LUMORA_EXE"]
PEER = os.environ["LUMORA_PEER"]
PREFIXES = os.environ["LUMORA_WINE_PREFIXES"]
MINIMUM_CONTRAST = 7
SCALES = {96: 1, 144: 1.5}
# The layout's points that show the window's own colours and lie on no picker: the
# pickers are the system's, black and white in this prefix either way.
OWN_POINTS = {p: c for p, c in points().layout_colours.items()
              if not any(b[0] <= p[0] < b[0] + b[2] and b[1] <= p[1] < b[1] + b[3]
                         for _, _, b in points().pickers())}


class WineHighContrast(unittest.TestCase):
    def switch(self, s, on, how):
        self.assertEqual(s.run_wine([PEER, "contrast", "1" if on else "0", how]), "answer 0")

    def own_look_shows(self, s, scale):
        return s.colours_at(OWN_POINTS, scale) == OWN_POINTS

    def assert_high_contrast(self, s, scale, state, results):
        client = (0, 0) + scaled(layout()["client"], scale)
        self.assertEqual(pixels_in(s.picture(client), own_colours()), 0,
                         "%s: the window still shows its yellow or pink" % state)
        assert_texts_stand_out(self, s, state, results, MINIMUM_CONTRAST, scale, strip=True,
                               pickers_drawn=False)

    def test_high_contrast_both_ways_while_counting(self):
        lowest = {}
        for dpi, scale in SCALES.items():
            with self.subTest(dpi=dpi), WineSession(EXE, PREFIXES, dpi, BLACK_AND_WHITE) as s:
                s.desktop.xdotool("mousemove", 0, 0)
                # The switch lives in the prefix, and an earlier run may have left it on.
                self.switch(s, False, "settingchange")
                self.assertTrue(self.own_look_shows(s, scale), "not the window's own look")

                results = {}
                self.switch(s, True, "settingchange")
                wait_until(lambda: not self.own_look_shows(s, scale), 5,
                           "high contrast did not show")
                self.assert_high_contrast(s, scale, "idle", results)

                s.type_into(scaled(points().minutes_text, scale), "30")
                s.click(scaled(points().button, scale))
                s.desktop.xdotool("mousemove", 0, 0)
                seconds = scaled(points().seconds_box, scale)
                s.wait_picture_changes(seconds, 5)
                self.assert_high_contrast(s, scale, "counting", results)

                self.switch(s, False, "syscolorchange")
                wait_until(lambda: self.own_look_shows(s, scale), 5,
                           "the window's own look did not come back")
                s.wait_picture_changes(seconds, 3)  # still counting
                lowest[dpi] = min(results.values())
        print("lowest contrast in high contrast: %s" % ", ".join(
            "%d DPI %.2f" % item for item in lowest.items()))


if __name__ == "__main__":
    unittest.main(verbosity=2)
