"""The real program holding off the desktop's idle sleep while it counts, with mock desktops
on a private session bus built from the program's own table of desktop sessions: each
desktop's power manager gets one Inhibit at Mulai and the cookie back once, at Stop, at
zero before the power-off request, and when the window is closed. A power manager that is
installed but does not run is not started for the hold. A desktop that cannot be asked, or
a session bus that never answers, leaves the countdown as it would be without."""

import contextlib
import os
import signal
import sys
import unittest

from lumora_testing import LumoraSession, hold, wait_for, wait_until
from lumora_testing.layout import layout, points
from lumora_testing.sessionbus import (ACCEPT, GNOME, KDE, KSMSERVER, XFCE, PrivateSessionBus,
                                       SessionManager, answer, session_calls)

PROGRAM = os.environ["LUMORA_PROGRAM"]
APP_ID = os.environ["LUMORA_APP_ID"]
SESSION_CALLS = session_calls(os.environ["LUMORA_SESSION_CALLS"])
REASON = layout()["texts"]["stayAwake"]
# What the mock power managers answer Inhibit with; no other number the program sends.
COOKIE = 4711
# The caption turns well within the session's answer time; this only catches a click that
# waits on something much longer, such as a bus's own 25-second timeout.
CAPTION_TURNS_S = 2

# The session managers the sessionbus module knows, each at its own path; any other is
# looked for by its name alone.
KNOWN_MANAGERS = {m.name: m for m in (KSMSERVER, XFCE, GNOME, KDE)}
# What a power-off mock notes when its power manager is another mock.
NOTED = "the power manager had taken %s %d times"


def accept_noting_releases(held):
    """Accepts, having first noted in the mock's log (as NOTED) how often the power
    manager's mock had taken the cookie back by then. The bus hands a mock its calls in the
    order it routed them, so a release sent before this request is counted and one sent
    after is not, however the two mocks' processes happen to be scheduled."""
    return ("self.log(%r %% (%r, len(self.connection.get_object(%r, %r).GetMethodCalls("
            "%r, dbus_interface='org.freedesktop.DBus.Mock'))))"
            % (NOTED, held.release, held.manager.name, held.manager.path, held.release))


def power_manager_mock(call):
    """The mock of call's power manager, which answers the stay-awake hold with COOKIE."""
    held = call.inhibitor
    return held.manager, {
        held.inhibit: ("susu" if held.takes_flags else "ss", answer(COOKIE), "u"),
        held.release: ("u", ACCEPT)}


def desktop_mocks(call, power_manager=True):
    """The mocks of call's desktop as [(manager, {method: how})]: the owner of its session
    name, its power-off method alone (a desktop further down the table lacks the methods of
    those before it), and, unless told, the power manager that answers the stay-awake hold
    with COOKIE. Names served by one program are one mock."""
    mocks = {}

    def add(manager, methods):
        entry = mocks.setdefault(manager.name, (manager, {}))
        if entry[0] != manager:
            raise AssertionError("two ways to mock %s: %r, %r" % (manager.name, entry, manager))
        entry[1].update(methods)

    session = call.session_name
    add(KNOWN_MANAGERS.get(session, SessionManager(session, "/", session)), {})
    held = call.inhibitor
    noting = power_manager and held.manager.name != call.manager.name
    # Running from the start even where the bus would start it (Plasma's): the bus drops a
    # call waiting for its service once the caller has closed its connection, so a mock
    # slower to start than the session's answer time, on a loaded machine, would never
    # hear the request. The start on demand is the power-off tests' to check.
    add(call.manager, {call.method: ("b" if call.allow_save else "",
                                     accept_noting_releases(held) if noting else ACCEPT)})
    if power_manager:
        add(*power_manager_mock(call))
    return list(mocks.values())


@contextlib.contextmanager
def desktop(mocks, installed=()):
    """The program on a desktop with mocks [(manager, methods)] running on its session bus,
    and the mocks `installed` (the same) as services the bus would start on demand: (the
    session, {bus name: mock})."""
    with LumoraSession(session_bus=PrivateSessionBus()) as s:
        started = {}
        for manager, methods in mocks:
            started[manager.name] = s.session_bus.start_mock(manager, methods, s.env())
        for manager, methods in installed:
            started[manager.name] = s.session_bus.install_mock(manager, methods, s.env())
        s.start(PROGRAM)
        yield s, started


