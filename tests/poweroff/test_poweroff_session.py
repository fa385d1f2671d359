"""The Linux power-off request with a desktop session: mock session managers on a private
session bus, and the mock login manager on a private system bus beside it."""

import os
import signal
import subprocess
import sys
import time
import unittest

from lumora_testing import PrivateSystemBus
from lumora_testing.sessionbus import (ACCEPT, GNOME, KDE, XFCE, PrivateSessionBus,
                                       answer_after, assert_buses_own, refuse)

PROBE = os.environ["LUMORA_POWEROFF_PROBE"]
# The request listens about a second for a refusal; a loaded machine may add some more.
ABOUT_ONE_SECOND = 3
GNOME_HOLDS_S = 10

# In the session managers' own words: XFCE when it is busy, GNOME when logging out is
# locked down.
XFCE_BUSY = "org.xfce.SessionManager.Error.Failed"
GNOME_LOCKED = "org.gnome.SessionManager.LockedDown"
DENIED = "org.freedesktop.DBus.Error.AccessDenied"

# Each row: the session managers on the bus [(manager, {method: (in_sig, code)})], the
# answer, the calls each session manager takes ({bus name: calls}), and the login manager's
# PowerOff calls.
CASES = [
    ("kde_logs_out_and_shuts_down",
     [(KDE, {"logoutAndShutdown": ("", ACCEPT)})],
     "accepted", {KDE.name: ["logoutAndShutdown"]}, []),
    ("xfce_shuts_down_letting_programs_save",
     [(XFCE, {"Shutdown": ("b", ACCEPT)})],
     "accepted", {XFCE.name: ["Shutdown True"]}, []),
    ("mate_is_asked_to_request_shutdown",
     [(GNOME, {"RequestShutdown": ("", ACCEPT), "Shutdown": ("", ACCEPT)})],
     "accepted", {GNOME.name: ["RequestShutdown"]}, []),
    ("gnome_without_request_shutdown_gets_shutdown",
     [(GNOME, {"Shutdown": ("", ACCEPT)})],
     "accepted", {GNOME.name: ["Shutdown"]}, []),
    ("kde_refusal",
     [(KDE, {"logoutAndShutdown": ("", refuse(DENIED))})],
     "refused", {KDE.name: ["logoutAndShutdown"]}, []),
    ("xfce_busy",
     [(XFCE, {"Shutdown": ("b", refuse(XFCE_BUSY))})],
     "refused", {XFCE.name: ["Shutdown True"]}, []),
    ("mate_refusal_is_not_asked_again_with_shutdown",
     [(GNOME, {"RequestShutdown": ("", refuse(DENIED)), "Shutdown": ("", ACCEPT)})],
     "refused", {GNOME.name: ["RequestShutdown"]}, []),
    ("gnome_locked_down",
     [(GNOME, {"Shutdown": ("", refuse(GNOME_LOCKED))})],
     "refused", {GNOME.name: ["Shutdown"]}, []),
    ("gnome_name_without_either_method_moves_on_to_the_login_manager",
     [(GNOME, {"Logout": ("u", ACCEPT)})],
     "accepted", {GNOME.name: []}, [[False]]),
    ("kde_name_with_nothing_at_its_path_moves_on_to_the_login_manager",
     [(KDE._replace(path="/KSMServer"), {"logoutAndShutdown": ("", ACCEPT)})],
     "accepted", {KDE.name: []}, [[False]]),
    ("kde_first_when_a_gnome_name_is_on_the_same_bus",
     [(KDE, {"logoutAndShutdown": ("", ACCEPT)}), (GNOME, {"Shutdown": ("", ACCEPT)})],
     "accepted", {KDE.name: ["logoutAndShutdown"], GNOME.name: []}, []),
    ("no_session_manager_on_the_session_bus",
     [],
     "accepted", {}, [[False]]),
]


def run_probe(env, system_bus, session_bus=None):
    """One request, after checking both buses are the test's own: (answer, the seconds
    the request took, the seconds the probe took)."""
    assert_buses_own(env, system_bus, session_bus)
    started = time.monotonic()
    out = subprocess.run([PROBE], env=env, capture_output=True, text=True, timeout=60,
                         stdin=subprocess.DEVNULL)
    elapsed = time.monotonic() - started
    if out.returncode != 0:
        raise AssertionError("the probe failed: %s" % out.stderr)
    answer, took_us = out.stdout.split()
    # The request's own time, and the whole probe's as the test saw it.
    return answer, int(took_us) / 1e6, elapsed


