"""Lumora.exe under Wine on a real X desktop, driven by X input, in this build's Wine
prefixes (one per display scale). At zero the real ExitWindowsEx runs: Wine asks each
window to end its session and stops the program, and nothing outside the prefix is
touched."""

import os
import time
import unittest

from lumora_testing.layout import points, scaled, texts, title_pattern
from lumora_testing.session import MINIMIZED_TITLE_SECONDS
from lumora_testing.wine import WineSession

EXE = os.environ["LUMORA_EXE"]
PREFIXES = os.environ["LUMORA_WINE_PREFIXES"]


class WineDesktop(unittest.TestCase):
    def test_opens_with_its_title_and_colours(self):
        with WineSession(EXE, PREFIXES) as s:
            s.assert_opens_as_laid_out(self)

    def test_minimized_title_counts_down_and_zero_ends_the_wine_session(self):
        with WineSession(EXE, PREFIXES) as s:
            d = s.desktop
            s.type_into(points().hours_text, "0")
            started = s.start_countdown(MINIMIZED_TITLE_SECONDS)
            s.watch_minimized_title()
            s.process.wait(timeout=30)
            elapsed = time.monotonic() - started
            self.assertGreater(elapsed, MINIMIZED_TITLE_SECONDS - 0.5)
            self.assertLess(elapsed, MINIMIZED_TITLE_SECONDS + 7)
            # Only Wine's session ended: the desktop is still there and nobody asked the
            # login manager for anything.
            self.assertIsNone(d.xvfb.poll())
            self.assertEqual(s.bus.power_off_calls(), [])

    def test_opens_at_twice_the_size_at_192_dpi(self):
        # Lumora.exe's manifest makes it DPI-aware: laid out anew, not stretched.
        with WineSession(EXE, PREFIXES, 192) as s:
            s.assert_opens_as_laid_out(self, scale=2)

    def test_three_digits_typed_at_192_dpi_count_down_whole(self):
        # Typed by X input: "100" minutes, not a cut "10", is 1 h 40 min.
        with WineSession(EXE, PREFIXES, 192) as s:
            s.type_into(scaled(points().minutes_text, 2), "100")
            s.click(scaled(points().button, 2))
            s.desktop.xdotool("windowminimize", s.window)
            title = s.wait_title(lambda t: t.startswith(texts()["timeLeft"]), 5)
            self.assertRegex(title, title_pattern("0?1", "39", r"5\d"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
