#!/usr/bin/python3
"""Where a tick's time goes: Lumora counting down under callgrind for a minute, on a
desktop and private system bus of its own (the harness's mock login manager), with the
instructions counted from the first tick after Mulai to the last of that minute only, so
that the start-up and the click are left out.

    /usr/bin/python3 bench/tick_profile.py build [SECONDS [OUT]]

Prints the instructions counted, per tick, and the functions that took most of them
(callgrind_annotate, inclusive); OUT keeps the callgrind file for a closer look
(callgrind_annotate --inclusive=yes OUT).
"""

import os
import re
import shutil
import site
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
for folder in ("tests", "resources"):
    site.addsitedir(os.path.join(ROOT, folder))
if len(sys.argv) > 1:
    os.environ.setdefault("LUMORA_LAYOUT_JSON", os.path.join(sys.argv[1], "tests", "layout.json"))

from lumora_testing import LumoraSession  # noqa: E402
from lumora_testing.instructions import QUIET_SECONDS, START_TIMEOUT, VALGRIND  # noqa: E402
from lumora_testing.layout import points  # noqa: E402
from lumora_testing.processes import wait_quiet  # noqa: E402

CALLGRIND_CONTROL = "/usr/bin/callgrind_control"
CALLGRIND_ANNOTATE = "/usr/bin/callgrind_annotate"
# A countdown long enough that the minute measured never reaches its end.
COUNTDOWN = "30"


def control(pid, *args):
    subprocess.run([CALLGRIND_CONTROL] + list(args) + [str(pid)], check=True,
                   stdout=subprocess.DEVNULL, timeout=60)


def profile(program, seconds, out):
    with tempfile.TemporaryDirectory(prefix="lumora-ticks-") as tmp, LumoraSession() as s:
        data = os.path.join(tmp, "callgrind.out")
        process = s.start([VALGRIND, "--tool=callgrind", "--instr-atstart=no",
                           "--log-file=" + os.path.join(tmp, "callgrind.log"),
                           "--callgrind-out-file=" + data, program], start_timeout=START_TIMEOUT)
        wait_quiet(process, program + " under callgrind", QUIET_SECONDS, START_TIMEOUT)
        s.type_into(points().minutes_text, COUNTDOWN)
        s.click(points().button)
        # The click, the hold and the first redraw are over once the program is quiet
        # again between two ticks.
        time.sleep(1.5)
        control(process.pid, "--instr=on")
        time.sleep(seconds)
        control(process.pid, "--instr=off")
        control(process.pid, "--dump")
        dumps = sorted(f for f in os.listdir(tmp) if f.startswith("callgrind.out"))
        # The dump asked for is the one written last (the final one comes at the exit).
        dumped = os.path.join(tmp, dumps[-1])
        if out:
            shutil.copy(dumped, out)
        report = subprocess.run([CALLGRIND_ANNOTATE, "--inclusive=yes", "--threshold=99",
                                 dumped], capture_output=True, text=True, check=True).stdout
        return report


def main():
    build = sys.argv[1]
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    out = sys.argv[3] if len(sys.argv) > 3 else None
    report = profile(os.path.join(build, "window", "qt", "lumora"), seconds, out)
    total = int(re.search(r"^([\d,]+) .*PROGRAM TOTALS", report, re.M).group(1).replace(",", ""))
    print("instructions over %d s of ticks: %d (%.0f a tick)" % (seconds, total, total / seconds))
    print(report)


if __name__ == "__main__":
    main()
