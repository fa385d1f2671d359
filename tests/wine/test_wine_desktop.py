"""Lumora.exe under Wine on a real X desktop, driven by X input, in a Wine prefix of
the test's own. At zero the real ExitWindowsEx runs: Wine asks each window to end its
session and stops the program, and nothing outside that prefix is touched."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from lumora_testing import BUTTON, HOURS_TEXT, SECONDS_TEXT, LumoraSession

EXE = os.environ["LUMORA_EXE"]


class WineDesktop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="lumora-wine-")
        cls.wine_env = {
            "WINEPREFIX": os.path.join(cls.dir, "prefix"),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        }
        env = dict(os.environ, DISPLAY="", **cls.wine_env)
        subprocess.run(["wineboot", "--init"], env=env, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=300)
        subprocess.run(["wineserver", "-w"], env=env, timeout=300)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, **cls.wine_env),
                       capture_output=True)
        shutil.rmtree(cls.dir, ignore_errors=True)

    def session(self):
        return LumoraSession(["wine", EXE], extra_env=self.wine_env, by_pid=False,
                             start_timeout=60)

    def test_opens_with_its_title_and_colours(self):
        with self.session() as s:
            s.assert_opens_as_laid_out(self)

    def test_minimized_title_counts_down_and_zero_ends_the_wine_session(self):
        with self.session() as s:
            d = s.desktop
            s.type_into(HOURS_TEXT, "0")
            s.type_into(SECONDS_TEXT, "5")
            s.click(BUTTON)
            started = time.monotonic()
            d.xdotool("windowminimize", s.window)
            title = s.wait_title(lambda t: t.startswith("Sisa waktu = "), 3)
            self.assertRegex(title, r"^Sisa waktu = 0 : 00 : 0[0-4]$")
            s.wait_title(lambda t: t == "Sisa waktu = 0 : 00 : 02", 4)
            s.process.wait(timeout=30)
            elapsed = time.monotonic() - started
            self.assertGreater(elapsed, 4.5)
            self.assertLess(elapsed, 12)
            # Only Wine's session ended: the desktop is still there and nobody asked the
            # login manager for anything.
            self.assertIsNone(d.xvfb.poll())
            self.assertEqual(s.bus.power_off_calls(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
