#!/usr/bin/python3
"""Makes docs/screenshot.png from the real program: it runs on a throwaway X desktop
with a mock login manager, counts down from 00:30:00 for two seconds, and is grabbed
with its window frame.

    /usr/bin/python3 scripts/screenshot.py build/window/lumora docs/screenshot.png
"""

import os
import site
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The test support package and the picture tool, as ctest finds them through PYTHONPATH.
for folder in ("tests", "resources"):
    site.addsitedir(os.path.join(ROOT, folder))

from lumora_testing import BUTTON, MINUTES_TEXT, LumoraSession, run_tool  # noqa: E402


def main(program, out):
    with LumoraSession(program) as s:
        s.type_into(MINUTES_TEXT, "30")
        s.click(BUTTON)
        time.sleep(2.3)
        s.desktop.xdotool("mousemove", 0, 0)
        x, y, w, h = s.desktop.geometry(s.window)
        props = run_tool(["xprop", "-id", s.window, "_NET_FRAME_EXTENTS"], env=s.desktop.env)
        left, right, top, bottom = (int(v) for v in props.split("=")[1].split(","))
        s.desktop.grab().save_png(out, (x - left, y - top, w + left + right, h + top + bottom))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
