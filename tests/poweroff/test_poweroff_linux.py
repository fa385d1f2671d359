"""The Linux power-off request against a mock login manager on a private system bus."""

import os
import subprocess
import time
import unittest

from lumora_testing import PrivateSystemBus

PROBE = os.environ["LUMORA_POWEROFF_PROBE"]
# The request gives up after 5 s; anything up to this much later still counts as bounded.
BOUND_S = 8


def run_probe(bus):
    env = bus.env()
    bus.assert_own(env)
    started = time.monotonic()
    out = subprocess.run([PROBE], env=env, capture_output=True, text=True, timeout=60,
                         stdin=subprocess.DEVNULL)
    return out.stdout.strip(), out.returncode, time.monotonic() - started


class PowerOffRequest(unittest.TestCase):
    def test_accepted_request_calls_power_off_once_not_interactive(self):
        with PrivateSystemBus() as bus:
            bus.start_logind()
            answer, rc, _ = run_probe(bus)
            self.assertEqual((answer, rc), ("accepted", 0))
            self.assertEqual(bus.power_off_calls(), [[False]])

    def test_each_error_reply_is_a_refusal(self):
        errors = [
            "org.freedesktop.DBus.Error.AccessDenied",
            "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired",
            "org.freedesktop.login1.BlockedByInhibitorLock",
            "org.freedesktop.login1.OperationInProgress",
        ]
        with PrivateSystemBus() as bus:
            bus.start_logind()
            for n, error in enumerate(errors, start=1):
                with self.subTest(error=error):
                    bus.refuse_power_off(error)
                    answer, rc, _ = run_probe(bus)
                    self.assertEqual((answer, rc), ("refused", 0))
                    self.assertEqual(len(bus.power_off_calls()), n)

    def test_no_login_manager_on_the_bus_is_a_refusal(self):
        with PrivateSystemBus() as bus:
            answer, rc, elapsed = run_probe(bus)
            self.assertEqual((answer, rc), ("refused", 0))
            self.assertLess(elapsed, BOUND_S)

    def test_no_bus_at_all_is_a_refusal(self):
        with PrivateSystemBus() as bus:
            bus.daemon.kill()
            bus.daemon.wait()
            os.unlink(bus.socket)
            answer, rc, elapsed = run_probe(bus)
            self.assertEqual((answer, rc), ("refused", 0))
            self.assertLess(elapsed, BOUND_S)

    def test_login_manager_that_never_answers_is_a_refusal_within_the_timeout(self):
        with PrivateSystemBus() as bus:
            bus.start_logind()
            bus.hang_power_off(seconds=30)
            answer, rc, elapsed = run_probe(bus)
            self.assertEqual((answer, rc), ("refused", 0))
            self.assertGreater(elapsed, 4)
            self.assertLess(elapsed, BOUND_S)

    def test_probe_refuses_to_run_off_a_private_bus(self):
        env = dict(os.environ)
        env.pop("LUMORA_TEST_BUS_DIR", None)
        env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=/run/dbus/system_bus_socket"
        out = subprocess.run([PROBE], env=env, capture_output=True, text=True, timeout=60,
                             stdin=subprocess.DEVNULL)
        self.assertEqual(out.returncode, 2)
        self.assertEqual(out.stdout, "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
