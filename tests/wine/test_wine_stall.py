"""Lumora.exe under Wine held still while it counts (SIGSTOP to its Wine process, then
SIGCONT), as a busy machine holds a program without the machine sleeping: it keeps to the
delay the user chose. Held 5 s from 3 s into a 20 s countdown, it asks for the power-off
20 s after the click; held past its zero, it asks as soon as it runs again, and the Wine
session ends, as ExitWindowsEx ends it.

A peer program in the same Wine session (lumora_peer.exe watch) asks the window every
millisecond for its caption and its seconds, from before the click on: the click's time is
when the caption turned, the request's when the seconds picker shows "00", which the
program writes just after it has asked; both on the peer's own clock."""

import os
import subprocess
import sys
import threading
import time
import unittest

from lumora_testing import hold, wait_until
from lumora_testing.layout import points, texts
from lumora_testing.processes import held_still
from lumora_testing.wine import WineSession

EXE = os.environ["LUMORA_EXE"]
PEER = os.environ["LUMORA_PEER"]
PREFIXES = os.environ["LUMORA_WINE_PREFIXES"]
TOLERANCE_S = 0.3
ZERO = "00"


class Watch:
    """lumora_peer.exe watch in the session: each line it prints, with the time.time() it
    came at, as {word: (peer's time, time.time())}."""

    def __init__(self, session):
        self.seen = {}
        self.peer = session.launch(["wine", PEER, "watch", texts()["stop"], ZERO],
                                   session.wine_env, stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.peer.stdout:
            word, when = line.split()
            self.seen[word] = (float(when), time.time())

    def wait(self, word, timeout):
        return wait_until(lambda: self.seen.get(word), timeout, "the peer never saw %r" % word)


class WineHeldStill(unittest.TestCase):
    def start(self, s, seconds):
        """Types the countdown, starts the watch and clicks: the watch, and the time.time()
        the caption was seen turned at."""
        s.type_into(points().hours_text, "0")
        s.type_into(points().seconds_text, str(seconds))
        watch = Watch(s)
        watch.wait("watching", 30)
        s.click(points().button)
        watch.wait("turned", 10)
        return watch

    def hold_still(self, s, watch, after, seconds):
        """Lets the program run `after` s past its caption's turn, then holds its Wine
        process still for `seconds`; gives the time.time() it was let go."""
        def counting():
            return s.process.poll() is None and "shows" not in watch.seen
        hold(counting, after - (time.time() - watch.seen["turned"][1]),
             "the program ended or asked early")
        pids = s.program_pids()
        self.assertTrue(pids, "no process runs Lumora.exe")
        return held_still(pids, seconds, counting, "the program asked while held still")

    def assert_session_ends(self, s):
        s.process.wait(timeout=30)
        self.assertEqual(s.bus.power_off_calls(), [])  # Wine's own end, nothing further

    def test_held_still_five_seconds_it_asks_on_time(self):
        with WineSession(EXE, PREFIXES) as s:
            watch = self.start(s, 20)
            self.hold_still(s, watch, 3, 5)
            shows = watch.wait("shows", 20 + 5)
            took = shows[0] - watch.seen["turned"][0]
            print("held still 5 s from 3 s on: the power-off asked for %.3f s after the "
                  "caption turned" % took, file=sys.stderr)
            self.assertLessEqual(abs(took - 20), TOLERANCE_S)
            self.assert_session_ends(s)

    def test_held_past_its_zero_it_asks_as_soon_as_it_runs_again(self):
        with WineSession(EXE, PREFIXES) as s:
            watch = self.start(s, 4)
            let_go = self.hold_still(s, watch, 2, 4)
            shows = watch.wait("shows", 5)
            print("held still 4 s from 2 s into 4 s: the power-off asked for %.3f s after it "
                  "was let go" % (shows[1] - let_go), file=sys.stderr)
            self.assertLessEqual(shows[1] - let_go, TOLERANCE_S)
            self.assert_session_ends(s)


if __name__ == "__main__":
    unittest.main(verbosity=2)
