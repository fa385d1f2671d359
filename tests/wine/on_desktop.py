"""Runs a command on a throwaway X desktop of its own and gives back its exit status:
for Windows test programs that make windows, run under Wine.

    /usr/bin/python3 on_desktop.py COMMAND [ARGS...]
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import Desktop  # noqa: E402


def main(argv):
    with Desktop() as desktop:
        process = subprocess.Popen(argv, env=desktop.env, stdin=subprocess.DEVNULL)
        try:
            return process.wait(timeout=300)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
