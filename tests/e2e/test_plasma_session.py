"""The real program inside a real Plasma session at zero (see session_at_zero): nothing owns
Plasma's shutdown service until Lumora's logoutAndShutdown has the bus start it, and it has
ksmserver ask the session's programs first. While counting, Lumora holds off PowerDevil's
idle sleep, from Mulai to Stop."""

import os
import sys
import time
import unittest

from lumora_testing import hold, wait_for, wait_until
from lumora_testing.layout import layout, points
from lumora_testing.plasmasession import PlasmaSession
from session_at_zero import CLIENT, PROGRAM, AtZero

APP_ID = os.environ["LUMORA_APP_ID"]
REASON = layout()["texts"]["stayAwake"]
# PowerDevil counts an inhibition only once it has lasted 5 s, so that short ones never
# reach its policy (its own delay); this is how much later it may come on a loaded machine.
INHIBITION_DELAY = 5
LATE = 10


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


class PowerDevilWhileCounting(unittest.TestCase):
    def test_idle_sleep_is_held_off_from_mulai_to_stop(self):
        with PlasmaSession(PROGRAM, CLIENT, "quit") as s:
            s.start_power_manager()
            self.assertEqual(s.power_manager_inhibitions(), (False, []))
            s.type_into(points().minutes_text, "5")
            s.click_and_wait_change(points().button, points().button_caption_box)
            clicked = time.monotonic()
            members, _, answered = wait_for(lambda: s.session_bus.request("Inhibit"),
                                            lambda request: request and request[2], 5,
                                            "Lumora's hold was never asked for, or answered")
            self.assertEqual(answered, "mr", "PowerDevil did not take the hold")
            held = wait_for(s.power_manager_inhibitions, lambda state: state[0],
                            INHIBITION_DELAY + LATE, "PowerDevil never said it held off")
            print("PowerDevil held off the idle sleep %.1f s after the click"
                  % (time.monotonic() - clicked), file=sys.stderr)
            self.assertEqual(held, (True, [(APP_ID, REASON)]))
            self.assertEqual(members.count("Inhibit"), 1)

            s.click_and_wait_change(points().button, points().button_caption_box)
            wait_for(s.power_manager_inhibitions, lambda state: state == (False, []), 5,
                     "the hold outlived Stop")
            hold(lambda: s.bus.power_off_calls() == [], 1, "a power-off request arrived")
            self.assertIsNone(s.process.poll())


if __name__ == "__main__":
    unittest.main(verbosity=2)