def inhibit_call(call, window):
    """The Inhibit the program's window should make, as the mock logs it."""
    if call.inhibitor.takes_flags:
        return 'Inhibit "%s" %d "%s" 4' % (APP_ID, int(window), REASON)
    return 'Inhibit "%s" "%s"' % (APP_ID, REASON)


def power_off_call(call):
    return call.method + (" True" if call.allow_save else "")


# How a countdown ends: the time typed into which picker, and what ends it.
ENDINGS = [("stop", points().minutes_text, "30"), ("zero", points().seconds_text, "2"),
           ("window closed", points().minutes_text, "30")]


class InhibitorOfEachDesktop(unittest.TestCase):
    def test_held_from_mulai_and_given_back_once_however_the_countdown_ends(self):
        for call in SESSION_CALLS:
            for ending, picker, typed in ENDINGS:
                with self.subTest(call.desktops, ending=ending), \
                        desktop(desktop_mocks(call)) as (s, mocks):
                    self.assertNotEqual(int(s.window), 0)
                    held = mocks[call.inhibitor.manager.name]
                    asked = mocks[call.manager.name]
                    inhibit = inhibit_call(call, s.window)
                    release = "%s %d" % (call.inhibitor.release, COOKIE)
                    s.type_into(picker, typed)
                    clicked, turned = s.press_timed(CAPTION_TURNS_S)
                    caption_s = turned - clicked
                    wait_until(lambda: inhibit in held.calls(), 5, "no Inhibit came")
                    taken = [t for t, c in held.timed_calls() if c == inhibit][0]
                    print("%s, %s: Inhibit %.1f ms after the click, caption %.0f ms" % (
                        call.desktops, ending, (taken - clicked) * 1000, caption_s * 1000),
                        file=sys.stderr)
                    if ending == "stop":
                        s.click(points().button)
                    elif ending == "window closed":
                        s.wm_close(s.window)
                        self.assertEqual(s.process.wait(timeout=5), 0)
                    else:
                        wait_until(lambda: power_off_call(call) in asked.calls(), 6,
                                   "the power-off request never came")
                    wait_until(lambda: release in held.calls(), 5,
                               "the cookie was not given back")
                    # Nothing more: no second hold or release, nor a second request.
                    hold(lambda: held.calls().count(release) == 1, 1, "given back twice")
                    powered_off = [power_off_call(call)] if ending == "zero" else []
                    if held is asked:
                        # One log: the order the calls came in.
                        self.assertEqual(held.calls(), [inhibit, release] + powered_off)
                    else:
                        self.assertEqual(held.calls(), [inhibit, release])
                        noted = [NOTED % (call.inhibitor.release, 1)] if powered_off else []
                        self.assertEqual(asked.calls(), powered_off + noted)
                    if powered_off:
                        given_back = [t for t, c in held.timed_calls() if c == release][0]
                        requested = [t for t, c in asked.timed_calls()
                                     if c == powered_off[0]][0]
                        print("%s: the cookie came back %.1f ms before the power-off request"
                              % (call.desktops, (requested - given_back) * 1000),
                              file=sys.stderr)
                    self.assertEqual(s.bus.power_off_calls(), [])


# Desktops whose power manager is a program of its own, which may be installed and not run
# (GNOME's hold is its session manager's, which runs with the session).
OWN_POWER_MANAGERS = [c for c in SESSION_CALLS if c.inhibitor.manager.name != c.session_name]


@contextlib.contextmanager
def power_manager_installed(call):
    """The program on call's desktop, where the bus could start the power manager: its
    service is installed, as the mock the bus starts on demand, and nothing runs it. Every
    message on the session bus is written down. (the session, the power manager's mock)"""
    with desktop(desktop_mocks(call, power_manager=False),
                 installed=[power_manager_mock(call)]) as (s, mocks):
        s.session_bus.watch(os.path.join(s.session_bus.dir, "bus.log"))
        yield s, mocks[call.inhibitor.manager.name]


