"""The real program in a real Xfce session with Xfce's own power manager, set to suspend a
minute after the last input and when the lid closes (xfcesession.SUSPEND_SOON). While Lumora
waits, nothing holds that sleep off; while it counts, the idle sleep waits, and a closed lid
still suspends. The mock login manager takes each Suspend. The idle times are real: they are
what the power manager counts."""

import os
import sys
import time
import unittest

from lumora_testing import hold, wait_for
from lumora_testing.layout import points
from lumora_testing.processes import running
from lumora_testing.xfcesession import XfceSession

PROGRAM = os.environ["LUMORA_PROGRAM"]
CLIENT = os.environ["LUMORA_XSMP_CLIENT"]
APP_ID = os.environ["LUMORA_APP_ID"]
# The power manager's idle time as set, and how long a sleep held off is watched from the last
# input: half as long again.
IDLE_SLEEP = 60
HELD_OFF = 90
# How long a Suspend may take to follow its cause once due: the power manager's timers and
# the mock's log are quick, a loaded machine is not.
LATE = 20


def suspends(s):
    """When each Suspend came, as time.time() tells."""
    return [when for when, call in s.timed_logind_calls() if call.split(" ", 1)[0] == "Suspend"]


def move_pointer(s):
    """Moves the pointer over the window, the last input the power manager sees, and gives
    the time it arrived. Two places: a move to where the pointer already is is no input."""
    left, top, _, _ = s.desktop.geometry(s.window)
    for offset in (10, 20):
        s.desktop.xdotool("mousemove", "--sync", left + offset, top + offset)
    return time.time()


class XfcePowerManager(unittest.TestCase):
    def session(self):
        s = XfceSession(PROGRAM, CLIENT, "quit")
        with s.closed_on_failure():
            s.start_power_manager()
        return s

    def quiet(self, s):
        """Nothing suspended, and Lumora and the power manager both still there."""
        running(s.process, "Lumora")
        running(s.power_manager, "xfce4-power-manager")
        return not suspends(s)

    def test_while_lumora_waits_the_idle_sleep_comes_a_minute_after_the_last_input(self):
        with self.session() as s:
            self.assertEqual(s.power_manager_inhibitors(), [])
            last_input = move_pointer(s)
            came = wait_for(lambda: suspends(s), bool, IDLE_SLEEP + LATE,
                            "no Suspend came %d s after the last input" % (IDLE_SLEEP + LATE))
            took = came[0] - last_input
            print("without a countdown: Suspend %.1f s after the last input" % took,
                  file=sys.stderr)
            self.assertGreater(took, IDLE_SLEEP - 1)
            self.assertEqual(s.stand_ins_called(), [])

    def test_while_lumora_counts_the_idle_sleep_waits_and_a_closed_lid_still_suspends(self):
        with self.session() as s:
            s.type_into(points().minutes_text, "10")
            s.click(points().button)
            last_input = time.time()
            wait_for(s.power_manager_inhibitors, lambda names: names == [APP_ID], 5,
                     "Lumora never held off the idle sleep")
            hold(lambda: self.quiet(s), HELD_OFF - (time.time() - last_input),
                 "a Suspend came while Lumora counted")
            print("counting: no Suspend in %.1f s after the last input"
                  % (time.time() - last_input), file=sys.stderr)
            self.assertEqual(s.power_manager_inhibitors(), [APP_ID])

            s.bus.set_upower_property("LidIsClosed", True)
            closed = time.time()
            came = wait_for(lambda: suspends(s), bool, LATE, "the closed lid did not suspend")
            print("counting: Suspend %.1f s after the lid closed" % (came[0] - closed),
                  file=sys.stderr)
            self.assertEqual(s.stand_ins_called(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
