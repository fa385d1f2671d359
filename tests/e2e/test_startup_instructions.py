"""Lumora's start-up, counted in instructions to its first idle moment under callgrind,
costs at most a tenth more than the floor window's, counted in the same run: a count
that the machine's load cannot move, where a timed start-up varies by a third."""

import os
import unittest

from lumora_testing.instructions import FLOOR_LIMIT, startup_against_floor


class StartupInstructions(unittest.TestCase):
    def test_start_up_costs_little_more_than_the_floor_window(self):
        lumora, floor = startup_against_floor(os.environ["LUMORA_PROGRAM"],
                                              os.environ["LUMORA_FLOOR_WINDOW"])
        ratio = lumora / floor
        print("instructions to the first idle moment: Lumora %d, floor window %d, ratio %.4f"
              % (lumora, floor, ratio))
        self.assertLessEqual(ratio, FLOOR_LIMIT)


if __name__ == "__main__":
    unittest.main()
