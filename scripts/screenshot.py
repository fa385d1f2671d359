#!/usr/bin/python3
"""Makes a screenshot of the real program for the README: it runs on a throwaway X
desktop with a mock login manager, under one of the desktop set-ups the end-to-end tests
use, and is grabbed with its window frame.

    /usr/bin/python3 scripts/screenshot.py build/window/lumora docs/screenshot.png
    /usr/bin/python3 scripts/screenshot.py build/window/lumora docs/screenshot-dark.png \\
        "gtk3 Adwaita-dark" message

The set-ups are listed in tests/lumora_testing/desktop_setups.py ("default" when none
is named).
The scene is "counting" (the default: two seconds into a countdown from 00:30:00) or
"message": the countdown has reached zero, the mock login manager has refused, and the
error message, which follows the desktop's theme, stands beside the window.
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
                            SECONDS_TEXT, LumoraSession, run_tool, wait_until)
from lumora_testing.desktop_setups import desktop_setup  # noqa: E402

GAP = 12  # between the window and the message, in pixels


def framed(s, wid):
    """(left, top, right, bottom) of a window with its frame, on the screen."""
    x, y, w, h = s.desktop.geometry(wid)
    props = run_tool(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], env=s.desktop.env)
    left, right, top, bottom = (int(v) for v in props.split("=")[1].split(","))
    return x - left, y - top, x + w + right, y + h + bottom


def main(program, out, setup="default", scene="counting"):
    with desktop_setup(setup) as env, LumoraSession(program, extra_env=env) as s:
        windows = [s.window]
        if scene == "message":
            # Room on the right for the message.
            s.desktop.xdotool("windowmove", "--sync", s.window, GAP, 4 * GAP)
            s.bus.refuse_power_off("org.freedesktop.DBus.Error.AccessDenied")
            s.type_into(SECONDS_TEXT, "1")
            s.click(BUTTON)
            s.desktop.xdotool("mousemove", 0, 0)
            box = s.desktop.wait_window("^Error$", timeout=10, pid=s.pid)
            _, top, right, _ = framed(s, s.window)
            # Beside the window; where it lands exactly is the window manager's choice.
            s.desktop.xdotool("windowmove", "--sync", box, right + GAP, top + GAP)
            wait_until(lambda: framed(s, box)[0] > right, 5, "the message stayed")
            windows.append(box)
        else:
            s.type_into(MINUTES_TEXT, "30")
            # Running once the caption turns; then two ticks, to 00:29:58.
            s.click_and_wait_change(BUTTON, BUTTON_CAPTION_BOX)
            s.desktop.xdotool("mousemove", 0, 0)
            for _ in range(2):
                s.wait_picture_changes(SECONDS_BOX, 3)
        edges = [framed(s, w) for w in windows]
        left, top = max(min(e[0] for e in edges), 0), max(min(e[1] for e in edges), 0)
        right, bottom = max(e[2] for e in edges), max(e[3] for e in edges)
        s.desktop.grab().save_png(out, (left, top, right - left, bottom - top))


if __name__ == "__main__":
    main(*sys.argv[1:])
