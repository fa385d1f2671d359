#!/usr/bin/python3
"""Measures Lumora against a bare Qt 6 window of the same size, on this machine, under
Xvfb with openbox and a mock login manager on a private system bus, and prints one
Markdown table.

    /usr/bin/python3 bench/run.py build [RUNS [COUNTDOWNS]]

- start-up: from starting the program to its window being mapped (polled every ~1 ms)
- peak memory: VmHWM once the window has been up for a second
- CPU while idle and during a countdown: the scheduler's CPU time of all the program's
  threads over 20 s, per minute; a countdown's also per tick, against the Xlib ticker's
  (bench/xlib_ticker.cpp, where it is built: two digits redrawn a second on bare Xlib, the
  least a tick can cost), measured the same way in the same rounds
- wake-ups while idle: context switches of all the program's threads per second
- end-time error of a 60 s countdown: the mock's time of the PowerOff call minus the
  click, minus 60 s; with the machine idle, with every core busy, and with the program
  held still (SIGSTOP) for 5 s from 10 s after the click, then let go on (SIGCONT)
- Mulai to inhibitor held: from the X server taking the click on Mulai to a mock GNOME
  session manager, on a private session bus, taking the Inhibit call that holds off the
  idle sleep (its log's time); the click waits for the answer, within 250 ms at most
- instructions to the first idle moment: counted by callgrind (the middle of three), which
  no load moves;
  the ratio to the floor window's is the one tests/e2e/test_startup_instructions.py holds
  to at most 1.10
Each measurement says on standard error what it is as it starts; the table comes at the
end, on standard output. Figures are medians over RUNS rounds (5 unless told; 9 or more for the README), the
programs taking turns within each round, each round starting with the next program. A
second baseline, the bare window with one text label, shows what loading fonts costs; a
third, where it is built, the floor window showing Lumora's texts in its three faces,
shows the least any window with those texts costs. Needs python3-xlib (`./build.sh bench`
installs it and runs this).
"""

import multiprocessing
import os
import site
import statistics
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The test support package and the picture tool, as ctest finds them through PYTHONPATH.
for folder in ("tests", "resources"):
    site.addsitedir(os.path.join(ROOT, folder))
# The places of the controls, as the build wrote them from layout.h.
if len(sys.argv) > 1:
    os.environ.setdefault("LUMORA_LAYOUT_JSON", os.path.join(sys.argv[1], "tests", "layout.json"))

from lumora_testing import LumoraSession, instructions  # noqa: E402
from lumora_testing.layout import points  # noqa: E402
from lumora_testing.processes import cpu_seconds, held_still, running, wait_until  # noqa: E402
from lumora_testing.sessionbus import (ACCEPT, GNOME, PrivateSessionBus,  # noqa: E402
                                       answer)
from Xlib import X, display as xdisplay  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")
# The countdown timed to its end, and the stall within it: from so many seconds after the
# click, for so many seconds.
END_TIME_COUNTDOWN = 60
STALL_AFTER = 10
STALL_SECONDS = 5
BEGAN = time.monotonic()


def say(what):
    """Tells whoever waits what the bench measures now, and how long it has been at it."""
    minutes, seconds = divmod(int(time.monotonic() - BEGAN), 60)
    print("[%2d:%02d] %s" % (minutes, seconds, what), file=sys.stderr, flush=True)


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
    """One start of a program on its own desktop and bus; the session owns every process
    and ends them all on close, also when the start fails."""

    def __init__(self, argv, log_path=None, session_bus=None):
        self.session = LumoraSession(logind_log=log_path, session_bus=session_bus)
        with self.session.closed_on_failure():
            self._start(argv)

    def _start(self, argv):
        s = self.session
        self.x = xdisplay.Display(s.desktop.display)
        s.callback(self.x.close)
        root = self.x.screen().root
        clients = self.x.intern_atom("_NET_CLIENT_LIST")
        pid_atom = self.x.intern_atom("_NET_WM_PID")
        started = time.monotonic()
        self.process = s.process = s.launch(argv)
        s.pid = self.process.pid
        window = None
        while window is None:
            prop = root.get_full_property(clients, X.AnyPropertyType)
            for wid in (prop.value if prop else []):
                w = self.x.create_resource_object("window", wid)
                pid = w.get_full_property(pid_atom, X.AnyPropertyType)
                if pid and pid.value[0] == self.process.pid and \
                        w.get_attributes().map_state == X.IsViewable:
                    window = wid
            running(self.process, argv[0])
            if time.monotonic() - started > 20:
                raise RuntimeError("no window")
            if window is None:
                time.sleep(0.001)
        self.startup = time.monotonic() - started
        self.window = s.window = str(window)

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
        self.session.close()


