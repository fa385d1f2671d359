"""Three digits typed into each picker by X key events read whole from the screen once
the focus has moved on, at the display's own scale and at 175 %: three glyphs each, none
cut by the field's edge. The pickers count digits, which in the dialog font are all as
wide as each other: "100" is the time people type, and "000" the three widest glyphs."""

import os
import unittest

from lumora_testing import LumoraSession
from lumora_testing.glyphs import assert_typed_text_reads_whole

PROGRAM = os.environ["LUMORA_PROGRAM"]
TEXTS = ("100", "000")
SCALES = (1, 1.75)


class TypedText(unittest.TestCase):
    def test_three_digits_read_whole_in_every_picker(self):
        for scale in SCALES:
            with LumoraSession(PROGRAM, extra_env={"QT_SCALE_FACTOR": str(scale)}) as s:
                for text in TEXTS:
                    with self.subTest(scale=scale, text=text):
                        assert_typed_text_reads_whole(self, s, text, scale)


if __name__ == "__main__":
    unittest.main(verbosity=2)
