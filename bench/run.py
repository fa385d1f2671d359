#!/usr/bin/python3
"""Measures Lumora against a bare Qt 6 window of the same size, on this machine, under
Xvfb with openbox and a mock login manager on a private system bus, and prints one
Markdown table.

    /usr/bin/python3 bench/run.py build [RUNS]

- start-up: from starting the program to its window being mapped (polled every ~1 ms)
- peak memory: VmHWM once the window has been up for a second
- CPU while idle and during a countdown: the scheduler's CPU time of all the program's
  threads over 20 s, per minute
- wake-ups while idle: context switches of all the program's threads per second
- end-time error of a 60 s countdown: the mock's time of the PowerOff call minus the
  click, minus 60 s; with the machine idle, and with every core busy
Figures are medians over RUNS runs (5 unless told), the programs taking turns. A
second baseline, the bare window with one text label, shows what loading fonts costs.
Needs python3-xlib (`./build.sh bench` installs it and runs this).
"""

import multiprocessing
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from desktop import Desktop  # noqa: E402
from lumora_session import BUTTON, MINUTES_TEXT, SECONDS_TEXT  # noqa: E402
from privatebus import PrivateSystemBus  # noqa: E402
from sessionbus import assert_buses_own  # noqa: E402
from Xlib import X, display as xdisplay  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """CPU time of all the program's threads, to the nanosecond (the scheduler's count)."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
            total += int(f.read().split()[0])
    return total / 1e9


def context_switches(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM"):
                return int(line.split()[1])
    return 0


class Run:
    """One start of a program on its own desktop and bus."""

    def __init__(self, argv, log_path=None):
        self.bus = PrivateSystemBus()
        self.desktop = Desktop()
        self.bus.start_logind(log_path)
        env = self.bus.env(self.desktop.env)
        env.pop("SESSION_MANAGER", None)  # nor the session of whoever runs the tests
        assert_buses_own(env, self.bus)
        self.x = xdisplay.Display(self.desktop.display)
        root = self.x.screen().root
        clients = self.x.intern_atom("_NET_CLIENT_LIST")
        pid_atom = self.x.intern_atom("_NET_WM_PID")
        started = time.monotonic()
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL)
        window = None
        while window is None:
            prop = root.get_full_property(clients, X.AnyPropertyType)
            for wid in (prop.value if prop else []):
                w = self.x.create_resource_object("window", wid)
                pid = w.get_full_property(pid_atom, X.AnyPropertyType)
                if pid and pid.value[0] == self.process.pid and \
                        w.get_attributes().map_state == X.IsViewable:
                    window = wid
            if time.monotonic() - started > 20:
                raise RuntimeError("no window")
            if window is None:
                time.sleep(0.001)
        self.startup = time.monotonic() - started
        self.window = str(window)

    def click_now(self):
        """Presses and releases the mouse button; gives the time the X server took it."""
        xtest.fake_input(self.x, X.ButtonPress, 1)
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.sync()
        return time.time()

    def sample(self, seconds):
        pid = self.process.pid
        cpu, switches = cpu_seconds(pid), context_switches(pid)
        time.sleep(seconds)
        return cpu_seconds(pid) - cpu, context_switches(pid) - switches

    def close(self):
        self.x.close()
        self.process.kill()
        self.process.wait()
        self.desktop.close()
        self.bus.close()


def measure_program(argv, countdown):
    r = Run(argv)
    try:
        time.sleep(1)
        result = {"startup": r.startup, "peak": peak_kib(r.process.pid)}
        cpu, switches = r.sample(20)
        result["idle_cpu"] = cpu * 3
        result["wakeups"] = switches / 20
        if countdown:
            r.desktop.click(r.window, *MINUTES_TEXT)
            r.desktop.key("End", "shift+Home")
            r.desktop.type("30")
            r.desktop.click(r.window, *BUTTON)
            time.sleep(0.5)
            cpu, _ = r.sample(20)
            result["count_cpu"] = cpu * 3
        return result
    finally:
        r.close()


def end_time_error(program):
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "calls.log")
        r = Run([program], log_path=log)
        try:
            time.sleep(1)
            r.desktop.click(r.window, *SECONDS_TEXT)
            r.desktop.key("End", "shift+Home")
            r.desktop.type("60")
            left, top, _, _ = r.desktop.geometry(r.window)
            r.desktop.xdotool("mousemove", "--sync", left + BUTTON[0], top + BUTTON[1])
            clicked = r.click_now()
            deadline = time.monotonic() + 75
            while time.monotonic() < deadline:
                with open(log) as f:
                    calls = [l for l in f if " PowerOff " in l or l.rstrip().endswith("PowerOff")]
                if calls:
                    return float(calls[0].split()[0]) - clicked - 60
                time.sleep(0.05)
            raise RuntimeError("no PowerOff call")
        finally:
            r.close()


def steal_ticks():
    """Time the machine's host took from it, in clock ticks: noise no program can help."""
    with open("/proc/stat") as f:
        return int(f.readline().split()[8])