def measure_ticking(argv):
    """CPU per minute of a program that ticks from its start (the Xlib ticker), over the
    same 20 s as a countdown's."""
    r = Run(argv)
    try:
        time.sleep(1.5)
        cpu, _ = r.sample(20)
        return {"count_cpu": cpu * 3}
    finally:
        r.close()


def measure_program(argv, countdown):
    r = Run(argv)
    try:
        time.sleep(1)
        result = {"startup": r.startup, "peak": peak_kib(r.process.pid)}
        cpu, switches = r.sample(20)
        result["idle_cpu"] = cpu * 3
        result["wakeups"] = switches / 20
        if countdown:
            r.session.type_into(points().minutes_text, "30")
            r.session.click(points().button)
            time.sleep(0.5)
            cpu, _ = r.sample(20)
            result["count_cpu"] = cpu * 3
        return result
    finally:
        r.close()


def end_time_error(program, stall=False):
    """Seconds from the click to the PowerOff call, less the countdown's; with stall, the
    program is held still for a while on the way."""
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "calls.log")
        r = Run([program], log_path=log)
        try:
            time.sleep(1)
            r.session.type_into(points().seconds_text, str(END_TIME_COUNTDOWN))
            r.session.point_at(points().button)
            clicked = r.click_now()
            if stall:
                time.sleep(STALL_AFTER - (time.time() - clicked))
                held_still([r.process.pid], STALL_SECONDS, lambda: r.process.poll() is None,
                           "the program ended while held still")
            taken = wait_until(lambda: [t for t, call in r.session.bus.timed_logind_calls()
                                        if call.split(" ", 1)[0] == "PowerOff"],
                               END_TIME_COUNTDOWN + STALL_SECONDS + 15, "no PowerOff call")
            return taken[0] - clicked - END_TIME_COUNTDOWN
        finally:
            r.close()


