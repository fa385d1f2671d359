"""A program's instructions from its start to its first idle moment, counted by
callgrind: a start-up cost that the machine's load cannot move, unlike a time.

The program runs on a desktop and bus of its own; once its window shows and it has used
no CPU for a second, it waits on nothing but input, and SIGTERM ends it there without
running its exit: what callgrind has counted by then is the start-up alone."""

import os
import re
import statistics
import tempfile

from .processes import running, stop, wait_quiet, wait_until
from .session import LumoraSession

VALGRIND = "/usr/bin/valgrind"
# Under callgrind a start takes some fifty times longer than without.
START_TIMEOUT = 120
QUIET_SECONDS = 1.0

# Lumora's, and the floor window's (bench/floor_window.cpp): the least any window with
# Lumora's texts in its three faces costs, the figure Lumora's start-up is held to.
LUMORA_TITLE = "^Lumora$"
FLOOR_TITLE = "^Floor$"
# How far above the floor Lumora's count may be.
FLOOR_LIMIT = 1.10
# Single counts of one program differ by up to a quarter of a percent, as X events come
# in more or fewer batches; the middle of three leaves out one such outlier.
RUNS = 3


def instructions_to_idle(argv, title):
    """The middle of RUNS counts of the instructions argv runs until its window titled
    `title` (a regular expression) shows and it is idle."""
    return statistics.median(_count_to_idle(argv, title) for _ in range(RUNS))


def _count_to_idle(argv, title):
    with tempfile.TemporaryDirectory(prefix="lumora-callgrind-") as tmp, LumoraSession() as s:
        log = os.path.join(tmp, "callgrind.log")
        process = s.launch([VALGRIND, "--tool=callgrind", "--log-file=" + log,
                            "--callgrind-out-file=" + os.path.join(tmp, "callgrind.out")] + argv)
        what = argv[0] + " under callgrind"

        def shown():
            running(process, what)
            return s.desktop.find_windows(title, process.pid)
        wait_until(shown, START_TIMEOUT, "no window titled %r appeared" % title)
        wait_quiet(process, what, QUIET_SECONDS, START_TIMEOUT)
        stop(process)
        with open(log) as f:
            report = f.read()
        found = re.search(r"Collected : (\d+)", report)
        if not found:
            raise RuntimeError("callgrind counted nothing for %s:\n%s"
                               % (argv[0], report[-2000:]))
        return int(found.group(1))


def startup_against_floor(lumora, floor):
    """(Lumora's count, the floor window's count), both made in this run."""
    return instructions_to_idle([lumora], LUMORA_TITLE), instructions_to_idle([floor], FLOOR_TITLE)
