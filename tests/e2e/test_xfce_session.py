"""The real program inside a real XFCE session at zero (see session_at_zero): asked with
Shutdown, xfce4-session asks its programs first."""

import unittest

from lumora_testing import wait_until
from lumora_testing.xfcesession import IDLE, XfceSession
from session_at_zero import AtZero


class XfceSessionAtZero(AtZero, unittest.TestCase):
    SESSION = XfceSession
    METHOD = "Shutdown"

    def wait_back(self, s):
        wait_until(lambda: s.state() == IDLE, 10, "the session did not go back to idle")

    def assert_goes_on(self, s):
        self.assertEqual(s.state(), IDLE)
        self.assertEqual(len(s.clients()), 2)


if __name__ == "__main__":
    unittest.main(verbosity=2)
