"""The README's picture of the window is what the program shows today, to the pixel: the
same script that made docs/screenshot.png makes it again from the built program, on the
plain desktop. Any change of a place, size, colour, font or text of the window shows up
here, whichever layer it came from; when it is meant, remake the picture with
scripts/screenshot.py."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAM = os.environ["LUMORA_PROGRAM"]


class Screenshot(unittest.TestCase):
    def test_readme_picture_is_the_window_as_it_shows_now(self):
        committed = os.path.join(ROOT, "docs", "screenshot.png")
        with tempfile.TemporaryDirectory() as tmp:
            made = os.path.join(tmp, "screenshot.png")
            subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "screenshot.py"),
                            PROGRAM, made], check=True, stdin=subprocess.DEVNULL, timeout=120)
            # One PNG writer made both, so equal pixels are equal bytes.
            with open(made, "rb") as a, open(committed, "rb") as b:
                self.assertTrue(a.read() == b.read(),
                                "the window no longer looks like docs/screenshot.png")


if __name__ == "__main__":
    unittest.main()
