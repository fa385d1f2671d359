"""The real program in a real Wayland session: GNOME's compositor, mutter, headless, on the
test's own buses (see wayland). Where the session offers its Xwayland, as GNOME's does, the
program runs on it by its own choice: its window is centred, shows the countdown, names the
time left in its title while minimized, and its hold and its power-off go to the session
(a mock gnome-session on the test's session bus). With Wayland alone, no X server at all, it
is a Wayland window titled "Lumora" that counts down, repainting its seconds each second, and
powers off through the login manager, or in GNOME asks the session, its hold naming no
window; the title never changes, for no Wayland shell tells a program that its window is
minimized (what the README and the manual page say)."""

import contextlib
import os
import subprocess
import time
import unittest

from lumora_testing import LumoraSession, PrivateSystemBus, hold, wait_until
from lumora_testing.layout import layout, points, texts
from lumora_testing.sessionbus import ACCEPT, GNOME, PrivateSessionBus, answer, assert_buses_own
from lumora_testing.wayland import Compositor, WaylandDebugLog, XwaylandDesktop

PROGRAM = os.environ["LUMORA_PROGRAM"]
APP_ID = os.environ["LUMORA_APP_ID"]
TITLE = texts()["title"]
REASON = layout()["texts"]["stayAwake"]
# What the mock gnome-session answers Inhibit with.
COOKIE = 4711
# gnome-session's flag for the idle suspend.
SUSPEND = 4
# Seconds of the Wayland-only countdown.
COUNT_S = 3


# A mock gnome-session's methods: it takes the hold and the power-off.
GNOME_METHODS = {"Inhibit": ("susu", answer(COOKIE), "u"), "Uninhibit": ("u", ACCEPT),
                 "Shutdown": ("", ACCEPT)}


def xwayland_session():
    bus = PrivateSessionBus()
    return LumoraSession(session_bus=bus, desktop=lambda env: XwaylandDesktop(bus, env=env))


class WithXwayland(unittest.TestCase):
    def start(self, s):
        """Starts the program with nothing but the session's own variables (the Wayland
        socket, DISPLAY, XDG_SESSION_TYPE=wayland, no QT_QPA_PLATFORM), and checks that it
        chose the X server: its window is found there, by its process id."""
        env = s.env()
        self.assertEqual(env["XDG_SESSION_TYPE"], "wayland")
        self.assertNotIn("QT_QPA_PLATFORM", env)
        self.assertIn("WAYLAND_DISPLAY", env)
        s.start(PROGRAM)

    def test_the_window_is_centred_shows_the_countdown_and_its_minimized_title_the_time(self):
        with xwayland_session() as s:
            self.start(s)
            d = s.desktop
            self.assertEqual(s.title(), TITLE)
            # mutter puts the frame's top left corner where the program asks, the title bar
            # above the client area: where the client area's own size is centred. (A window
            # that asks for no place mutter puts near the top left corner.)
            left, top, right, _ = d.frame(s.window)
            w, h = points().client_size
            self.assertEqual((right - left, d.geometry(s.window)[2:]), (w, (w, h)))
            self.assertLessEqual(abs(left - (d.width - w) / 2), 1)
            self.assertLessEqual(abs(top - (d.height - h) / 2), 1)

            seconds = points().seconds_box
            idle = d.grab(s.window).region(seconds)
            s.type_into(points().hours_text, "0")
            s.start_countdown(6)
            # The seconds picker shows the time left: it changes at the press and again a
            # second later (no more is waited for, so that the title steps below still find
            # 3 s left to count).
            shown = [idle]

            def next_picture():
                now = d.grab(s.window).region(seconds)
                if now != shown[-1]:
                    shown.append(now)
                return len(shown) >= 3
            wait_until(next_picture, 4, "the seconds picker did not count down")
            s.watch_minimized_title()

    def test_the_hold_names_its_x_window_and_the_power_off_asks_the_session(self):
        with xwayland_session() as s:
            session = s.session_bus.start_mock(GNOME, GNOME_METHODS, s.env())
            self.start(s)
            s.type_into(points().hours_text, "0")
            s.start_countdown(2)
            wait_until(lambda: "Shutdown" in session.calls(), 10,
                       "the session was never asked to power off")
            self.assertEqual(
                [c for c in session.calls() if not c.startswith("GetAll")],
                ['Inhibit "%s" %d "%s" %d' % (APP_ID, int(s.window), REASON, SUSPEND),
                 "Uninhibit %d" % COOKIE, "Shutdown"])
            # gnome-session itself goes on to the login manager; the program does not.
            hold(lambda: s.bus.power_off_calls() == [], 1, "the program asked logind itself")


