"""A blind user's whole countdown, by keys alone, with a real Orca speaking: Tab walks every
control, Space starts, the ticks say nothing by themselves, Orca's "where am I" (keypad
Enter) names the button and the time left and leaves the countdown running, Return stops,
and the window is minimized and restored. What Orca says is read in its order, while
another Orca of the same user runs outside the test's."""

import os
import re
import unittest

from lumora_testing import LumoraSession, hold, wait_for
from lumora_testing.layout import layout, picker_label, points, title_pattern
from lumora_testing.screenreader import Orca, orcas_seen, other_orca, start_accessible
from lumora_testing.sessionbus import PrivateSessionBus

PROGRAM = os.environ["LUMORA_PROGRAM"]
LAYOUT = layout()
TEXTS = LAYOUT["texts"]

# Below: how each control is spoken as Tab reaches it, in the focus order from the button.
ROLES = {"Command1": "push button", "Picture1": "label"}


def spoken_as(control):
    if control in LAYOUT["pickers"]:
        return r"\b%s editable combo box\b" % re.escape(picker_label(control))
    name = TEXTS["start"] if control == "Command1" else LAYOUT["pictureText"]
    return r"^%s %s\b" % (re.escape(name), ROLES[control])


class OrcaCountdown(unittest.TestCase):
    def test_a_whole_countdown_by_keys(self):
        with LumoraSession(session_bus=PrivateSessionBus()) as s:
            outside = other_orca(s)
            address = start_accessible(s, PROGRAM)
            orca = Orca(s, address)
            self.addCleanup(lambda: print("\nOrca said:\n" + "\n".join(orca.said_so_far)))
            # Neither Orca sees the other: the test's started beside the other, and is not
            # among the Orcas the other would see.
            seen = orcas_seen(s.env())
            self.assertIn(outside.pid, seen)
            self.assertEqual(set(seen) & orca.process_ids(), set())

            def key(*keys):
                start = len(orca.spoken())
                s.desktop.key(*keys)
                return start

            def ticks(count):
                for _ in range(count):
                    s.wait_picture_changes(points().seconds_box, 3)

            order = LAYOUT["focusOrder"]
            self.assertEqual(order[0], "Command1")
            # Orca has found the window; the focus is on the button.
            orca.wait_said(r"^%s frame\b" % TEXTS["title"], 0)
            for control in order[1:] + order[:1]:
                orca.wait_said(spoken_as(control), key("Tab"))
                if control == "Combo2":
                    orca.wait_said(r"^0\s*$", key("3", "0"))

            orca.wait_said(r"\b%s\b" % TEXTS["stop"], key("space"))
            # Whatever the start brought has been said once the first tick shows.
            ticks(1)
            quiet = len(orca.spoken())
            ticks(3)
            self.assertEqual(orca.spoken()[quiet:], [], "spoken while counting")

            said = orca.wait_said(title_pattern("00", "29", r"\d\d", whole=False),
                                  key("KP_Enter"))
            where = " ".join(said)
            self.assertRegex(where, r"\b%s push button\b" % TEXTS["stop"])
            # The countdown goes on: still Stop, a tick later.
            ticks(1)
            self.assertNotRegex(" ".join(orca.spoken()[quiet:]), r"\b%s\b" % TEXTS["start"])

            orca.wait_said(r"\b%s\b" % TEXTS["start"], key("Return"))
            stopped_at = s.picture(points().seconds_box)
            hold(lambda: s.picture(points().seconds_box) == stopped_at, 1.5, "the countdown went on")

            # Restored, the window is Orca's again: the next Tab is spoken. (Orca 43 says
            # nothing of the restore itself.)
            s.desktop.xdotool("windowminimize", s.window)
            wait_for(s.desktop.active_window, lambda w: w != s.window, 5,
                     "the window stayed active")
            s.desktop.xdotool("windowactivate", s.window)
            wait_for(s.desktop.active_window, lambda w: w == s.window, 5,
                     "the window was not restored")
            orca.wait_said(spoken_as(order[1]), key("Tab"))
            self.assertEqual(s.bus.power_off_calls(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
