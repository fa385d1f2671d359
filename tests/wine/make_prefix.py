"""Makes the Wine prefix for LUMORA_WINE_DPI under LUMORA_WINE_PREFIXES if it is not there
yet (see lumora_testing.wine): ctest's fixture for the tests at that scale.

    /usr/bin/python3 tests/wine/make_prefix.py
"""

import os

from lumora_testing import wine

if __name__ == "__main__":
    made = wine.from_environment()
    if not wine.shared_with_base(os.environ["LUMORA_WINE_PREFIXES"], made):
        raise SystemExit("%s holds its own copies of the base prefix's DLLs" % made)
    print(made)
