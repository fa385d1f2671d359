"""Lumora.exe under Wine on a real X desktop, driven by X input, in this build's Wine
prefixes (one per display scale). At zero the real ExitWindowsEx runs: Wine asks each
window to end its session and stops the program, and nothing outside the prefix is
touched."""

import os
import time
import unittest

import wineprefix
from lumora_testing import (BUTTON, HOURS_TEXT, LAYOUT_COLOURS, MINUTES_TEXT, SECONDS_TEXT,
                            LumoraSession)
from lumora_testing.session import MINIMIZED_TITLE_SECONDS

EXE = os.environ["LUMORA_EXE"]
PREFIXES = os.environ["LUMORA_WINE_PREFIXES"]


def wine_session(dpi=wineprefix.BASE_DPI):
    prefix = wineprefix.prefix(PREFIXES, dpi)
    extra = {k: v for k, v in wineprefix.wine_env(prefix).items()
             if k in wineprefix.SETTINGS or k == "WINEPREFIX"}
    return LumoraSession(["wine", EXE], extra_env=extra, by_pid=False, start_timeout=60)


class WineDesktop(unittest.TestCase):
    def tearDown(self):
        for dpi in (wineprefix.BASE_DPI, 192):
            wineprefix.stop(wineprefix.prefix(PREFIXES, dpi))

    def session(self):
        return wine_session()

    def test_opens_with_its_title_and_colours(self):
        with self.session() as s:
            s.assert_opens_as_laid_out(self)

    def test_minimized_title_counts_down_and_zero_ends_the_wine_session(self):
        with self.session() as s:
            d = s.desktop
            s.type_into(HOURS_TEXT, "0")
            s.type_into(SECONDS_TEXT, str(MINIMIZED_TITLE_SECONDS))
            s.click(BUTTON)
            started = time.monotonic()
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
        with wine_session(192) as s:
            d = s.desktop
            x, y, w, h = d.geometry(s.window)
            self.assertEqual((w, h), (480, 352))
            # Centred as it opens; the title bar shifts the client area down a little.
            self.assertLess(abs(x + w / 2 - d.width / 2), 4)
            self.assertLess(abs(y + h / 2 - d.height / 2), 30)
            screen = s.desktop.grab()
            for (cx, cy), colour in LAYOUT_COLOURS.items():
                self.assertEqual(screen.pixel(x + 2 * cx, y + 2 * cy), colour, (cx, cy))

    def test_three_digits_typed_at_192_dpi_count_down_whole(self):
        # Typed by X input: "100" minutes, not a cut "10", is 1 h 40 min.
        with wine_session(192) as s:
            s.type_into((2 * MINUTES_TEXT[0], 2 * MINUTES_TEXT[1]), "100")
            s.click((2 * BUTTON[0], 2 * BUTTON[1]))
            s.desktop.xdotool("windowminimize", s.window)
            title = s.wait_title(lambda t: t.startswith("Sisa waktu = "), 5)
            self.assertRegex(title, r"^Sisa waktu = 0?1 : 39 : 5\d$")


if __name__ == "__main__":
    unittest.main(verbosity=2)
