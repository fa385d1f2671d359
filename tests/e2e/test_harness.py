"""The test harness itself: a session ends every process it started on every way out, a
failed start included; servers leave no socket behind; failed tools and timeouts say
what went wrong."""

import os
import signal
import subprocess
import sys
import unittest

from lumora_testing import Desktop, LumoraSession, ToolError, hold, wait_for, wait_until


def children():
    """The processes this test started that still exist (zombies included)."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    # The field after the parenthesised name is the state, then the parent.
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == os.getpid():
                found.append(int(entry))
    return found


def identity(path):
    """Which file is at path, or None: a file made later may get a freed inode number, but
    never the same change time."""
    try:
        st = os.stat(path)
    except FileNotFoundError:
        return None
    return st.st_dev, st.st_ino, st.st_ctime_ns


class Harness(unittest.TestCase):
    def test_a_start_that_fails_halfway_leaves_no_process_behind(self):
        self.assertEqual(children(), [])
        with self.assertRaisesRegex(RuntimeError, "the program ended with 1"):
            LumoraSession("/bin/false")
        self.assertEqual(children(), [])

    def test_every_process_ends_with_the_session_and_xvfb_removes_its_socket(self):
        with LumoraSession() as s:
            started = [s.desktop.xvfb, s.desktop.wm, s.bus.daemon, s.bus.mock]
            socket = "/tmp/.X11-unix/X" + s.desktop.display[1:]
            own = identity(socket)
            self.assertIsNotNone(own)
            s.launch(["sleep", "600"])
        self.assertEqual(children(), [])
        # Ended by SIGTERM, not killed: Xvfb took its socket away itself. A test running
        # beside this one may have a new server on the freed display number already.
        self.assertEqual(s.desktop.xvfb.returncode, 0)
        self.assertNotEqual(identity(socket), own)
        for process in started:
            self.assertIsNotNone(process.returncode)

    def test_a_killed_test_leaves_no_process_behind(self):
        # A test that ctest kills at its timeout runs no clean-up of its own.
        child = subprocess.Popen(
            [sys.executable, "-c", "import lumora_testing, sys, time\n"
             "s = lumora_testing.LumoraSession()\n"
             "print(s.desktop.xvfb.pid, s.desktop.wm.pid, s.bus.daemon.pid, s.bus.mock.pid)\n"
             "sys.stdout.flush()\n"
             "time.sleep(600)\n"],
            stdout=subprocess.PIPE, text=True)
        try:
            started = [int(pid) for pid in child.stdout.readline().split()]
        finally:
            child.send_signal(signal.SIGKILL)
            child.wait()
            child.stdout.close()
        self.assertEqual(len(started), 4)
        wait_until(lambda: not any(os.path.exists("/proc/%d" % pid) for pid in started), 15,
                   "processes of a killed test lived on")

    def test_a_failed_xdotool_call_raises_with_its_message(self):
        with Desktop() as d:
            with self.assertRaisesRegex(ToolError, "Unknown command"):
                d.xdotool("no-such-command")

    def test_a_timeout_names_the_last_value_seen(self):
        values = iter(range(1000000))
        with self.assertRaisesRegex(AssertionError, r"never 'x' \(last seen: (\d+)\)") as caught:
            wait_for(lambda: next(values), lambda v: v == "x", 0.2, "never 'x'")
        self.assertGreater(int(caught.exception.args[0].rsplit(" ", 1)[1].rstrip(")")), 0)

    def test_hold_fails_as_soon_as_its_condition_does(self):
        values = iter([True, True, False])
        with self.assertRaisesRegex(AssertionError, r"held no longer \(last seen: False\)"):
            hold(lambda: next(values), 30, "held no longer")


if __name__ == "__main__":
    unittest.main(verbosity=2)
