"""The real program inside a real Plasma session at zero (see session_at_zero): nothing owns
Plasma's shutdown service until Lumora's logoutAndShutdown has the bus start it, and it has
ksmserver ask the session's programs first."""

import unittest

from lumora_testing import wait_until
from lumora_testing.plasmasession import PlasmaSession
from session_at_zero import AtZero


class PlasmaSessionAtZero(AtZero, unittest.TestCase):
    SESSION = PlasmaSession
    METHOD = "logoutAndShutdown"

    def wait_back(self, s):
        # Plasma's shutdown service ends once ksmserver says the session goes on.
        wait_until(lambda: s.shutdown_service.started() and not s.shutdown_service.running(),
                   10, "the shutdown service did not end after the cancel")

    def assert_goes_on(self, s):
        self.assertIsNone(s.manager.poll())
        self.assertEqual(s.programs(), 2)


if __name__ == "__main__":
    unittest.main(verbosity=2)
