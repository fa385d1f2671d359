"""The real program held still while it counts (SIGSTOP, then SIGCONT), as a busy or swapping
machine or a stalled desktop holds a program without the machine sleeping: it keeps to the
delay the user chose. Held 5 s from 3 s into a 20 s countdown, it powers off 20 s after the
click; held past its zero, it powers off once, as soon as it runs again.

The power-off's time is the mock login manager's log of PowerOff (time.time(), to the
millisecond). The click's handling lies between the moment just before the click and the
moment the button's caption was seen turned, a grab of the window's pixels later: the
power-off must come no sooner than 20 s after the first, less the tolerance, and no later
than 20 s after the second, plus it."""

import os
import sys
import tempfile
import unittest

from lumora_testing import LumoraSession, hold, wait_until
from lumora_testing.layout import points
from lumora_testing.processes import held_still

PROGRAM = os.environ["LUMORA_PROGRAM"]
TOLERANCE_S = 0.3


class HeldStill(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="lumora-stall-")
        self.addCleanup(folder.cleanup)
        self.s = LumoraSession(PROGRAM, logind_log=os.path.join(folder.name, "logind.log"))
        self.addCleanup(self.s.close)

    def power_off_times(self):
        return [when for when, call in self.s.bus.timed_logind_calls()
                if call.startswith("PowerOff")]

    def start(self, seconds):
        """Types the countdown and clicks: (just before the click, caption seen turned)."""
        self.s.type_into(points().hours_text, "0")
        self.s.type_into(points().seconds_text, str(seconds))
        return self.s.press_timed()

    def running_without_power_off(self):
        return self.s.process.poll() is None and not self.s.bus.power_off_calls()

    def hold_still(self, after, seconds):
        """Lets the program run until `after` s past the click's caption, then holds it
        still for `seconds`; gives the time.time() it was let go."""
        s = self.s
        hold(self.running_without_power_off, after, "the program ended or powered off")
        return held_still([s.process.pid], seconds, self.running_without_power_off,
                          "a power-off came while the program was held still")

    def assert_one_power_off(self):
        hold(lambda: len(self.s.bus.power_off_calls()) == 1, 1.5, "not just the one PowerOff")
        return self.power_off_times()[0]

    def test_held_still_five_seconds_it_powers_off_on_time(self):
        clicked, turned = self.start(20)
        let_go = self.hold_still(3 - (turned - clicked), 5)
        wait_until(self.power_off_times, 20 + 5, "no power-off")
        off = self.assert_one_power_off()
        print("held still 5 s from 3 s on: PowerOff %.3f to %.3f s after the click (its "
              "caption turned within %.0f ms); let go %.3f s after it"
              % (off - turned, off - clicked, (turned - clicked) * 1000, let_go - clicked),
              file=sys.stderr)
        self.assertGreaterEqual(off - clicked, 20 - TOLERANCE_S)
        self.assertLessEqual(off - turned, 20 + TOLERANCE_S)

    def test_held_past_its_zero_it_powers_off_once_as_soon_as_it_runs_again(self):
        clicked, turned = self.start(4)
        let_go = self.hold_still(2 - (turned - clicked), 4)
        wait_until(self.power_off_times, 5, "no power-off after the program went on")
        off = self.assert_one_power_off()
        print("held still 4 s from 2 s into 4 s: PowerOff %.3f s after it was let go, %.3f s "
              "after the click" % (off - let_go, off - clicked), file=sys.stderr)
        self.assertLessEqual(off - let_go, TOLERANCE_S)


if __name__ == "__main__":
    unittest.main(verbosity=2)
