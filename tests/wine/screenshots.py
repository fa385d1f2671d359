#!/usr/bin/python3
"""Makes the README's pictures of Lumora.exe at 100 %, 150 % and 200 % display scale: the
real program under Wine, in this build's prefixes for 96, 144 and 192 DPI, on a throwaway
X desktop with a mock login manager, grabbed with its window frame.

    /usr/bin/python3 tests/wine/screenshots.py BUILD-DIR OUT-DIR
    (BUILD-DIR: a Windows tree, such as build-windows-i686)
"""

import os
import site
import sys

import wineprefix

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The test support package and the picture tool, as ctest finds them through PYTHONPATH.
for folder in ("tests", "resources"):
    site.addsitedir(os.path.join(ROOT, folder))

from lumora_testing import LumoraSession, run_tool  # noqa: E402


def grab(exe, prefixes, dpi, out):
    path = wineprefix.prefix(prefixes, dpi)
    extra = {k: v for k, v in wineprefix.wine_env(path).items()
             if k in wineprefix.SETTINGS or k == "WINEPREFIX"}
    try:
        with LumoraSession(["wine", exe], extra_env=extra, by_pid=False, start_timeout=60) as s:
            d = s.desktop
            d.xdotool("mousemove", 0, 0)
            x, y, w, h = d.geometry(s.window)
            props = run_tool(["xprop", "-id", s.window, "_NET_FRAME_EXTENTS"], env=d.env)
            left, right, top, bottom = (int(v) for v in props.split("=")[1].split(","))
            d.grab().save_png(out, (x - left, y - top, w + left + right, h + top + bottom))
    finally:
        wineprefix.stop(path)


def main(build, out_dir):
    exe = os.path.join(build, "window", "win32", "Lumora.exe")
    prefixes = os.path.join(build, "wine")
    for dpi, name in ((96, "windows-100.png"), (144, "windows-150.png"),
                      (192, "windows-200.png")):
        grab(exe, prefixes, dpi, os.path.join(out_dir, name))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