def busy_loop():
    while True:
        pass


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    lumora = os.path.join(build, "window", "lumora")
    bare = os.path.join(build, "bench", "bare_window")
    rows = {"lumora": [], "bare": [], "label": []}
    for _ in range(runs):
        rows["bare"].append(measure_program([bare], countdown=False))
        rows["label"].append(measure_program([bare, "--label"], countdown=False))
        rows["lumora"].append(measure_program([lumora], countdown=True))
    steal_before = steal_ticks()
    idle_errors = [end_time_error(lumora) for _ in range(runs)]
    burners = [multiprocessing.Process(target=busy_loop, daemon=True)
               for _ in range(os.cpu_count())]
    for b in burners:
        b.start()
    try:
        busy_errors = [end_time_error(lumora) for _ in range(runs)]
    finally:
        for b in burners:
            b.terminate()

    def med(name, key):
        return statistics.median(r[key] for r in rows[name])

    lines = ["| measure (median of %d) | Lumora | bare Qt window | ratio | bare window with one label | ratio |" % runs,
             "|---|---|---|---|---|---|"]
    for label, key, unit, scale in (("start-up to mapped window", "startup", "ms", 1000),
                                    ("peak memory (VmHWM)", "peak", "MiB", 1 / 1024),
                                    ("CPU per minute, idle", "idle_cpu", "ms", 1000),
                                    ("wake-ups per second, idle", "wakeups", "", 1)):
        a, b, c = (med(n, key) * scale for n in ("lumora", "bare", "label"))
        ratio_b = "%.2f" % (a / b) if b else "-"
        ratio_c = "%.2f" % (a / c) if c else "-"
        lines.append("| %s | %.1f %s | %.1f %s | %s | %.1f %s | %s |"
                     % (label, a, unit, b, unit, ratio_b, c, unit, ratio_c))
    count = med("lumora", "count_cpu") * 1000
    lines.append("| CPU per minute, counting down | %.1f ms (%.2f ms per tick) | - | - | - | - |"
                 % (count, count / 60))
    lines.append("| end-time error of a 60 s countdown, idle machine | %+.1f ms | - | - | - | - |"
                 % (statistics.median(idle_errors) * 1000))
    lines.append("| end-time error of a 60 s countdown, all %d cores busy | %+.1f ms | - | - | - | - |"
                 % (os.cpu_count(), statistics.median(busy_errors) * 1000))
    print("\n".join(lines))
    print("\nend-time errors (ms), idle: %s; busy: %s" % (
        ", ".join("%+.1f" % (e * 1000) for e in idle_errors),
        ", ".join("%+.1f" % (e * 1000) for e in busy_errors)))
    print("time the host took from this machine during the countdowns, all cores: %.2f s"
          % ((steal_ticks() - steal_before) / TICKS_PER_SECOND))


if __name__ == "__main__":
    main()
