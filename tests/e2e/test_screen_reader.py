"""The window as a screen reader gets it over AT-SPI: the real program on a throwaway
desktop, its accessibility bus started by the launcher on a private session bus, and
the tree read with pyatspi, as Orca reads it. The names, roles, label relations and the
focus are the ones a user hears; the button is pressed through its action and the
focus moved by real Tab key events. Orca itself, speaking, with its debug log on, shows
what a user hears when the button's caption turns."""

import os
import re
import unittest

from lumora_testing import LumoraSession, hold, wait_for, wait_until
from lumora_testing.layout import layout, picker_label, points, title_pattern
from lumora_testing.screenreader import AccessibleProgram, Orca, other_orca, start_accessible
from lumora_testing.sessionbus import PrivateSessionBus

PROGRAM = os.environ["LUMORA_PROGRAM"]
LAYOUT = layout()
TEXTS = LAYOUT["texts"]

class ScreenReader(AccessibleProgram):
    def fresh(self, accessible):
        """accessible as the program tells it now, not as it was when last asked."""
        accessible.clear_cache()
        return accessible

    def children(self, role):
        return [c for c in self.fresh(self.frame) if c.getRole() == role]

    def one(self, role, name):
        found = [c for c in self.children(role) if c.name == name]
        self.assertEqual(len(found), 1, "%s named %r" % (self.pyatspi.Role(role), name))
        return found[0]

    def button(self):
        buttons = self.children(self.pyatspi.ROLE_PUSH_BUTTON)
        self.assertEqual(len(buttons), 1)
        return buttons[0]

    def picker(self, picker):
        """The combo box labelled by picker's label, checked from both ends."""
        label = self.one(self.pyatspi.ROLE_LABEL, picker_label(picker))
        boxes = [b for b in self.children(self.pyatspi.ROLE_COMBO_BOX)
                 if label in self.targets(b, self.pyatspi.RELATION_LABELLED_BY)]
        self.assertEqual(len(boxes), 1, "combo boxes labelled by %r" % label.name)
        self.assertIn(boxes[0], self.targets(label, self.pyatspi.RELATION_LABEL_FOR))
        return boxes[0]

    def strip(self):
        return self.one(self.pyatspi.ROLE_LABEL, LAYOUT["pictureText"])

    def targets(self, accessible, relation_type):
        return [r.getTarget(i) for r in self.fresh(accessible).getRelationSet()
                if r.getRelationType() == relation_type for i in range(r.getNTargets())]

    def has_state(self, accessible, state):
        return self.fresh(accessible).getState().contains(state)

    def control(self, name):
        """The accessible of a control of the focus order, by its name in the layout."""
        if name == "Command1":
            return self.button()
        if name in LAYOUT["pickers"]:
            return self.picker(name)
        self.assertEqual(name, "Picture1")
        return self.strip()

    def press(self, button):
        """Presses button through its AT-SPI action, as a screen reader does."""
        action = self.fresh(button).queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        self.assertIn("Press", names)
        action.doAction(names.index("Press"))

    def focused(self):
        order = LAYOUT["focusOrder"]
        return [n for n in order if self.has_state(self.control(n), self.pyatspi.STATE_FOCUSED)]

    def test_the_window_is_a_frame_named_by_its_title(self):
        self.assertEqual(self.fresh(self.frame).name, TEXTS["title"])
        self.assertEqual(self.frame.getRole(), self.pyatspi.ROLE_FRAME, self.frame.getRoleName())

    def test_pickers_are_labelled_by_their_labels(self):
        for picker in LAYOUT["pickers"]:
            with self.subTest(picker=picker, label=picker_label(picker)):
                box = self.picker(picker)
                self.assertTrue(self.has_state(box, self.pyatspi.STATE_FOCUSABLE))
                self.assertTrue(self.has_state(box, self.pyatspi.STATE_SHOWING))

    def test_the_picture_strip_is_named(self):
        strip = self.strip()
        self.assertTrue(self.has_state(strip, self.pyatspi.STATE_FOCUSABLE))

    def test_tab_moves_the_focus_through_the_controls(self):
        order = LAYOUT["focusOrder"]
        start = wait_for(self.focused, lambda f: len(f) == 1, 5, "not one control focused")[0]
        at = order.index(start)
        # Once round, back to where the focus was.
        for step in range(1, len(order) + 1):
            expected = order[(at + step) % len(order)]
            with self.subTest(tab=step, to=expected):
                self.s.desktop.key("Tab")
                wait_for(self.focused, lambda f: f == [expected], 5,
                         "the focus did not move to %s" % expected)

    def test_the_button_starts_and_stops_through_its_action(self):
        s = self.s
        s.type_into(points().minutes_text, "30")
        button = self.button()
        self.assertEqual(button.name, TEXTS["start"])
        for caption in (TEXTS["stop"], TEXTS["start"]):
            with self.subTest(to=caption):
                self.press(button)
                wait_for(lambda: self.fresh(button).name, lambda n: n == caption, 5,
                         "the button was not announced as %r" % caption)
                # While it counts, the seconds picker shows the time left and is dimmed.
                counting = caption == TEXTS["stop"]
                seconds = self.picker("Combo3")
                wait_until(lambda: self.has_state(seconds, self.pyatspi.STATE_ENABLED) != counting,
                           5, "the seconds picker was not announced as dimmed: %s" % counting)
                # The announcement of the new caption is gone again after its moment.
                wait_for(self.notifications_showing, lambda shown: shown == [], 3,
                         "the announcement stayed")
        self.assertEqual(s.bus.power_off_calls(), [])

    def notifications_showing(self):
        return [c.name for c in self.children(self.pyatspi.ROLE_NOTIFICATION)
                if self.has_state(c, self.pyatspi.STATE_SHOWING)]

    def test_the_button_tells_the_time_left_while_counting(self):
        s = self.s
        s.type_into(points().minutes_text, "30")
        button = self.button()
        self.assertEqual(self.fresh(button).description, "")
        for caption, description in ((TEXTS["stop"], title_pattern("00", r"\d\d", r"\d\d")),
                                     (TEXTS["start"], r"^$")):
            with self.subTest(to=caption):
                self.press(button)
                wait_for(lambda: self.fresh(button).name, lambda n: n == caption, 5,
                         "the button did not turn to %r" % caption)
                self.assertRegex(self.fresh(button).description, description)

    def claiming_focus(self):
        """Every object in the window that says it has the focus, its own parts included."""
        found = []

        def walk(accessible):
            for child in self.fresh(accessible):
                if child is not None:
                    if child.getState().contains(self.pyatspi.STATE_FOCUSED):
                        found.append(child)
                    walk(child)
        walk(self.frame)
        return found

    def test_only_the_focused_control_says_it_has_the_focus(self):
        """A screen reader that comes to the window looks for the object that says it has
        the focus, and names the first it finds: a picker's closed list must not say so of
        its current item, whether or not an item was ever picked from it."""
        s = self.s
        for case in ("as it is", "after a pick from a list"):
            with self.subTest(case=case):
                if case != "as it is":
                    s.click(points().seconds_arrow)
                    s.wait_list_open()
                    s.desktop.key("Down", "Return")
                focused = wait_for(self.focused, lambda f: len(f) == 1, 5,
                                   "not one control focused")[0]
                control = self.control(focused)
                # The control, and a picker's text field with it.
                allowed = [control] + [c for c in self.fresh(control)
                                       if c.getRole() == self.pyatspi.ROLE_TEXT]
                wait_for(self.claiming_focus, lambda c: c and all(a in allowed for a in c), 5,
                         "not only %s claims the focus" % focused)

    def test_keypad_enter_is_left_to_the_screen_reader(self):
        """Keypad Enter is Orca's "where am I": a key that Orca lets through late (here no
        screen reader takes it) must not stop the countdown. Return still does."""
        s = self.s
        s.type_into(points().minutes_text, "30")
        button = self.button()
        self.fresh(button).queryComponent().grabFocus()
        wait_until(lambda: self.has_state(button, self.pyatspi.STATE_FOCUSED), 5,
                   "the button never took the focus")
        self.press(button)
        wait_for(lambda: self.fresh(button).name, lambda n: n == TEXTS["stop"], 5,
                 "the countdown did not start")
        s.desktop.key("KP_Enter")
        hold(lambda: self.fresh(button).name == TEXTS["stop"], 1.5, "keypad Enter stopped it")
        s.desktop.key("Return")
        wait_for(lambda: self.fresh(button).name, lambda n: n == TEXTS["start"], 5,
                 "Return did not stop the countdown")
        self.assertEqual(s.bus.power_off_calls(), [])


class OrcaSpeaking(unittest.TestCase):
    """What Orca says, read from the SPEECH OUTPUT lines of its debug log, while another
    Orca of the same user runs outside the test's."""

    def test_each_caption_change_is_spoken(self):
        with LumoraSession(session_bus=PrivateSessionBus()) as s:
            other_orca(s)
            address = start_accessible(s, PROGRAM)
            # Typed before Orca runs: the program holds each key event until the screen
            # reader has seen it, and a slow answer would delay the keys past the click.
            s.type_into(points().minutes_text, "30")
            orca = Orca(s, address)
            orca.wait_said(r"\b%s\b" % re.escape(TEXTS["title"]), 0)  # it has found the window
            for caption in (TEXTS["stop"], TEXTS["start"]):
                with self.subTest(to=caption):
                    said = len(orca.spoken())
                    s.click(points().button)
                    orca.wait_said(r"\b%s\b" % re.escape(caption), said)
            self.assertEqual(s.bus.power_off_calls(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
