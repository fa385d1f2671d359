#!/usr/bin/python3
"""Makes the README's pictures of the real program (see tests/lumora_testing/screenshots.py):

    /usr/bin/python3 scripts/screenshot.py build/window/qt/lumora docs/screenshot.png
    /usr/bin/python3 scripts/screenshot.py build/window/qt/lumora docs/screenshot-dark.png \\
        "gtk3 Adwaita-dark" message
    /usr/bin/python3 scripts/screenshot.py build-windows-i686/window/win32/Lumora.exe docs
    /usr/bin/python3 scripts/screenshot.py build/window/qt/lumora docs/screenshot-high-contrast.png \\
        default high-contrast
    /usr/bin/python3 scripts/screenshot.py build-windows-i686/tests/wine/LumoraHighContrast.exe \\
        docs/windows-high-contrast.png

The Linux window's set-ups are listed in tests/lumora_testing/desktop_setups.py ("default"
when none is named). The scene is "counting" (the default: a countdown from 00:30:01 at its
first tick), "high-contrast" (the same while the desktop portal on the window's own session
bus asks for more contrast) or "message": the countdown has reached zero, the mock login
manager has refused, and the error message, which follows the desktop's theme, stands beside
the window. Lumora.exe is grabbed at 100 %, 150 % and 200 % display scale, in its build's
Wine prefixes, into windows-100.png, windows-150.png and windows-200.png in the folder named;
LumoraHighContrast.exe (the Wine tests' Lumora.exe with its high-contrast switch) at 100 % in
black-and-white system colours, turned to high contrast by lumora_peer.exe beside it.
"""

import os
import site
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The test support package and the picture tool, as ctest finds them through PYTHONPATH.
for folder in ("tests", "resources"):
    site.addsitedir(os.path.join(ROOT, folder))

from lumora_testing import screenshots  # noqa: E402


def build_of(program):
    """The build folder that made program: the nearest folder above it with a CMakeCache."""
    folder = os.path.dirname(os.path.abspath(program))
    while not os.path.exists(os.path.join(folder, "CMakeCache.txt")):
        if folder == os.path.dirname(folder):
            raise SystemExit("%s is in no build folder" % program)
        folder = os.path.dirname(folder)
    return folder


def main(program, out, setup="default", scene="counting"):
    if "LUMORA_LAYOUT_JSON" not in os.environ:
        # The places of the controls, as the build that made the program wrote them from
        # layout.h.
        os.environ["LUMORA_LAYOUT_JSON"] = os.path.join(build_of(program), "tests", "layout.json")
    if os.path.basename(program) == "LumoraHighContrast.exe":
        peer = os.path.join(os.path.dirname(program), "lumora_peer.exe")
        screenshots.windows_high_contrast(program, peer, os.path.join(build_of(program), "wine"),
                                          out)
    elif program.endswith(".exe"):
        screenshots.windows_scales(program, os.path.join(build_of(program), "wine"), out)
    else:
        screenshots.SCENES[scene](program, out, setup)


if __name__ == "__main__":
    main(*sys.argv[1:])
