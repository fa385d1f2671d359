"""Lumora.exe under Wine at 100 % and 175 %: three digits typed into each picker by X key
events read whole from the screen once the focus has moved on, three glyphs each, none
cut by the field's edge."""

import os
import unittest

import wineprefix
from lumora_testing import LumoraSession
from lumora_testing.glyphs import assert_typed_texts_read_whole

EXE = os.environ["LUMORA_EXE"]
PREFIXES = os.environ["LUMORA_WINE_PREFIXES"]


class WineTypedText(unittest.TestCase):
    def test_three_digits_read_whole_in_every_picker(self):
        for dpi in (96, 168):
            prefix = wineprefix.prefix(PREFIXES, dpi)
            self.addCleanup(wineprefix.stop, prefix)
            extra = {k: v for k, v in wineprefix.wine_env(prefix).items()
                     if k in wineprefix.SETTINGS or k == "WINEPREFIX"}
            with LumoraSession(["wine", EXE], extra_env=extra, by_pid=False,
                               start_timeout=60) as s:
                assert_typed_texts_read_whole(self, s, dpi / 96)


if __name__ == "__main__":
    unittest.main(verbosity=2)
