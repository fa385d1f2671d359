"""Lumora.exe under Wine, told of a resume while it counts as Windows tells every window when
the machine wakes: a peer program in the same Wine session (lumora_peer.exe) finds the window
by its class, sends it WM_POWERBROADCAST with PBT_APMRESUMEAUTOMATIC and reads what it shows.
The countdown stops with the time that was left; past where zero would have been the Wine
session goes on, which ExitWindowsEx would have ended; one click goes on from what was left,
and that countdown's zero ends the Wine session."""

import os
import time
import unittest
from collections import namedtuple

from lumora_testing import hold, wait_for
from lumora_testing.layout import points, texts
from lumora_testing.wine import WineSession

EXE = os.environ["LUMORA_EXE"]
PEER = os.environ["LUMORA_PEER"]
PREFIXES = os.environ["LUMORA_WINE_PREFIXES"]
PBT_APMRESUMEAUTOMATIC = 0x12
COUNT = 12  # seconds, enough for a few of the peer's starts under Wine

Shown = namedtuple("Shown", "caption texts enabled")


def peer(session, *args):
    return session.run_wine([PEER, *args])


def shown(session):
    caption, texts, enabled = None, [], []
    for line in peer(session, "shown").splitlines():
        kind, rest = line.split(" ", 1)
        if kind == "caption":
            caption = rest
        else:
            text, state = rest.rsplit(" ", 1)
            texts.append(text)
            enabled.append(state == "enabled")
    return Shown(caption, tuple(texts), tuple(enabled))


class WineResume(unittest.TestCase):
    def test_a_resume_stops_the_countdown_and_one_click_goes_on(self):
        with WineSession(EXE, PREFIXES) as s:
            s.type_into(points().hours_text, "0")
            started = s.start_countdown(COUNT)
            wait_for(lambda: shown(s), lambda v: v.caption == texts()["stop"] and int(v.texts[2]) < COUNT,
                     10, "the countdown never started")

            self.assertEqual(peer(s, "broadcast", str(PBT_APMRESUMEAUTOMATIC)), "answer 1")
            stopped = shown(s)
            self.assertEqual(stopped.caption, texts()["start"])
            self.assertEqual(stopped.enabled, (True, True, True))
            left = int(stopped.texts[2])
            self.assertTrue(0 < left < COUNT, stopped)
            self.assertEqual(stopped.texts[:2], ("0", "00"))

            # Two seconds past where zero would have been, still as it stopped.
            hold(lambda: s.process.poll() is None and shown(s) == stopped,
                 started + COUNT + 2 - time.monotonic(),
                 "the countdown went on or the Wine session ended")
            self.assertEqual(s.bus.power_off_calls(), [])

            s.click(points().button)
            clicked = time.monotonic()
            going = wait_for(lambda: shown(s), lambda v: v.caption == texts()["stop"], 5,
                             "the click did not start")
            self.assertLessEqual(int(going.texts[2]), left)
            self.assertEqual(going.enabled, (False, False, False))
            s.process.wait(timeout=left + 10)
            elapsed = time.monotonic() - clicked
            self.assertGreater(elapsed, left - 1)
            self.assertLess(elapsed, left + 7)
            print("stopped with %d s left; that countdown ended the Wine session %.1f s after "
                  "the click" % (left, elapsed))
            self.assertIsNone(s.desktop.xvfb.poll())
            self.assertEqual(s.bus.power_off_calls(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
