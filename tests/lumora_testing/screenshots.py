"""The README's pictures of the real program, grabbed with their window frames on a
throwaway X desktop with a mock login manager: the Linux window under one of the desktop
set-ups (desktop_setups) in one of two scenes, and Lumora.exe under Wine at three display
scales. The Linux window also in the desktop's high contrast, and Lumora.exe in Windows' (as
LumoraHighContrast.exe, its switch set by the peer program: Wine cannot turn it on).
scripts/screenshot.py makes them; a test makes docs/screenshot.png again and compares."""

import contextlib
import functools
import os
import sys
import time

from . import wine
from .desktop_setups import desktop_setup
from .layout import points
from .portal import CONTRAST, PortalSettings
from .processes import wait_for, wait_until
from .session import LumoraSession
from .sessionbus import PrivateSessionBus

GAP = 12  # between the window and the message, in pixels
# Looks at the screen can be more than a second apart on a busy machine, and then the one
# second that shows the first tick can go by unseen; the countdown is started again.
COUNTING_TRIES = 5
# Lumora.exe's pictures: (DPI, file name).
WINDOWS_SCALES = ((96, "windows-100.png"), (144, "windows-150.png"), (192, "windows-200.png"))


def save_framed(desktop, screen, windows, out):
    """Saves what screen shows of windows, frames included, to out."""
    edges = [desktop.frame(w) for w in windows]
    left, top = max(min(e[0] for e in edges), 0), max(min(e[1] for e in edges), 0)
    right, bottom = max(e[2] for e in edges), max(e[3] for e in edges)
    screen.save_png(out, (left, top, right - left, bottom - top))


def _inside(screen, origin, box):
    """The pixels of box of the client area, less the one-pixel edge a neighbour overlaps."""
    x, y, w, h = box
    return screen.region((origin[0] + x + 1, origin[1] + y + 1, w - 2, h - 2))


def _first_tick(s):
    """Starts a countdown from 00:30:01 and gives the screen as it showed 00:30:00, or None
    when that second went by unseen. Whatever the machine's speed, that second is known
    from the pixels alone: the seconds picker looks just as the hours one, and the minutes
    one as when the caption turned."""
    at = points()
    s.type_into(at.minutes_text, "30")
    s.type_into(at.seconds_text, "1")
    origin = s.desktop.geometry(s.window)[:2]
    caption = _inside(s.desktop.grab(), origin, at.button_caption_box)
    s.click(at.button)
    s.desktop.xdotool("mousemove", 0, 0)
    started = wait_for(s.desktop.grab,
                       lambda screen: _inside(screen, origin, at.button_caption_box) != caption,
                       10, "the countdown did not start")
    minutes = _inside(started, origin, at.minutes_box)

    def at_first_tick(screen):
        return (_inside(screen, origin, at.seconds_box) == _inside(screen, origin, at.hours_box)
                and _inside(screen, origin, at.minutes_box) == minutes)
    # The tick is due a second after the start; the looks go on a while longer.
    screen, deadline = started, time.monotonic() + 3
    while not at_first_tick(screen):
        if time.monotonic() > deadline:
            return None
        screen = s.desktop.grab()
    return screen


@contextlib.contextmanager
def _high_contrast_session(program, env):
    """Lumora started while the desktop portal on its session bus says contrast = 1."""
    with LumoraSession(extra_env=env, session_bus=PrivateSessionBus()) as s:
        portal = PortalSettings(s.session_bus, s.env(env), {CONTRAST: 1})
        s.start(program, env)
        wait_until(lambda: CONTRAST in portal.reads(), 10, "the portal was not read")
        wait_until(lambda: not s.shows_own_background(), 5,
                   "the window did not turn to high contrast")
        yield s


def _session(program, env, high_contrast):
    if high_contrast:
        return _high_contrast_session(program, env)
    return LumoraSession(program, extra_env=env)


def counting(program, out, setup="default", high_contrast=False):
    """The window counting down from 00:30:01, at its first tick; with high_contrast, in the
    desktop's high contrast, as the desktop portal asks for it."""
    for _ in range(COUNTING_TRIES):
        with desktop_setup(setup) as env, _session(program, env, high_contrast) as s:
            screen = _first_tick(s)
            if screen is not None:
                save_framed(s.desktop, screen, [s.window], out)
                return
        print("the first tick went by unseen; starting again", file=sys.stderr)
    raise RuntimeError("the first tick went by unseen %d times" % COUNTING_TRIES)


def message(program, out, setup="default"):
    """The countdown has reached zero, the mock login manager has refused, and the error
    message, which follows the desktop's theme, stands beside the window."""
    with desktop_setup(setup) as env, LumoraSession(program, extra_env=env) as s:
        # Room on the right for the message.
        s.desktop.xdotool("windowmove", "--sync", s.window, GAP, 4 * GAP)
        s.bus.refuse_power_off("org.freedesktop.DBus.Error.AccessDenied")
        s.start_countdown(1)
        s.desktop.xdotool("mousemove", 0, 0)
        box = s.desktop.wait_window("^Error$", timeout=10, pid=s.pid)
        _, top, right, _ = s.desktop.frame(s.window)
        # Beside the window; where it lands exactly is the window manager's choice.
        s.desktop.xdotool("windowmove", "--sync", box, right + GAP, top + GAP)
        wait_until(lambda: s.desktop.frame(box)[0] > right, 5, "the message stayed")
        save_framed(s.desktop, s.desktop.grab(), [s.window, box], out)


SCENES = {"counting": counting, "message": message,
          "high-contrast": functools.partial(counting, high_contrast=True)}


def windows_high_contrast(exe, peer, prefixes, out):
    """LumoraHighContrast.exe (Lumora.exe with its high-contrast switch read from the
    registry) at 100 % in a prefix of black-and-white system colours, once the peer has
    turned high contrast on as Windows would, to out."""
    with wine.WineSession(exe, prefixes, wine.BASE_DPI, wine.BLACK_AND_WHITE) as s:
        s.desktop.xdotool("mousemove", 0, 0)
        s.run_wine([peer, "contrast", "1", "settingchange"])
        wait_until(lambda: not s.shows_own_background(), 5,
                   "the window did not turn to high contrast")
        save_framed(s.desktop, s.desktop.grab(), [s.window], out)
        # The switch lives in the prefix: left off, as the tests start from.
        s.run_wine([peer, "contrast", "0", "settingchange"])


def windows_scales(exe, prefixes, out_dir):
    """Lumora.exe as it opens at each of WINDOWS_SCALES, in out_dir."""
    for dpi, name in WINDOWS_SCALES:
        with wine.WineSession(exe, prefixes, dpi) as s:
            s.desktop.xdotool("mousemove", 0, 0)
            save_framed(s.desktop, s.desktop.grab(), [s.window], os.path.join(out_dir, name))
