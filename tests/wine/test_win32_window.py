"""Runs the Win32 window's in-process test program under Wine, in this build's prefix for
LUMORA_WINE_DPI, on a throwaway X desktop of its own, and passes on its result. The
program gets no power-off routine but a recording one, so it cannot shut anything down."""

import os
import subprocess
import sys

from lumora_testing import Desktop, stop, wine

PROGRAM = os.environ["LUMORA_WIN32_WINDOW_TEST"]


def main():
    prefix = wine.from_environment()
    env = wine.wine_env(prefix)
    env["LUMORA_EXPECTED_DPI"] = os.environ.get("LUMORA_WINE_DPI", str(wine.BASE_DPI))
    with Desktop(env=env) as desktop:
        process = subprocess.Popen(["wine", PROGRAM], env=desktop.env, stdin=subprocess.DEVNULL)
        try:
            status = process.wait(timeout=240)
        finally:
            stop(process)
            wine.stop(prefix)
    return status


if __name__ == "__main__":
    sys.exit(main())
