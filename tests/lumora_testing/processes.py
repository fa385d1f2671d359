"""Owning the processes a test starts, and waiting on conditions instead of guessing.

Every process is started onto an ExitStack, which ends it when the stack closes, on
every way out: a passing test, a failing one, or a start that fails halfway.
"""

import contextlib
import ctypes
import os
import signal
import subprocess
import time

# How long a process gets to end after SIGTERM before it is killed.
STOP_TIMEOUT = 10
POLL_INTERVAL = 0.05


class ToolError(RuntimeError):
    """A helper program (xdotool, xprop, ...) failed; the message carries its stderr."""


def stop(process, timeout=STOP_TIMEOUT):
    """Asks a process to end with SIGTERM and waits; kills it only if it does not end.
    Servers end cleanly on SIGTERM (Xvfb removes its lock file and socket); SIGKILL
    would leave them behind."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


_PR_SET_PDEATHSIG = 1


def _end_with_parent(parent):
    """Runs in the child before it starts: SIGTERM comes to it when the test process
    dies, even by SIGKILL (a ctest timeout), when no ExitStack gets to run."""
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)
    if os.getppid() != parent:
        os._exit(1)  # the parent died before the line above


def start(stack, argv, **popen_args):
    """Starts argv; the process belongs to stack, which ends it when it closes, and it
    ends by itself if the test process dies first."""
    parent = os.getpid()
    process = stack.enter_context(
        subprocess.Popen(argv, preexec_fn=lambda: _end_with_parent(parent), **popen_args))
    # Registered after entering, so this runs first: Popen's own exit waits for the end.
    stack.callback(stop, process)
    return process


def running(process, what):
    """Raises RuntimeError, saying how it ended, if the process has ended: for a wait on
    something that process should bring, which it never will once it is gone."""
    if process.poll() is not None:
        raise RuntimeError("%s ended with %d" % (what, process.returncode))


def cpu_seconds(pid):
    """CPU time of all the process's threads so far, to the nanosecond (the scheduler's
    count)."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
            total += int(f.read().split()[0])
    return total / 1e9


def run_tool(argv, env=None, timeout=30, ok_codes=(0,)):
    """Runs a helper program to its end and gives its stripped standard output.
    Raises ToolError, with the tool's stderr, unless its exit code is in ok_codes."""
    out = subprocess.run([str(a) for a in argv], env=env, capture_output=True, text=True,
                         timeout=timeout, stdin=subprocess.DEVNULL)
    if out.returncode not in ok_codes:
        raise ToolError("%s exited with %d: %s" % (" ".join(str(a) for a in argv),
                                                   out.returncode, out.stderr.strip()))
    return out.stdout.strip()


def root_is_mount_point():
    """Whether / is a mount point where this process runs: it is not in a chroot whose root
    was never bound on itself, where the machine's own mounts lie outside the root and
    /proc/self/mountinfo leaves them out."""
    with open("/proc/self/mountinfo") as f:
        return any(line.split()[4] == "/" for line in f)


def mount_propagation():
    """unshare's options for a mount namespace whose mounts reach no other: every mount
    made private, which unshare cannot do where / is no mount point ("cannot change root
    filesystem propagation"). There it leaves them as they are; what a namespace then
    mounts goes only where it has first made the mount under it private (unshare does so
    for --mount-proc's /proc)."""
    return ["--propagation", "private" if root_is_mount_point() else "unchanged"]


def _text(message, last):
    text = message() if callable(message) else message
    return "%s (last seen: %r)" % (text, last)


def wait_for(read, accept, timeout, message):
    """Reads a value until accept(value) holds, and gives that value. On timeout raises
    AssertionError with message and the last value read."""
    deadline = time.monotonic() + timeout
    while True:
        value = read()
        if accept(value):
            return value
        if time.monotonic() > deadline:
            raise AssertionError(_text(message, value))
        time.sleep(POLL_INTERVAL)


def wait_until(predicate, timeout, message):
    """Polls predicate until it gives a true value, which it returns."""
    return wait_for(predicate, bool, timeout, message)


def _state(stat_path):
    """The state letter of a process or thread from its /proc stat file (R runs or waits
    for a CPU, Z and X are ended): the field after the name, which may hold ")" itself."""
    with open(stat_path) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def alive(pid):
    """Whether the process pid (any process, not only the test's own children) is there and
    has not ended; False for None, while there is no process id yet."""
    try:
        return _state("/proc/%s/stat" % pid) not in "ZX"
    except (OSError, IndexError):
        return False


def runnable(pid):
    """Whether any of the process's threads runs or waits for a CPU to run on."""
    return any(_state("/proc/%d/task/%s/stat" % (pid, task)) == "R"
               for task in os.listdir("/proc/%d/task" % pid))


def wait_quiet(process, what, seconds, timeout):
    """Waits until the process (`what`, for messages) has used no CPU, and wanted none,
    for `seconds` on end: it waits on nothing but input, even on a loaded machine, where
    a starved process also uses none. AssertionError if that takes longer than timeout."""
    deadline = time.monotonic() + timeout
    last, quiet_since = None, None
    while quiet_since is None or time.monotonic() - quiet_since < seconds:
        running(process, what)
        if time.monotonic() > deadline:
            raise AssertionError("%s was still busy after %d s" % (what, timeout))
        now = cpu_seconds(process.pid)
        if now != last or runnable(process.pid):
            last, quiet_since = now, time.monotonic()
        time.sleep(POLL_INTERVAL)


def hold(predicate, seconds, message):
    """Checks that predicate stays true for the whole of `seconds`; fails as soon as it
    does not. For things that must not happen, such as a second message box."""
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if not value:
            raise AssertionError(_text(message, value))
        if time.monotonic() > deadline:
            return value
        time.sleep(POLL_INTERVAL)


def held_still(pids, seconds, predicate, message):
    """Holds the processes pids still (SIGSTOP), as a busy or stalled machine holds a
    program, for `seconds` from when all of them have stopped, checking predicate
    meanwhile as hold() does; lets them go on (SIGCONT) whichever way that ends. Gives
    the time.time() they were let go at."""
    try:
        for pid in pids:
            os.kill(pid, signal.SIGSTOP)
        wait_until(lambda: all(_state("/proc/%d/stat" % pid) == "T" for pid in pids), 5,
                   "the processes did not stop")
        hold(predicate, seconds, message)
    finally:
        for pid in pids:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGCONT)
    return time.time()


class Owner:
    """Something that ends every process it started, and removes its folders, when it is
    closed or its with block ends: all of it is on self._stack, an ExitStack."""

    def __init__(self):
        self._stack = contextlib.ExitStack()

    @contextlib.contextmanager
    def closed_on_failure(self):
        """For a start in steps: should a step fail, what the steps before it started is
        ended before the failure goes on up, as no with block holds self yet."""
        try:
            yield self
        except BaseException:
            self.close()
            raise

    def close(self):
        self._stack.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
