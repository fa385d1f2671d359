#!/usr/bin/python3
"""Makes a screenshot of the real program for the README: it runs on a throwaway X
desktop with a mock login manager, under one of the desktop set-ups the end-to-end tests
use, and is grabbed with its window frame.

    /usr/bin/python3 scripts/screenshot.py build/window/qt/lumora docs/screenshot.png
    /usr/bin/python3 scripts/screenshot.py build/window/qt/lumora docs/screenshot-dark.png \\
        "gtk3 Adwaita-dark" message

The set-ups are listed in tests/lumora_testing/desktop_setups.py ("default" when none
is named).
The scene is "counting" (the default: a countdown from 00:30:01 at its first tick) or
"message": the countdown has reached zero, the mock login manager has refused, and the
error message, which follows the desktop's theme, stands beside the window.
"""

import os
import site
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The test support package and the picture tool, as ctest finds them through PYTHONPATH.
for folder in ("tests", "resources"):
    site.addsitedir(os.path.join(ROOT, folder))
# The places of the controls, as the build that made the program wrote them from layout.h.
if len(sys.argv) > 1:
    os.environ.setdefault("LUMORA_LAYOUT_JSON", os.path.join(
        os.path.dirname(os.path.dirname(os.path.abspath(sys.argv[1]))), "tests", "layout.json"))

from lumora_testing import (BUTTON, BUTTON_CAPTION_BOX, HOURS_BOX, MINUTES_BOX,  # noqa: E402
                            MINUTES_TEXT, SECONDS_BOX, SECONDS_TEXT, LumoraSession, run_tool,
                            wait_for, wait_until)
from lumora_testing.desktop_setups import desktop_setup  # noqa: E402

GAP = 12  # between the window and the message, in pixels
# Looks at the screen can be more than a second apart on a busy machine, and then the one
# second that shows the first tick can go by unseen; the countdown is started again.
COUNTING_TRIES = 5


def framed(s, wid):
    """(left, top, right, bottom) of a window with its frame, on the screen."""
    x, y, w, h = s.desktop.geometry(wid)
    props = run_tool(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], env=s.desktop.env)
    left, right, top, bottom = (int(v) for v in props.split("=")[1].split(","))
    return x - left, y - top, x + w + right, y + h + bottom


def save_framed(s, screen, windows, out):
    """Saves what screen shows of windows, frames included, to out."""
    edges = [framed(s, w) for w in windows]
    left, top = max(min(e[0] for e in edges), 0), max(min(e[1] for e in edges), 0)
    right, bottom = max(e[2] for e in edges), max(e[3] for e in edges)
    screen.save_png(out, (left, top, right - left, bottom - top))


def inside(screen, origin, box):
    """The pixels of box of the client area, less the one-pixel edge a neighbour overlaps."""
    x, y, w, h = box
    return screen.region((origin[0] + x + 1, origin[1] + y + 1, w - 2, h - 2))


def first_tick(s):
    """Starts a countdown from 00:30:01 and gives the screen as it showed 00:30:00, or None
    when that second went by unseen. Whatever the machine's speed, that second is known
    from the pixels alone: the seconds picker looks just as the hours one, and the minutes
    one as when the caption turned."""
    s.type_into(MINUTES_TEXT, "30")
    s.type_into(SECONDS_TEXT, "1")
    origin = s.desktop.geometry(s.window)[:2]
    caption = inside(s.desktop.grab(), origin, BUTTON_CAPTION_BOX)
    s.click(BUTTON)
    s.desktop.xdotool("mousemove", 0, 0)
    started = wait_for(s.desktop.grab,
                       lambda screen: inside(screen, origin, BUTTON_CAPTION_BOX) != caption,
                       10, "the countdown did not start")
    minutes = inside(started, origin, MINUTES_BOX)

    def at_first_tick(screen):
        return (inside(screen, origin, SECONDS_BOX) == inside(screen, origin, HOURS_BOX)
                and inside(screen, origin, MINUTES_BOX) == minutes)
    # The tick is due a second after the start; the looks go on a while longer.
    screen, deadline = started, time.monotonic() + 3
    while not at_first_tick(screen):
        if time.monotonic() > deadline:
            return None
        screen = s.desktop.grab()
    return screen


def main(program, out, setup="default", scene="counting"):
    if scene == "counting":
        for _ in range(COUNTING_TRIES):
            with desktop_setup(setup) as env, LumoraSession(program, extra_env=env) as s:
                screen = first_tick(s)
                if screen is not None:
                    save_framed(s, screen, [s.window], out)
                    return
            print("the first tick went by unseen; starting again", file=sys.stderr)
        raise SystemExit("the first tick went by unseen %d times" % COUNTING_TRIES)
    with desktop_setup(setup) as env, LumoraSession(program, extra_env=env) as s:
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
        save_framed(s, s.desktop.grab(), [s.window, box], out)


if __name__ == "__main__":
    main(*sys.argv[1:])
