#!/usr/bin/python3
"""Makes docs/screenshot.png from the real program: it runs on a throwaway X desktop
with a mock login manager, counts down from 00:30:00 for two seconds, and is grabbed
with its window frame.

    /usr/bin/python3 scripts/screenshot.py build/window/lumora docs/screenshot.png
"""

import os
import site
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The test support package and the picture tool, as ctest finds them through PYTHONPATH.
for folder in ("tests", "resources"):
    site.addsitedir(os.path.join(ROOT, folder))
# The places of the controls, as the build that made the program wrote them from layout.h.
if len(sys.argv) > 1:
    os.environ.setdefault("LUMORA_LAYOUT_JSON", os.path.join(
        os.path.dirname(os.path.dirname(os.path.abspath(sys.argv[1]))), "tests", "layout.json"))

from lumora_testing import (BUTTON, BUTTON_CAPTION_BOX, MINUTES_TEXT, SECONDS_BOX,  # noqa: E402
                            LumoraSession, run_tool)


def main(program, out):
    with LumoraSession(program) as s:
        s.type_into(MINUTES_TEXT, "30")
        # Running once the caption turns; then two ticks, to 00:29:58.
        s.click_and_wait_change(BUTTON, BUTTON_CAPTION_BOX)
        s.desktop.xdotool("mousemove", 0, 0)
        for _ in range(2):
            s.wait_picture_changes(SECONDS_BOX, 3)
        x, y, w, h = s.desktop.geometry(s.window)
        props = run_tool(["xprop", "-id", s.window, "_NET_FRAME_EXTENTS"], env=s.desktop.env)
        left, right, top, bottom = (int(v) for v in props.split("=")[1].split(","))
        s.desktop.grab().save_png(out, (x - left, y - top, w + left + right, h + top + bottom))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
