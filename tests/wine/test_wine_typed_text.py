"""Lumora.exe under Wine at 100 % and 175 %: three digits typed into each picker by X key
events read whole from the screen once the focus has moved on, three glyphs each, none
cut by the field's edge."""

import os
import unittest

from lumora_testing.glyphs import assert_typed_texts_read_whole
from lumora_testing.wine import WineSession

EXE = os.environ["LUMORA_EXE"]
PREFIXES = os.environ["LUMORA_WINE_PREFIXES"]


class WineTypedText(unittest.TestCase):
    def test_three_digits_read_whole_in_every_picker(self):
        for dpi in (96, 168):
            with WineSession(EXE, PREFIXES, dpi) as s:
                assert_typed_texts_read_whole(self, s, dpi / 96)


if __name__ == "__main__":
    unittest.main(verbosity=2)