class WaylandAlone(unittest.TestCase):
    @contextlib.contextmanager
    def counted_down(self, gnome=False):
        """The program in mutter without X, counting COUNT_S seconds from a press of Return
        until it asks for the power-off (of the mock logind, or with gnome of a mock
        gnome-session, which then runs): gives the session bus's mock (or None), its debug
        log (see WaylandDebugLog) and the seconds from the press to the request."""
        with PrivateSessionBus() as session_bus, PrivateSystemBus() as system_bus:
            system_bus.start_logind()
            base = session_bus.env(system_bus.env())
            with Compositor(session_bus, base, xwayland=False) as c:
                env = dict(c.env, WAYLAND_DEBUG="1")
                env.pop("SESSION_MANAGER", None)
                self.assertNotIn("DISPLAY", env)
                self.assertNotIn("QT_QPA_PLATFORM", env)
                assert_buses_own(env, system_bus, session_bus)
                session = None
                if gnome:
                    session = session_bus.start_mock(GNOME, GNOME_METHODS, base)
                log = WaylandDebugLog(os.path.join(c.dir, "lumora.log"))
                with open(log.path, "w") as out:
                    program = c.launch([PROGRAM], env, stdout=subprocess.DEVNULL, stderr=out)

                def focused():
                    if program.poll() is not None:
                        raise AssertionError("the program ended with %d" % program.returncode)
                    return log.keyboard_entered()
                wait_until(focused, 15, "the window never got the keyboard")
                self.assertEqual(log.titles(), [TITLE])

                # The focus starts on the button; the seconds picker is three Tabs on.
                c.key("Tab", "Tab", "Tab", "End", "shift+Home", *str(COUNT_S))
                c.key("shift+Tab", "shift+Tab", "shift+Tab")
                before = len(log.messages())
                c.key("Return")
                pressed = time.monotonic()
                if gnome:
                    wait_until(lambda: "Shutdown" in session.calls(), COUNT_S + 10,
                               "the session was never asked to power off")
                else:
                    wait_until(system_bus.power_off_calls, COUNT_S + 10,
                               "no power-off request arrived")
                took = time.monotonic() - pressed

                surface = log.toplevel_surface()
                later = log.messages()[before][0]
                self.assert_seconds_repainted(
                    [r for r in log.repaints(surface) if r[0] >= later], COUNT_S - 1)
                # Not minimized, and never told it is: the title stays.
                self.assertEqual(log.titles(), [TITLE])
                yield session, system_bus, took

    def test_a_wayland_window_titled_lumora_counts_down_and_powers_off(self):
        with self.counted_down() as (_, system_bus, took):
            self.assertGreater(took, COUNT_S - 1)
            self.assertEqual(system_bus.power_off_calls(), [[False]])

    def test_in_gnome_the_hold_names_no_window_and_the_power_off_asks_the_session(self):
        # Only X has window ids to give.
        with self.counted_down(gnome=True) as (session, system_bus, took):
            self.assertGreater(took, COUNT_S - 1)
            self.assertEqual(
                [c for c in session.calls() if not c.startswith("GetAll")],
                ['Inhibit "%s" 0 "%s" %d' % (APP_ID, REASON, SUSPEND), "Uninhibit %d" % COOKIE,
                 "Shutdown"])
            hold(lambda: system_bus.power_off_calls() == [], 1, "the program asked logind itself")

    def assert_seconds_repainted(self, repaints, count):
        """At least count repaints after the press that only changed the seconds picker,
        each well apart from the one before (a second, on a machine that is not busy).
        Qt draws the window's frame itself on a Wayland shell that draws none (mutter's):
        as wide left, right and below, with its title bar above, so the client area sits
        that far into the buffer."""
        w, h = points().client_size
        x, y, pw, ph = points().seconds_box
        ticks = []
        for when, damage, (bw, bh) in repaints:
            side = (bw - w) // 2
            top = bh - h - side
            if all(x + side <= dx and dx + dw <= x + side + pw and
                   y + top <= dy and dy + dh <= y + top + ph for dx, dy, dw, dh in damage):
                ticks.append(when)
        self.assertGreaterEqual(len(ticks), count, repaints)
        gaps = [b - a for a, b in zip(ticks, ticks[1:])]
        self.assertTrue(all(gap > 300 for gap in gaps), gaps)


if __name__ == "__main__":
    unittest.main(verbosity=2)
