"""The real program when the machine has slept all the same: the mock login manager on the
program's private system bus says PrepareForSleep(true), then PrepareForSleep(false), as
logind does around a suspend. A running countdown stops as Stop would stop it, keeps the
time that was left, and no power-off comes at the old zero; one press goes on from there.
A sleep while nothing counts changes nothing. What the window shows is read over AT-SPI, as
a screen reader reads it, from an accessibility bus on the program's private session bus."""

import sys
import time
import unittest

from lumora_testing import hold, wait_for, wait_until
from lumora_testing.layout import layout, picker_label, points
from lumora_testing.screenreader import AccessibleProgram

LAYOUT = layout()
TEXTS = LAYOUT["texts"]
PICKERS = ("Combo1", "Combo2", "Combo3")
TYPED = {"Combo1": (points().hours_text, "0"), "Combo2": (points().minutes_text, "0"),
         "Combo3": (points().seconds_text, "8")}
# Ticks counted before the sleep.
COUNTED = 2


class SleepAndResume(AccessibleProgram):
    def setUp(self):
        self.assertEqual(self.caption(), TEXTS["start"], "the last test left the window counting")
        self.power_offs_before = len(self.s.bus.power_off_calls())

    def children(self, role):
        self.frame.clear_cache()
        return [c for c in self.frame if c.getRole() == role]

    def caption(self):
        buttons = self.children(self.pyatspi.ROLE_PUSH_BUTTON)
        self.assertEqual(len(buttons), 1)
        buttons[0].clear_cache()
        return buttons[0].name

    def picker(self, picker):
        """The combo box that picker's label labels."""
        label = [c for c in self.children(self.pyatspi.ROLE_LABEL) if c.name == picker_label(picker)]
        self.assertEqual(len(label), 1, picker_label(picker))
        boxes = [b for b in self.children(self.pyatspi.ROLE_COMBO_BOX)
                 for r in b.getRelationSet()
                 if r.getRelationType() == self.pyatspi.RELATION_LABELLED_BY
                 for i in range(r.getNTargets()) if r.getTarget(i) == label[0]]
        self.assertEqual(len(boxes), 1, picker_label(picker))
        return boxes[0]

    def shown(self):
        """What the three pickers' fields show, hours first."""
        texts = []
        for picker in PICKERS:
            box = self.picker(picker)
            box.clear_cache()
            field = [c for c in box if c.getRole() == self.pyatspi.ROLE_TEXT][0]
            field.clear_cache()
            texts.append(field.queryText().getText(0, -1))
        return tuple(texts)

    def enabled(self):
        return [self.picker(p).getState().contains(self.pyatspi.STATE_ENABLED) for p in PICKERS]

    def seconds_left(self):
        hours, minutes, seconds = (int(t) for t in self.shown())
        return hours * 3600 + minutes * 60 + seconds

    def power_offs(self):
        return self.s.bus.power_off_calls()[self.power_offs_before:]

    def sleep_and_wake(self):
        """PrepareForSleep(true), then (false); gives the time of the second."""
        self.s.bus.prepare_for_sleep(True)
        self.s.bus.prepare_for_sleep(False)
        return time.monotonic()

    def type_time(self):
        for picker in PICKERS:
            self.s.type_into(*TYPED[picker])
        wait_for(self.shown, lambda t: t == tuple(TYPED[p][1] for p in PICKERS), 5,
                 "the pickers do not show what was typed")

    def press(self, caption):
        self.s.click(points().button)
        wait_for(self.caption, lambda c: c == caption, 5, "the caption never read %r" % caption)

    def test_a_sleep_while_counting_stops_and_keeps_the_time_left(self):
        s = self.s
        self.type_time()
        self.press(TEXTS["stop"])
        total = int(TYPED["Combo3"][1])
        before = wait_for(self.seconds_left, lambda left: left <= total - COUNTED, COUNTED + 2,
                          "the countdown did not count")
        woke = self.sleep_and_wake()
        wait_for(self.caption, lambda c: c == TEXTS["start"], 5, "the countdown did not stop")
        print("the caption read %r %.0f ms after PrepareForSleep(false)"
              % (TEXTS["start"], (time.monotonic() - woke) * 1000), file=sys.stderr)
        left = self.seconds_left()
        # A tick may have come between reading the pickers and the word of the sleep.
        self.assertIn(left, (before, before - 1))
        self.assertGreater(left, 0)
        wait_until(lambda: all(self.enabled()), 5, "the pickers stayed dimmed")
        shown = self.shown()
        # Past the old zero: nothing counts and nothing is asked.
        hold(lambda: not self.power_offs() and self.shown() == shown and
             self.caption() == TEXTS["start"], left + 2,
             "the countdown went on, or a power-off was asked for")
        # Typing works again: the hours picker takes what it showed.
        s.type_into(points().hours_text, shown[0])
        self.assertEqual(self.shown(), shown)

        # One press goes on from what was left, and at zero asks once.
        pressed = time.monotonic()
        self.press(TEXTS["stop"])
        wait_until(self.power_offs, left + 3, "no power-off at zero")
        took = time.monotonic() - pressed
        print("resumed with %d s left: PowerOff %.2f s after the press" % (left, took),
              file=sys.stderr)
        self.assertGreater(took, left - 1)
        self.assertLess(took, left + 1.5)
        hold(lambda: self.power_offs() == [[False]], 1.5, "not just the one power-off")

        # Ended: a sleep now changes nothing either.
        self.sleep_and_wake()
        hold(lambda: self.caption() == TEXTS["stop"] and self.power_offs() == [[False]], 1.5,
             "a sleep after zero changed the window")
        self.press(TEXTS["start"])

    def test_a_sleep_while_nothing_counts_changes_nothing(self):
        self.type_time()
        shown = self.shown()
        self.sleep_and_wake()
        hold(lambda: self.caption() == TEXTS["start"] and self.shown() == shown and
             all(self.enabled()) and not self.power_offs(), 1.5,
             "a sleep changed the window that was not counting")
        # Nor does it stop a countdown started after it.
        pressed = time.monotonic()
        self.press(TEXTS["stop"])
        total = int(TYPED["Combo3"][1])
        wait_until(self.power_offs, total + 3, "no power-off at zero")
        self.assertGreater(time.monotonic() - pressed, total - 1)
        hold(lambda: self.power_offs() == [[False]], 1, "not just the one power-off")
        self.press(TEXTS["start"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
