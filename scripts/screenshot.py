#!/usr/bin/python3
"""Makes a screenshot of the real program for the README: it runs on a throwaway X
desktop with a mock login manager, under one of the desktop set-ups the end-to-end tests
use, counts down from 00:30:00 for two seconds, and is grabbed with its window frame.

    /usr/bin/python3 scripts/screenshot.py build/window/lumora docs/screenshot.png
    /usr/bin/python3 scripts/screenshot.py build/window/lumora docs/screenshot-dark.png \\
        "gtk3 Adwaita-dark"

The set-ups are listed in tests/e2e/desktop_setups.py; "default" when none is named.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from desktop_setups import desktop_setup  # noqa: E402
from lumora_session import BUTTON, MINUTES_TEXT, LumoraSession  # noqa: E402


def main(program, out, setup="default"):
    with desktop_setup(setup) as env, LumoraSession(program, extra_env=env) as s:
        s.type_into(MINUTES_TEXT, "30")
        s.click(BUTTON)
        time.sleep(2.3)
        s.desktop.xdotool("mousemove", 0, 0)
        x, y, w, h = s.desktop.geometry(s.window)
        props = subprocess.run(["xprop", "-id", s.window, "_NET_FRAME_EXTENTS"],
                               env=s.desktop.env, capture_output=True, text=True).stdout
        left, right, top, bottom = (int(v) for v in props.split("=")[1].split(","))
        s.desktop.grab().save_png(out, (x - left, y - top, w + left + right, h + top + bottom))


if __name__ == "__main__":
    main(*sys.argv[1:])
