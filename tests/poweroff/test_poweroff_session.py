"""The Linux power-off request with a desktop session: mock session managers on a private
session bus, and the mock login manager on a private system bus beside it. Plasma's mock
is as Plasma is: ksmserver runs, and the shutdown service is started by the bus when the
request asks for it."""

import contextlib
import signal
import sys
import tempfile
import time
import unittest

from lumora_testing.privatebus import PrivateSystemBus, refuse
from lumora_testing.sessionbus import (ACCEPT, GNOME, KDE, KSMSERVER, XFCE, PrivateSessionBus,
                                       answer_after)
from probe import SESSION_ANSWER_S, refusals, run_probe, run_probe_off_its_buses

# What a loaded machine may add to the bound, the probe's own start included.
SLACK_S = 2
GNOME_HOLDS_S = 10
# A refusal this long after the call still comes within the bound.
LATE_S = 0.15
# Well past the bound, as a cold start of Plasma's shutdown service might take.
SLOW_START_S = 1.0
DENIED = "org.freedesktop.DBus.Error.AccessDenied"

# How a mock is there: running from the start, or installed for the bus to start.
RUNNING, ON_DEMAND = "running", "on demand"
KSMSERVER_RUNS = (KSMSERVER, {}, RUNNING)


def plasma(logout_and_shutdown, how=ON_DEMAND):
    """Plasma's session: ksmserver, and the shutdown service answering with that code."""
    return [KSMSERVER_RUNS, (KDE, {"logoutAndShutdown": ("", logout_and_shutdown)}, how)]


# The session managers each desktop runs, with what their power-off methods do. The
# method names are the session managers' own.
def xfce(code):
    return (XFCE, {"Shutdown": ("b", code)}, RUNNING)


def mate(code):
    return (GNOME, {"RequestShutdown": ("", code), "Shutdown": ("", ACCEPT)}, RUNNING)


def gnome(code):
    return (GNOME, {"Shutdown": ("", code)}, RUNNING)


# Each row: the session managers on the bus [(manager, {method: (in_sig, code)}, how)], the
# answer, the calls each session manager takes ({bus name: calls}), which services the bus
# started, and the login manager's PowerOff calls.
CASES = [
    ("plasma_at_idle_has_its_shutdown_service_started_and_asked",
     plasma(ACCEPT), "accepted", {KDE.name: ["logoutAndShutdown"]}, [KDE.name], []),
    ("plasma_with_its_shutdown_service_running",
     plasma(ACCEPT, RUNNING), "accepted", {KDE.name: ["logoutAndShutdown"]}, [], []),
    ("plasma_installed_in_an_xfce_session_is_not_started",
     [(KDE, {"logoutAndShutdown": ("", ACCEPT)}, ON_DEMAND), xfce(ACCEPT)],
     "accepted", {XFCE.name: ["Shutdown True"], KDE.name: []}, [], []),
    ("plasma_installed_without_a_session_is_not_started",
     [(KDE, {"logoutAndShutdown": ("", ACCEPT)}, ON_DEMAND)],
     "accepted", {KDE.name: []}, [], [[False]]),
    ("plasma_refusal",
     plasma(refuse(DENIED)), "refused", {KDE.name: ["logoutAndShutdown"]}, [KDE.name], []),
    ("plasma_with_nothing_at_the_shutdown_path_moves_on_to_the_login_manager",
     [KSMSERVER_RUNS, (KDE._replace(path="/KSMServer"), {"logoutAndShutdown": ("", ACCEPT)},
                       RUNNING)],
     "accepted", {KDE.name: []}, [], [[False]]),
    ("plasma_first_when_a_gnome_name_is_on_the_same_bus",
     plasma(ACCEPT) + [gnome(ACCEPT)],
     "accepted", {KDE.name: ["logoutAndShutdown"], GNOME.name: []}, [KDE.name], []),
    ("xfce_shuts_down_letting_programs_save",
     [xfce(ACCEPT)], "accepted", {XFCE.name: ["Shutdown True"]}, [], []),
    ("xfce_busy",
     [xfce(refuse("org.xfce.SessionManager.Error.Failed"))],
     "refused", {XFCE.name: ["Shutdown True"]}, [], []),
    ("mate_is_asked_to_request_shutdown",
     [mate(ACCEPT)], "accepted", {GNOME.name: ["RequestShutdown"]}, [], []),
    ("mate_refusal_is_not_asked_again_with_shutdown",
     [mate(refuse(DENIED))], "refused", {GNOME.name: ["RequestShutdown"]}, [], []),
    ("gnome_without_request_shutdown_gets_shutdown",
     [gnome(ACCEPT)], "accepted", {GNOME.name: ["Shutdown"]}, [], []),
    ("gnome_cancelled_by_a_program",
     [gnome(refuse("org.freedesktop.DBus.Error.Failed"))],
     "refused", {GNOME.name: ["Shutdown"]}, [], []),
    ("gnome_name_without_either_method_moves_on_to_the_login_manager",
     [(GNOME, {"Logout": ("u", ACCEPT)}, RUNNING)],
     "accepted", {GNOME.name: []}, [], [[False]]),
    ("no_session_manager_on_the_session_bus",
     [], "accepted", {}, [], [[False]]),
]

