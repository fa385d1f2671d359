"""A blind user's whole countdown, by keys alone, with a real Orca speaking: Orca names the
focused button as it finds the window, Tab walks every control, Space starts and the new
caption is said once, the ticks say nothing by themselves, Orca's "where am I" (keypad
Enter) names the button and the time left as it is at that moment, twice, and leaves the
countdown running, Return stops and is said once, and the window is minimized and
restored. What Orca says is read in its order, while another Orca of the same user runs
outside the test's."""

import math
import os
import re
import time
import unittest

from lumora_testing import LumoraSession, hold, wait_for
from lumora_testing.layout import layout, picker_label, points, title_pattern
from lumora_testing.screenreader import Orca, orcas_seen, other_orca, start_accessible
from lumora_testing.sessionbus import PrivateSessionBus

PROGRAM = os.environ["LUMORA_PROGRAM"]
LAYOUT = layout()
TEXTS = LAYOUT["texts"]
COUNTDOWN = 30 * 60  # seconds: "30" typed into the minutes picker

# Below: the role of each control that Tab reaches, in the focus order from the button.
ROLES = {"Command1": "button", "Picture1": "label"}


def spoken_as(orca, control):
    if control in LAYOUT["pickers"]:
        # The label, then (Orca 48) the text the box shows, then the role.
        return r"^%s\b(.*\s)?editable combo box\b" % re.escape(picker_label(control))
    name = TEXTS["start"] if control == "Command1" else LAYOUT["pictureText"]
    return r"^%s%s(?!\w)" % (re.escape(name), re.escape(orca.role_words(ROLES[control])))


def time_left(said):
    """The time left in what Orca said, in seconds."""
    found = re.search(title_pattern(r"(\d\d)", r"(\d\d)", r"(\d\d)", whole=False), said)
    hours, minutes, seconds = (int(part) for part in found.groups())
    return (hours * 60 + minutes) * 60 + seconds


class OrcaCountdown(unittest.TestCase):
    def test_a_whole_countdown_by_keys(self):
        with LumoraSession(session_bus=PrivateSessionBus()) as s:
            outside = other_orca(s)
            address = start_accessible(s, PROGRAM)
            orca = Orca(s, address)
            self.addCleanup(lambda: print("\nOrca %d said:\n%s"
                                          % (orca.version, "\n".join(orca.said_so_far))))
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
            # Orca has found the window, and names the control that has the focus in it: the
            # button, nothing else.
            orca.wait_said(r"^%s frame\b" % TEXTS["title"], 0)
            at_first = orca.wait_said(spoken_as(orca, "Command1"), 0)
            self.assertNotRegex(" ".join(at_first), r"\b(combo box|list)\b")
            for control in order[1:] + order[:1]:
                orca.wait_said(spoken_as(orca, control), key("Tab"))
                if control == "Combo2":
                    orca.wait_said(r"^0\s*$", key("3", "0"))

            stop = r"\b%s\b" % TEXTS["stop"]
            pressed = time.monotonic()
            before = key("space")
            orca.wait_said(stop, before)
            started_by = time.monotonic()
            # Whatever the start brought has been said once the first tick shows: the new
            # caption, once.
            ticks(1)
            at_start = orca.spoken()[before:]
            self.assertEqual(len([t for t in at_start if re.search(stop, t)]), 1, at_start)
            caption = s.picture(points().button_caption_box)
            # Where am I, twice, a few silent ticks apart: each time the time left as it is
            # then, which the question and the start leave uncertain by a second or so. A
            # tick is at most a little late, never early.
            for _ in range(2):
                quiet = len(orca.spoken())
                ticks(3)
                self.assertEqual(orca.spoken()[quiet:], [], "spoken while counting")
                asked = time.monotonic()
                said = orca.wait_said(title_pattern("00", r"\d\d", r"\d\d", whole=False),
                                      key("KP_Enter"))
                heard = time.monotonic()
                where = " ".join(said)
                self.assertRegex(where, r"\b%s%s\b" % (TEXTS["stop"],
                                                       re.escape(orca.role_words("button"))))
                self.assertGreaterEqual(time_left(where),
                                        COUNTDOWN - math.floor(heard - pressed), where)
                self.assertLessEqual(time_left(where),
                                     COUNTDOWN - math.floor(asked - started_by) + 1, where)
                # The countdown goes on: a tick later, still Stop, and nothing said of it.
                ticks(1)
                self.assertEqual(s.picture(points().button_caption_box), caption,
                                 "the caption changed")
                self.assertNotRegex(" ".join(orca.spoken()[quiet:]), r"\b%s\b" % TEXTS["start"])

            start = r"\b%s\b" % TEXTS["start"]
            before = key("Return")
            orca.wait_said(start, before)
            stopped_at = s.picture(points().seconds_box)
            hold(lambda: s.picture(points().seconds_box) == stopped_at, 1.5, "the countdown went on")
            at_stop = orca.spoken()[before:]
            self.assertEqual(len([t for t in at_stop if re.search(start, t)]), 1, at_stop)

            # Restored, the window is Orca's again: the next Tab is spoken. (Orca 43 says
            # nothing of the restore itself.)
            s.desktop.xdotool("windowminimize", s.window)
            wait_for(s.desktop.active_window, lambda w: w != s.window, 5,
                     "the window stayed active")
            s.desktop.xdotool("windowactivate", s.window)
            wait_for(s.desktop.active_window, lambda w: w == s.window, 5,
                     "the window was not restored")
            orca.wait_said(spoken_as(orca, order[1]), key("Tab"))
            self.assertEqual(s.bus.power_off_calls(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
