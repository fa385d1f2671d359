"""The Linux power-off request against a mock login manager on a private system bus."""

import os
import tempfile
import unittest

from lumora_testing import PrivateSystemBus
from probe import refusals, run_probe, run_probe_off_its_buses

# The request gives up after 5 s; anything up to this much later still counts as bounded.
BOUND_S = 8


class PowerOffRequest(unittest.TestCase):
    # No session bus in any of these: the requests go straight to the login manager.

    def test_accepted_request_calls_power_off_once_not_interactive(self):
        with PrivateSystemBus() as bus:
            bus.start_logind()
            answer, _, _ = run_probe(bus.env(), bus)
            self.assertEqual(answer, "accepted")
            self.assertEqual(bus.power_off_calls(), [[False]])

    def test_each_error_reply_is_a_refusal(self):
        with PrivateSystemBus() as bus:
            bus.start_logind()
            for n, (what, error) in enumerate(refusals("login manager"), start=1):
                with self.subTest(what, error=error):
                    bus.refuse_power_off(error)
                    answer, _, _ = run_probe(bus.env(), bus)
                    self.assertEqual(answer, "refused")
                    self.assertEqual(len(bus.power_off_calls()), n)

    def test_no_login_manager_on_the_bus_is_a_refusal(self):
        with PrivateSystemBus() as bus:
            answer, _, elapsed = run_probe(bus.env(), bus)
            self.assertEqual(answer, "refused")
            self.assertLess(elapsed, BOUND_S)

    def test_no_bus_at_all_is_a_refusal(self):
        with PrivateSystemBus() as bus:
            bus.daemon.kill()
            bus.daemon.wait()
            os.unlink(bus.socket)
            answer, _, elapsed = run_probe(bus.env(), bus)
            self.assertEqual(answer, "refused")
            self.assertLess(elapsed, BOUND_S)

    def test_login_manager_that_never_answers_is_a_refusal_within_the_timeout(self):
        with PrivateSystemBus() as bus:
            bus.start_logind()
            bus.hang_power_off(seconds=30)
            answer, _, elapsed = run_probe(bus.env(), bus)
            self.assertEqual(answer, "refused")
            self.assertGreater(elapsed, 4)
            self.assertLess(elapsed, BOUND_S)

    def test_probe_refuses_to_run_off_a_private_bus(self):
        with tempfile.TemporaryDirectory() as elsewhere:
            env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS="unix:path=%s/system_bus_socket"
                       % elsewhere)
            env.pop("LUMORA_TEST_BUS_DIR", None)
            self.assertEqual(run_probe_off_its_buses(env), (2, ""))


if __name__ == "__main__":
    unittest.main(verbosity=2)
