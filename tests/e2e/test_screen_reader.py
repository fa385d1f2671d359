"""The window as a screen reader gets it over AT-SPI: the real program on a throwaway
desktop, its accessibility bus started by the launcher on a private session bus, and
the tree read with pyatspi, as Orca reads it. The names, roles, label relations and the
focus are the ones a user hears; the button is pressed through its action and the
focus moved by real Tab key events. Orca itself, run with its speech off and its debug
log on, shows what a user hears when the button's caption turns."""

import os
import re
import subprocess
import tempfile
import unittest

from lumora_testing.layout import layout
from lumora_testing.sessionbus import PrivateSessionBus
from lumora_testing import BUTTON, MINUTES_TEXT, LumoraSession, wait_for, wait_until

PROGRAM = os.environ["LUMORA_PROGRAM"]
LAYOUT = layout()
TEXTS = LAYOUT["texts"]

# Qt speaks AT-SPI only when asked to; a desktop asks through its settings, the test
# through this.
ACCESSIBLE_ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}


def label_of(picker):
    return LAYOUT["labels"][LAYOUT["pickers"][picker]["label"]]["text"]


class ScreenReader(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        s = LumoraSession(session_bus=PrivateSessionBus())
        cls.addClassCleanup(s.close)
        address = s.session_bus.start_accessibility_bus(s.env())
        s.start(PROGRAM, ACCESSIBLE_ENV)
        cls.s = s
        # pyatspi connects when first imported, and to the bus named here: the test's own,
        # never the session of whoever runs the tests.
        os.environ["AT_SPI_BUS_ADDRESS"] = address
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = s.session_bus.address
        import pyatspi
        cls.pyatspi = pyatspi
        cls.frame = wait_until(cls.find_window, 15, "the program never showed on the bus")

    @classmethod
    def find_window(cls):
        """The program's one window, as the program's application on the bus holds it."""
        for app in cls.pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == cls.s.pid and app.childCount == 1:
                return app[0]
        return None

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
        label = self.one(self.pyatspi.ROLE_LABEL, label_of(picker))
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

    def focused(self):
        order = LAYOUT["focusOrder"]
        return [n for n in order if self.has_state(self.control(n), self.pyatspi.STATE_FOCUSED)]

    def test_the_window_is_a_frame_named_by_its_title(self):
        self.assertEqual(self.fresh(self.frame).name, TEXTS["title"])
        self.assertEqual(self.frame.getRole(), self.pyatspi.ROLE_FRAME, self.frame.getRoleName())

    def test_pickers_are_labelled_by_their_labels(self):
        for picker in LAYOUT["pickers"]:
            with self.subTest(picker=picker, label=label_of(picker)):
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
        s.type_into(MINUTES_TEXT, "30")
        button = self.button()
        self.assertEqual(button.name, TEXTS["start"])
        for caption in (TEXTS["stop"], TEXTS["start"]):
            with self.subTest(to=caption):
                action = self.fresh(button).queryAction()
                names = [action.getName(i) for i in range(action.nActions)]
                self.assertIn("Press", names)
                action.doAction(names.index("Press"))
                wait_for(lambda: self.fresh(button).name, lambda n: n == caption, 5,
                         "the button was not announced as %r" % caption)
                # While it counts, the seconds picker shows the time left and is dimmed.
                counting = caption == TEXTS["stop"]
                seconds = self.picker("Combo3")
                wait_until(lambda: self.has_state(seconds, self.pyatspi.STATE_ENABLED) != counting,
                           5, "the seconds picker was not announced as dimmed: %s" % counting)
        self.assertEqual(s.bus.power_off_calls(), [])


class Orca(unittest.TestCase):
    """What Orca says, read from the SPEECH OUTPUT lines of its debug log."""

    def test_each_caption_change_is_spoken(self):
        with LumoraSession(session_bus=PrivateSessionBus()) as s, \
                tempfile.TemporaryDirectory(prefix="lumora-orca-") as home:
            address = s.session_bus.start_accessibility_bus(s.env())
            s.start(PROGRAM, ACCESSIBLE_ENV)
            # Typed before Orca runs: the program holds each key event until the screen
            # reader has seen it, and a slow answer would delay the keys past the click.
            s.type_into(MINUTES_TEXT, "30")
            log = os.path.join(home, "debug.out")
            # Its settings and caches in a home of its own, never the user's.
            s.launch(["orca", "--disable", "speech", "--debug-file", log,
                      "--user-prefs", os.path.join(home, "prefs")],
                     {"AT_SPI_BUS_ADDRESS": address, "HOME": home, "XDG_DATA_HOME": home,
                      "XDG_CONFIG_HOME": home, "XDG_CACHE_HOME": home},
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

            def spoken():
                if not os.path.exists(log):
                    return []
                with open(log, errors="replace") as f:
                    return re.findall(r"SPEECH OUTPUT: '([^']*)'", f.read())

            def wait_spoken(word, after):
                pattern = re.compile(r"\b%s\b" % re.escape(word))
                return wait_for(spoken, lambda said: any(pattern.search(t) for t in said[after:]),
                                15, "Orca never said %r" % word)

            wait_spoken(TEXTS["title"], 0)  # Orca listens: it has found the window
            for caption in (TEXTS["stop"], TEXTS["start"]):
                with self.subTest(to=caption):
                    said = len(spoken())
                    s.click(BUTTON)
                    wait_spoken(caption, said)
            self.assertEqual(s.bus.power_off_calls(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