def inhibitor_held(program):
    """Seconds from the click on Mulai to GNOME's mock taking the Inhibit call."""
    r = Run([program], session_bus=PrivateSessionBus())
    try:
        s = r.session
        mock = s.session_bus.start_mock(GNOME, {"Inhibit": ("susu", answer(1), "u"),
                                                "Uninhibit": ("u", ACCEPT)}, s.env())
        time.sleep(1)
        s.type_into(points().minutes_text, "30")
        s.point_at(points().button)
        clicked = r.click_now()
        taken = wait_until(lambda: [t for t, call in mock.timed_calls()
                                    if call.startswith("Inhibit ")], 5, "no Inhibit call")
        return taken[0] - clicked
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
    # Each timed countdown takes a minute; fewer of them keep a long run of rounds short.
    countdowns = int(sys.argv[3]) if len(sys.argv) > 3 else runs
    lumora = os.path.join(build, "window", "qt", "lumora")
    bare = os.path.join(build, "bench", "bare_window")
    floor = os.path.join(build, "bench", "floor_window")
    ticker = os.path.join(build, "bench", "xlib_ticker")
    # The baselines, in the table's order: (name, heading, command, window title).
    baselines = [("bare", "bare Qt window", [bare], "^Bare$"),
                 ("label", "bare window with one label", [bare, "--label"], "^Bare$")]
    if os.path.exists(floor):
        baselines.append(("floor", "floor window (Lumora's texts and faces)", [floor],
                          instructions.FLOOR_TITLE))
    # (name, what it is called while measured, command, what is measured of it)
    programs = [(name, title, argv, "start-up, memory, idle CPU and wake-ups (25 s)")
                for name, title, argv, _ in baselines]
    programs.append(("lumora", "Lumora", [lumora], "start-up, memory, idle CPU and wake-ups, "
                     "CPU while counting down (50 s)"))
    if os.path.exists(ticker):
        programs.append(("ticker", "Xlib ticker", [ticker], "CPU while ticking (25 s)"))
    rows = {name: [] for name, _, _, _ in programs}
    for round_number in range(runs):
        # Each round starts with the next program, so that none always comes first.
        start = round_number % len(programs)
        for name, title, argv, measured in programs[start:] + programs[:start]:
            say("round %d of %d, %s: %s" % (round_number + 1, runs, title, measured))
            if name == "ticker":
                rows[name].append(measure_ticking(argv))
            else:
                rows[name].append(measure_program(argv, countdown=name == "lumora"))
    held = []
    for n in range(runs):
        say("Mulai to inhibitor held, %d of %d" % (n + 1, runs))
        held.append(inhibitor_held(lumora))
    steal_before = steal_ticks()

    def countdowns_timed(how, stall=False):
        errors = []
        for n in range(countdowns):
            say("end time of a %d s countdown, %s, %d of %d" % (END_TIME_COUNTDOWN, how,
                                                                n + 1, countdowns))
            errors.append(end_time_error(lumora, stall))
        return errors
    idle_errors = countdowns_timed("idle machine")
    burners = [multiprocessing.Process(target=busy_loop, daemon=True)
               for _ in range(os.cpu_count())]
    for b in burners:
        b.start()
    try:
        busy_errors = countdowns_timed("all %d cores busy" % os.cpu_count())
    finally:
        for b in burners:
            b.terminate()
    stalled_errors = countdowns_timed("held still for %d s" % STALL_SECONDS, stall=True)
    steal = (steal_ticks() - steal_before) / TICKS_PER_SECOND

    counted = [(name, argv, title) for name, _, argv, title in baselines]
    counted.append(("lumora", [lumora], instructions.LUMORA_TITLE))
    counts = {}
    for name, argv, title in counted:
        say("instructions to the first idle moment under callgrind, %s (%d starts)"
            % (argv[0], instructions.RUNS))
        counts[name] = instructions.instructions_to_idle(argv, title)

    def med(name, key):
        return statistics.median(r[key] for r in rows[name])

    heading = "| measure (median of %d) | Lumora |" % runs + "".join(
        " %s | ratio |" % title for _, title, _, _ in baselines)
    lines = [heading, "|---|---|" + "---|---|" * len(baselines)]
    empty = " - | - |" * len(baselines)
    for label, key, unit, scale in (("start-up to mapped window", "startup", "ms", 1000),
                                    ("peak memory (VmHWM)", "peak", "MiB", 1 / 1024),
                                    ("CPU per minute, idle", "idle_cpu", "ms", 1000),
                                    ("wake-ups per second, idle", "wakeups", "", 1)):
        a = med("lumora", key) * scale
        line = "| %s | %.1f %s |" % (label, a, unit)
        for name, _, _, _ in baselines:
            b = med(name, key) * scale
            line += " %.1f %s | %s |" % (b, unit, "%.2f" % (a / b) if b else "-")
        lines.append(line)
    line = "| instructions to the first idle moment (callgrind) | %.1f M |" % (
        counts["lumora"] / 1e6)
    for name, _, _, _ in baselines:
        line += " %.1f M | %.3f |" % (counts[name] / 1e6, counts["lumora"] / counts[name])
    lines.append(line)
    count = med("lumora", "count_cpu") * 1000
    lines.append("| CPU per minute, counting down | %.1f ms (%.2f ms per tick) |%s"
                 % (count, count / 60, empty))
    if rows.get("ticker"):
        tick = med("ticker", "count_cpu") * 1000 / 60
        lines.append("| CPU per tick, Xlib ticker (the tick's floor) | %.2f ms (Lumora's %.2f times "
                     "it) |%s" % (tick, count / 60 / tick, empty))
    lines.append("| Mulai to inhibitor held (GNOME mock, private session bus) | %.1f ms |%s"
                 % (statistics.median(held) * 1000, empty))
    lines.append("| end-time error of a 60 s countdown, idle machine | %+.1f ms |%s"
                 % (statistics.median(idle_errors) * 1000, empty))
    lines.append("| end-time error of a 60 s countdown, all %d cores busy | %+.1f ms |%s"
                 % (os.cpu_count(), statistics.median(busy_errors) * 1000, empty))
    lines.append("| end-time error of a 60 s countdown, held still for %d s | %+.1f ms |%s"
                 % (STALL_SECONDS, statistics.median(stalled_errors) * 1000, empty))
    print("\n".join(lines))
    print("\nMulai to inhibitor held (ms): %s" % ", ".join("%.1f" % (h * 1000) for h in held))
    print("end-time errors (ms), idle: %s; busy: %s; held still: %s" % tuple(
        ", ".join("%+.1f" % (e * 1000) for e in errors)
        for errors in (idle_errors, busy_errors, stalled_errors)))
    for name, title in (("lumora", "Lumora"), ("ticker", "Xlib ticker")):
        if rows.get(name):
            print("CPU per tick (ms), %s: %s" % (title, ", ".join(
                "%.3f" % (r["count_cpu"] * 1000 / 60) for r in rows[name])))
    print("time the host took from this machine during the countdowns, all cores: %.2f s"
          % steal)


if __name__ == "__main__":
    main()
