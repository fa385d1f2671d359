"""Three digits typed into each picker by X key events read whole from the screen once
the focus has moved on, at the display's own scale and at 175 %: three glyphs each, none
cut by the field's edge."""

import os
import unittest

from lumora_testing import LumoraSession
from lumora_testing.glyphs import assert_typed_texts_read_whole

PROGRAM = os.environ["LUMORA_PROGRAM"]


class TypedText(unittest.TestCase):
    def test_three_digits_read_whole_in_every_picker(self):
        for scale in (1, 1.75):
            with LumoraSession(PROGRAM, extra_env={"QT_SCALE_FACTOR": str(scale)}) as s:
                assert_typed_texts_read_whole(self, s, scale)


if __name__ == "__main__":
    unittest.main(verbosity=2)