class PowerManagerNotRunning(unittest.TestCase):
    def test_is_not_started_for_the_hold(self):
        for call in OWN_POWER_MANAGERS:
            with self.subTest(call.desktops), power_manager_installed(call) as (s, installed):
                self.assert_not_started_for_the_hold(call, s, installed)

    def assert_not_started_for_the_hold(self, call, s, installed):
        s.type_into(points().minutes_text, "30")
        s.press_timed(CAPTION_TURNS_S)
        members, _, answered = wait_for(
            lambda: s.session_bus.request(call.inhibitor.inhibit),
            lambda request: request and request[2], 5,
            "the program's hold was never asked for, or never answered")
        # The bus would start a service for the call at once, before it answers.
        hold(lambda: not installed.started_by_the_bus(), 1,
             "the bus started the power manager for the hold")
        self.assertEqual(answered, "err", "the hold was answered: %r" % members)
        s.click_and_wait_change(points().button, points().button_caption_box, CAPTION_TURNS_S)
        hold(lambda: not installed.started_by_the_bus(), 1,
             "the bus started the power manager at Stop")
        self.assertIsNone(s.process.poll())
        self.assertEqual(s.bus.power_off_calls(), [])

    def test_one_that_went_away_is_not_started_again_to_take_the_hold_back(self):
        for call in OWN_POWER_MANAGERS:
            with self.subTest(call.desktops), power_manager_installed(call) as (s, installed):
                self.assert_not_started_to_take_it_back(call, s, installed)

    def assert_not_started_to_take_it_back(self, call, s, installed):
        name = call.inhibitor.manager.name
        s.session_bus.connection.start_service_by_name(name)
        wait_until(lambda: s.session_bus.connection.name_has_owner(name), 15,
                   "the power manager did not start")
        first = installed.service.pid()
        s.type_into(points().minutes_text, "30")
        s.press_timed(CAPTION_TURNS_S)
        inhibit = inhibit_call(call, s.window)
        wait_until(lambda: inhibit in installed.calls(), 5, "no Inhibit came")
        installed.service.end()
        wait_until(lambda: not s.session_bus.connection.name_has_owner(name), 5,
                   "the power manager's name outlived it")
        s.click_and_wait_change(points().button, points().button_caption_box, CAPTION_TURNS_S)
        wait_until(lambda: s.session_bus.request(call.inhibitor.release), 5,
                   "the cookie was not given back")
        hold(lambda: installed.service.pid() == first and not installed.service.running(),
             1, "the bus started the power manager again to take the cookie back")
        self.assertEqual(installed.calls(), [inhibit])
        self.assertIsNone(s.process.poll())


def stuck_session_bus(s):
    """Stops the session bus's daemon: it still takes connections, into the kernel's queue,
    and answers nothing. It goes on again as the session closes, so that it can be ended."""
    s.session_bus.daemon.send_signal(signal.SIGSTOP)
    s.callback(s.session_bus.daemon.send_signal, signal.SIGCONT)


def row_of(desktops):
    return [c for c in SESSION_CALLS if c.desktops == desktops][0]


# Each row: the desktop's mocks, what is done to the bus once the program runs, and the
# power-off request at zero: (the mock asked, its call) or None for the login manager.
XFCE_ROW, GNOME_ROW = row_of("Xfce"), row_of("GNOME, Budgie")
UNANSWERED = [
    # Only the power manager takes the hold; it does not run (ServiceUnknown).
    ("xfce without its power manager", desktop_mocks(XFCE_ROW, power_manager=False), None,
     (XFCE_ROW.manager.name, power_off_call(XFCE_ROW))),
    # GNOME's name owned by a session manager that has no Inhibit (UnknownMethod).
    ("gnome without inhibit", desktop_mocks(GNOME_ROW, power_manager=False), None,
     (GNOME_ROW.manager.name, power_off_call(GNOME_ROW))),
    # A bus that takes the connection and never answers: the power-off, too, goes on to
    # the login manager once the session's answer time has passed.
    ("stuck session bus", desktop_mocks(GNOME_ROW), stuck_session_bus, None),
]


class NoHoldToBeHad(unittest.TestCase):
    def test_the_countdown_runs_as_without_a_hold(self):
        for name, mocks, spoil, request in UNANSWERED:
            with self.subTest(name), desktop(mocks) as (s, started):
                if spoil:
                    spoil(s)
                s.type_into(points().hours_text, "0")
                s.type_into(points().seconds_text, "6")
                clicked, turned = s.press_timed(CAPTION_TURNS_S)
                caption_s = turned - clicked
                print("%s: the caption turned %.0f ms after the click" % (name, caption_s * 1000),
                      file=sys.stderr)
                s.watch_minimized_title()
                if request is None:
                    s.wait_power_offs(1, 6)
                    hold(lambda: s.bus.power_off_calls() == [[False]], 1,
                         "a second power-off request")
                else:
                    bus_name, asked = request
                    wait_until(lambda: started[bus_name].calls(), 6,
                               "the power-off request never came")
                    hold(lambda: started[bus_name].calls() == [asked], 1,
                         "not just the one power-off request")
                    self.assertEqual(s.bus.power_off_calls(), [])
                self.assertEqual(s.error_boxes(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