class SessionPowerOff(unittest.TestCase):
    def test_each_desktop_is_asked_its_own_way(self):
        for name, managers, answer, session_calls, login_calls in CASES:
            with self.subTest(name), PrivateSystemBus() as system, \
                    PrivateSessionBus() as session:
                system.start_logind()
                env = session.env(system.env())
                mocks = {m.name: session.start_mock(m, methods, env) for m, methods in managers}
                got, took, elapsed = run_probe(env, system, session)
                print("%s: %s, the request took %.4f s" % (name, got, took), file=sys.stderr)
                self.assertEqual(got, answer)
                self.assertLess(elapsed, ABOUT_ONE_SECOND)
                for bus_name, calls in session_calls.items():
                    self.assertEqual(mocks[bus_name].calls(), calls, bus_name)
                self.assertEqual(system.power_off_calls(), login_calls)

    def test_request_returns_while_gnome_still_holds_its_answer(self):
        """GNOME's Shutdown answers only when its dialog closes, here ten seconds on."""
        with PrivateSystemBus() as system, PrivateSessionBus() as session:
            system.start_logind()
            env = session.env(system.env())
            mock = session.start_mock(GNOME, {"Shutdown": ("", answer_after(GNOME_HOLDS_S))}, env)
            started = time.monotonic()
            got, took, elapsed = run_probe(env, system, session)
            self.assertEqual(got, "accepted")
            # It listened for a refusal for the whole second, and no longer.
            self.assertGreater(took, 0.9)
            self.assertLess(elapsed, ABOUT_ONE_SECOND)
            self.assertLess(time.monotonic() - started, GNOME_HOLDS_S)
            self.assertEqual(mock.calls(), ["Shutdown"])
            self.assertEqual(system.power_off_calls(), [])

    def test_session_bus_found_in_the_runtime_folder(self):
        with PrivateSystemBus() as system, PrivateSessionBus() as session:
            system.start_logind()
            env = session.env(system.env())
            mock = session.start_mock(XFCE, {"Shutdown": ("b", ACCEPT)}, env)
            del env["DBUS_SESSION_BUS_ADDRESS"]
            env["XDG_RUNTIME_DIR"] = session.dir
            got, _, _ = run_probe(env, system, session)
            self.assertEqual(got, "accepted")
            self.assertEqual(mock.calls(), ["Shutdown True"])
            self.assertEqual(system.power_off_calls(), [])

    def test_session_bus_that_never_answers_is_left_after_about_a_second(self):
        with PrivateSystemBus() as system, PrivateSessionBus() as session:
            system.start_logind()
            env = session.env(system.env())
            session.daemon.send_signal(signal.SIGSTOP)
            try:
                got, took, elapsed = run_probe(env, system, session)
            finally:
                session.daemon.send_signal(signal.SIGCONT)
            print("stuck session bus: %s, the request took %.4f s" % (got, took), file=sys.stderr)
            self.assertEqual(got, "accepted")
            self.assertLess(elapsed, ABOUT_ONE_SECOND)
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
                    print("%s: %s, the request took %.4f s" % (how, got, took), file=sys.stderr)
                    self.assertEqual(got, "accepted")
            self.assertEqual(system.power_off_calls(), [[False], [False]])

    def test_probe_refuses_to_run_with_a_session_bus_not_its_own(self):
        with PrivateSystemBus() as system:
            for how, change in (
                    ("the user's bus", {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/run/user/0/bus"}),
                    ("the user's runtime folder", {"DBUS_SESSION_BUS_ADDRESS": None,
                                                   "XDG_RUNTIME_DIR": "/run/user/0"})):
                with self.subTest(how):
                    env = system.env()
                    for name, value in change.items():
                        env.pop(name, None)
                        if value is not None:
                            env[name] = value
                    out = subprocess.run([PROBE], env=env, capture_output=True, text=True,
                                         timeout=60, stdin=subprocess.DEVNULL)
                    self.assertEqual((out.returncode, out.stdout), (2, ""))


if __name__ == "__main__":
    unittest.main(verbosity=2)