# Each session manager refusing late, but within the bound: what each is asked.
LATE_REFUSALS = [
    ("plasma", plasma(answer_after(LATE_S, refuse(DENIED)), RUNNING), KDE,
     ["logoutAndShutdown"]),
    ("xfce", [xfce(answer_after(LATE_S, refuse(DENIED)))], XFCE, ["Shutdown True"]),
    ("mate", [mate(answer_after(LATE_S, refuse(DENIED)))], GNOME, ["RequestShutdown"]),
    ("gnome", [gnome(answer_after(LATE_S, refuse(DENIED)))], GNOME, ["Shutdown"]),
]


@contextlib.contextmanager
def desktop_session(managers):
    """Both buses with the mock login manager and the session managers [(manager, methods,
    how)]: (system bus, session bus, the environment, {bus name: mock})."""
    with PrivateSystemBus() as system, PrivateSessionBus() as session:
        system.start_logind()
        env = session.env(system.env())
        mocks = {}
        for manager, methods, how in managers:
            add = session.start_mock if how == RUNNING else session.install_mock
            mocks[manager.name] = add(manager, methods, env)
        yield system, session, env, mocks


class SessionPowerOff(unittest.TestCase):
    def assert_bounded(self, took, elapsed):
        """The request's own time, and the probe's, within the session manager's bound."""
        self.assertLess(took, SESSION_ANSWER_S + 0.1)
        self.assertLess(elapsed, SESSION_ANSWER_S + SLACK_S)

    def test_each_desktop_is_asked_its_own_way(self):
        for name, managers, answer, session_calls, started, login_calls in CASES:
            with self.subTest(name), desktop_session(managers) as (system, session, env, mocks):
                got, took, elapsed = run_probe(env, system, session)
                print("%s: %s in %.4f s; calls %s; logind %s" % (
                    name, got, took, {n: m.calls() for n, m in mocks.items()},
                    system.power_off_calls()), file=sys.stderr)
                self.assertEqual(got, answer)
                self.assert_bounded(took, elapsed)
                for bus_name, calls in session_calls.items():
                    self.assertEqual(mocks[bus_name].calls(), calls, bus_name)
                self.assertEqual([n for n, m in mocks.items() if m.started_by_the_bus()],
                                 started)
                self.assertEqual(system.power_off_calls(), login_calls)

    def test_a_refusal_within_the_bound_counts_for_every_session_manager(self):
        for name, managers, manager, calls in LATE_REFUSALS:
            with self.subTest(name), desktop_session(managers) as (system, session, env, mocks):
                got, took, elapsed = run_probe(env, system, session)
                print("%s refusing %.2f s late: %s in %.4f s" % (name, LATE_S, got, took),
                      file=sys.stderr)
                self.assertEqual(got, "refused")
                self.assertGreater(took, LATE_S)
                self.assert_bounded(took, elapsed)
                self.assertEqual(mocks[manager.name].calls(), calls)
                self.assertEqual(system.power_off_calls(), [])

    def test_plasma_shutdown_service_slow_to_start_is_still_asked(self):
        """The bus hands the call on only once the service runs, and drops it if the caller
        has gone: a request that left at the session's usual deadline would count as
        accepted with nobody asked, and the machine would stay on."""
        with PrivateSystemBus() as system, PrivateSessionBus() as session:
            system.start_logind()
            env = session.env(system.env())
            session.start_mock(KSMSERVER, {}, env)
            kde = session.install_mock(KDE, {"logoutAndShutdown": ("", ACCEPT)}, env,
                                       start_delay=SLOW_START_S)
            got, took, _ = run_probe(env, system, session)
            print("plasma's service starting %.1f s late: %s in %.4f s" % (SLOW_START_S, got, took),
                  file=sys.stderr)
            self.assertEqual(got, "accepted")
            self.assertGreater(took, SLOW_START_S)
            self.assertEqual(kde.calls(), ["logoutAndShutdown"])
            self.assertEqual(system.power_off_calls(), [])

    def test_every_session_refusal_is_a_refusal(self):
        for what, error in refusals("session manager"):
            with self.subTest(what), desktop_session([xfce(refuse(error))]) as (
                    system, session, env, mocks):
                got, _, _ = run_probe(env, system, session)
                self.assertEqual(got, "refused")
                self.assertEqual(system.power_off_calls(), [])

    def test_request_returns_while_gnome_still_holds_its_answer(self):
        """GNOME's Shutdown answers only when its dialog closes, here ten seconds on."""
        with desktop_session([gnome(answer_after(GNOME_HOLDS_S))]) as (system, session, env,
                                                                      mocks):
            started = time.monotonic()
            got, took, elapsed = run_probe(env, system, session)
            print("gnome holding its answer: %s in %.4f s" % (got, took), file=sys.stderr)
            self.assertEqual(got, "accepted")
            # It listened for a refusal for the whole bound, and no longer.
            self.assertGreater(took, SESSION_ANSWER_S * 0.9)
            self.assert_bounded(took, elapsed)
            self.assertLess(time.monotonic() - started, GNOME_HOLDS_S)
            self.assertEqual(mocks[GNOME.name].calls(), ["Shutdown"])
            self.assertEqual(system.power_off_calls(), [])

    def test_session_bus_found_in_the_runtime_folder(self):
        with desktop_session([xfce(ACCEPT)]) as (system, session, env, mocks):
            del env["DBUS_SESSION_BUS_ADDRESS"]
            env["XDG_RUNTIME_DIR"] = session.dir
            got, _, _ = run_probe(env, system, session)
            self.assertEqual(got, "accepted")
            self.assertEqual(mocks[XFCE.name].calls(), ["Shutdown True"])
            self.assertEqual(system.power_off_calls(), [])

    def test_session_bus_that_never_answers_is_left_within_the_bound(self):
        with desktop_session([]) as (system, session, env, _):
            session.daemon.send_signal(signal.SIGSTOP)
            try:
                got, took, elapsed = run_probe(env, system, session)
            finally:
                session.daemon.send_signal(signal.SIGCONT)
            print("stuck session bus: %s in %.4f s" % (got, took), file=sys.stderr)
            self.assertEqual(got, "accepted")
            self.assert_bounded(took, elapsed)
            self.assertEqual(system.power_off_calls(), [[False]])

    def test_no_session_bus_at_all_goes_to_the_login_manager(self):
        with PrivateSystemBus() as system:
            system.start_logind()
            for how in ("address where nothing listens", "no address, no bus in the runtime"):
                with self.subTest(how):
                    env = system.env()
                    if how.startswith("no address"):
                        del env["DBUS_SESSION_BUS_ADDRESS"]
                        env["XDG_RUNTIME_DIR"] = system.dir
                    got, took, _ = run_probe(env, system)
                    print("%s: %s in %.4f s" % (how, got, took), file=sys.stderr)
                    self.assertEqual(got, "accepted")
            self.assertEqual(system.power_off_calls(), [[False], [False]])

    def test_probe_refuses_to_run_with_a_session_bus_not_its_own(self):
        with PrivateSystemBus() as system, tempfile.TemporaryDirectory() as elsewhere:
            for how, change in (
                    ("a bus elsewhere", {"DBUS_SESSION_BUS_ADDRESS": "unix:path=%s/bus"
                                         % elsewhere}),
                    ("a runtime folder elsewhere", {"DBUS_SESSION_BUS_ADDRESS": None,
                                                    "XDG_RUNTIME_DIR": elsewhere})):
                with self.subTest(how):
                    env = system.env()
                    for name, value in change.items():
                        env.pop(name, None)
                        if value is not None:
                            env[name] = value
                    self.assertEqual(run_probe_off_its_buses(env), (2, ""))


if __name__ == "__main__":
    unittest.main(verbosity=2)
