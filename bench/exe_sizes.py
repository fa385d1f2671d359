#!/usr/bin/python3
"""Prints the size of Lumora.exe for 32- and 64-bit Windows next to a bare Win32 window
built in the same tree with the same compiler and flags, as one Markdown table.

    /usr/bin/python3 bench/exe_sizes.py [BUILD-PREFIX]

BUILD-PREFIX is "build" unless told: the trees are BUILD-PREFIX-windows-i686 and
BUILD-PREFIX-windows-x86_64 (./build.sh test makes both, as Release builds).
"""

import os
import sys

# What each Lumora.exe may weigh at most, in KiB.
LIMITS_KIB = {"i686": 200, "x86_64": 150}


def size(path):
    return os.path.getsize(path) if os.path.exists(path) else None


def main():
    prefix = sys.argv[1] if len(sys.argv) > 1 else "build"
    print("| Windows | Lumora.exe | bare Win32 window | difference | limit |")
    print("|---|---|---|---|---|")
    over = False
    for arch, limit in LIMITS_KIB.items():
        tree = "%s-windows-%s" % (prefix, arch)
        lumora = size(os.path.join(tree, "window", "win32", "Lumora.exe"))
        bare = size(os.path.join(tree, "bench", "bare_window_win32.exe"))
        if lumora is None or bare is None:
            print("| %s | not built in %s | | | |" % (arch, tree))
            continue
        over = over or lumora > limit * 1024
        print("| %s | %s bytes (%.1f KiB) | %s bytes | %s bytes | %d KiB%s |"
              % (arch, format(lumora, ","), lumora / 1024, format(bare, ","),
                 format(lumora - bare, ","), limit, " EXCEEDED" if lumora > limit * 1024 else ""))
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
