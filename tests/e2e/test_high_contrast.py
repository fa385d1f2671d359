"""The window follows the desktop's wish for more contrast while it runs: a stand-in for
the desktop portal on the test's own session bus says so with its `contrast` (as Debian
13's portal does) or passes on GNOME's high-contrast switch (as Debian 12's does, which
has no `contrast`), then takes it back; and Debian 12's own portal, started on that bus,
passes on GNOME's switch as gsettings turns it on and off. In high contrast no pixel of the window is its
yellow or the button's pink, and every text, the strip's words included, stands out from
what lies under it by at least 7:1 on the screen's pixels, idle and counting; the switch
back, while counting, gives the window's own look again and the countdown goes on. Without
a portal, with one that never answers, or with one that says no, the window looks as
always, as soon as always."""

import functools
import os
import time
import unittest

from lumora_testing import LumoraSession, wait_until
from lumora_testing.contrast import assert_texts_stand_out, own_colours, pixels_in
from lumora_testing.layout import layout, points
from lumora_testing.portal import CONTRAST, GNOME_HIGH_CONTRAST, DesktopPortal, PortalSettings
from lumora_testing.sessionbus import PrivateSessionBus

PROGRAM = os.environ["LUMORA_PROGRAM"]
MINIMUM_CONTRAST = 7
CLIENT = (0, 0) + tuple(layout()["client"])
# What each desktop's portal holds: (the setting that says it, its value for "more", for
# "none"), and what else it has. Debian 12's portal lacks `contrast` and answers NotFound.
PORTALS = {
    "portal contrast": (CONTRAST, 1, 0, {GNOME_HIGH_CONTRAST: False}),
    "GNOME high-contrast": (GNOME_HIGH_CONTRAST, True, False, {}),
}


def session(settings=None, stuck=False, real=False):
    """Lumora on its own buses, with a portal holding settings (none: no portal): the
    stand-in, or with real Debian 12's own."""
    s = LumoraSession(session_bus=PrivateSessionBus())
    with s.closed_on_failure():
        s.portal = None
        if real:
            s.portal = DesktopPortal(s.session_bus, s.env(), settings)
        elif settings is not None:
            s.portal = PortalSettings(s.session_bus, s.env(), settings, stuck)
        s.start(PROGRAM)
        s.desktop.xdotool("mousemove", 0, 0)
    return s


# Every test that compares with it compares with the same picture: one start gives it.
@functools.cache
def own_look():
    """The window as it opens on a desktop without a portal: today's look."""
    with session() as s:
        return s.picture(CLIENT)


class HighContrast(unittest.TestCase):
    def wait_look(self, s, own):
        """Waits until the window shows its own look (own) or another."""
        wait_until(lambda: s.shows_own_background() == own, 5,
                   "the window's look did not change")

    def assert_high_contrast(self, s, state, results):
        self.assertEqual(pixels_in(s.picture(CLIENT), own_colours()), 0,
                         "%s: the window still shows its yellow or pink" % state)
        assert_texts_stand_out(self, s, state, results, MINIMUM_CONTRAST, strip=True)

    def count_down(self, s):
        """Starts a 30 minute countdown and waits for its first tick."""
        s.type_into(points().minutes_text, "30")
        s.click(points().button)
        s.desktop.xdotool("mousemove", 0, 0)
        s.wait_picture_changes(points().seconds_box, 3)

    def test_the_look_follows_the_portal_both_ways_while_running(self):
        own = own_look()
        lowest = {}
        for name, (setting, more, none, others) in PORTALS.items():
            with self.subTest(portal=name), \
                    session({**others, setting: none}) as s:
                wait_until(lambda: setting in s.portal.reads(), 10, "the portal was not read")
                self.assertEqual(s.picture(CLIENT), own)

                results = {}
                s.portal.set(setting, more)
                self.wait_look(s, own=False)
                self.assert_high_contrast(s, "idle", results)
                self.count_down(s)
                self.assert_high_contrast(s, "counting", results)

                s.portal.set(setting, none)
                self.wait_look(s, own=True)
                s.assert_layout_colours(self)
                # Still counting: the seconds go on changing.
                s.wait_picture_changes(points().seconds_box, 3)
                lowest[name] = min(results.values())
        print("lowest contrast in high contrast: %s" % ", ".join(
            "%s %.2f" % item for item in lowest.items()))

    def test_debian_12s_own_portal_passes_on_gnomes_switch_both_ways(self):
        # GNOME's switch on as the program starts, off, and on again while counting.
        with session({GNOME_HIGH_CONTRAST: True}, real=True) as s:
            results = {}
            self.wait_look(s, own=False)
            self.assert_high_contrast(s, "idle", results)
            s.portal.set(GNOME_HIGH_CONTRAST, False)
            self.wait_look(s, own=True)
            s.assert_layout_colours(self)
            self.count_down(s)
            s.portal.set(GNOME_HIGH_CONTRAST, True)
            self.wait_look(s, own=False)
            self.assert_high_contrast(s, "counting", results)
            print("lowest contrast with Debian 12's portal: %.2f" % min(results.values()))

    def test_high_contrast_at_start_shows_from_the_first_look(self):
        with session({CONTRAST: 1}) as s:
            self.wait_look(s, own=False)
            self.assert_high_contrast(s, "idle", {})

    def test_no_portal_a_stuck_one_or_a_no_changes_nothing(self):
        own = own_look()
        for name, settings, stuck in (("stuck", {CONTRAST: 1}, True),
                                      ("no", {CONTRAST: 0, GNOME_HIGH_CONTRAST: False}, False)):
            with self.subTest(portal=name):
                started = time.monotonic()
                with session(settings, stuck) as s:
                    shown = time.monotonic() - started
                    if not stuck:
                        wait_until(lambda: CONTRAST in s.portal.reads(), 10,
                                   "the portal was not read")
                    self.assertEqual(s.picture(CLIENT), own)
                    # The window answers at once: a click starts the countdown.
                    s.type_into(points().seconds_text, "30")
                    s.click_and_wait_change(points().button, points().button_caption_box)
                self.assertLess(shown, 15)


if __name__ == "__main__":
    unittest.main(verbosity=2)
