"""A real Orca of the test's own, speaking, on the test's accessibility bus and X display,
and what it said, read from the SPEECH OUTPUT lines of its debug log in their order.

Orca speaks through speech-dispatcher, which it starts itself; the test's settings send
speech-dispatcher's espeak-ng to ALSA's null device (with a pulse output Orca hung after
its first sentence). Settings, caches and speech-dispatcher's socket live in a home of
the test's own, never the user's.

Orca (43 and 48 alike) refuses to start beside another Orca of the same user (it asks
`pgrep -u UID -x orca`), and an Orca started later would refuse beside the test's. So the
test's Orca runs in a process namespace of its own, where no other Orca is to be seen,
and names its process apart, so that the user's own Orca does not take it for one.
other_orca() starts a process named "orca" outside, as a user's own Orca would be.

Orca 48 speaks of the window it finds before it listens to events; the test's Orca is
ready once its debug log says its event loop runs. Orca's words for the controls' roles
differ between versions (ROLE_WORDS); the rest of what it says is the program's own text.
"""

import os
import re
import shutil
import subprocess
import tempfile
import threading
import tty
import unittest

from .processes import STOP_TIMEOUT, mount_propagation, running, wait_for, wait_until
from .session import LumoraSession
from .sessionbus import PrivateSessionBus

# Qt speaks AT-SPI only when asked to; a desktop asks through its settings, a test through
# this.
ACCESSIBLE_ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}


def start_accessible(session, program):
    """Starts the accessibility bus on session's private session bus, as a desktop session
    does, then program with Qt's bridge on; gives the accessibility bus's address."""
    address = session.session_bus.start_accessibility_bus(session.env())
    session.start(program, ACCESSIBLE_ENV)
    return address


class AccessibleProgram(unittest.TestCase):
    """Tests that read the program over AT-SPI with pyatspi, as Orca reads it: one program
    for the class (LUMORA_PROGRAM), since pyatspi joins one accessibility bus for good. The
    class has s, its LumoraSession, pyatspi, and frame, the program's one window."""

    @classmethod
    def setUpClass(cls):
        s = LumoraSession(session_bus=PrivateSessionBus())
        cls.addClassCleanup(s.close)
        address = start_accessible(s, os.environ["LUMORA_PROGRAM"])
        cls.s = s
        # pyatspi connects when first imported, and to the bus named here: the test's own,
        # never the session of whoever runs the tests.
        os.environ["AT_SPI_BUS_ADDRESS"] = address
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = s.session_bus.address
        import pyatspi
        cls.pyatspi = pyatspi
        cls.frame = wait_until(cls.find_window, 15, "the program never showed on the bus")

    @classmethod
    def find_window(cls):
        """The program's one window, as the program's application on the bus holds it."""
        for app in cls.pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == cls.s.pid and app.childCount == 1:
                return app[0]
        return None

SPEECHD_CONF = """AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
LogDir "{log_dir}"
"""

# What the test's Orca is called among the user's processes. Orca names its process with
# setproctitle; this module stands in for it, imported before Orca runs, since Orca 48 puts
# its own folder of modules ahead of PYTHONPATH.
PROCESS_NAME = "lumora-orca"
SETPROCTITLE = """# Names the test's Orca apart from any Orca of the user's (see screenreader.py).
import ctypes

_PR_SET_NAME = 15


def setproctitle(title):
    ctypes.CDLL(None).prctl(_PR_SET_NAME, {name!r}, 0, 0, 0)
""".format(name=PROCESS_NAME.encode())
# Runs Orca (argv[1], with its arguments after it) with the stand-in above in its place.
RUN_ORCA = """# Starts Orca with the setproctitle beside this file (see screenreader.py).
import runpy
import sys

import setproctitle  # noqa: F401  (the stand-in, which Orca's own import then finds)

sys.argv = sys.argv[1:]
runpy.run_path(sys.argv[0], run_name="__main__")
"""

SPOKEN = re.compile(r"SPEECH OUTPUT: '([^']*)'")
# Orca's debug log as its main loop starts: Orca 43's line, then Orca 48's.
LISTENING = re.compile(r"ORCA: Starting (registry|Atspi main event loop)$", re.MULTILINE)
VERSION = re.compile(r"\b(?:Launching version|Orca version) (\d+)\.")

# What Orca says after a control's name for its role, by Orca's major version: Debian 12's
# Orca 43, and Debian 13's Orca 48, whose AT-SPI names a button "button" and which says
# nothing for a label that takes the focus.
ROLE_WORDS = {
    43: {"button": " push button", "label": " label"},
    48: {"button": " button", "label": ""},
}


class Orca:
    """Orca, started by session (a LumoraSession, which ends it) on the accessibility bus
    at address; version is its major version once it listens."""

    def __init__(self, session, address, start_timeout=20):
        self.home = tempfile.mkdtemp(prefix="lumora-orca-")
        session.callback(shutil.rmtree, self.home, ignore_errors=True)
        speechd = os.path.join(self.home, "speech-dispatcher")
        os.makedirs(os.path.join(speechd, "modules"))
        with open(os.path.join(speechd, "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF.format(log_dir=speechd))
        with open(os.path.join(speechd, "modules", "espeak-ng.conf"), "w"):
            pass
        python = os.path.join(self.home, "python")
        os.makedirs(python)
        for name, text in (("setproctitle.py", SETPROCTITLE), ("run_orca.py", RUN_ORCA)):
            with open(os.path.join(python, name), "w") as f:
                f.write(text)
        self.said_so_far = []  # what spoken() last read
        self._log = _Terminal(session)
        home = self.home
        env = {"AT_SPI_BUS_ADDRESS": address, "HOME": home, "XDG_DATA_HOME": home,
               "XDG_CONFIG_HOME": home, "XDG_CACHE_HOME": home, "XDG_RUNTIME_DIR": home,
               "PYTHONPATH": python}  # none of the tests' own modules
        # --kill-child: the namespace, speech-dispatcher with it, ends with the test's end.
        self.process = session.launch(
            ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child"] + mount_propagation() +
            ["/usr/bin/python3", os.path.join(python, "run_orca.py"), shutil.which("orca"),
             "--debug-file", self._log.path, "--user-prefs", os.path.join(home, "prefs")],
            env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self._listening, bool, start_timeout, "Orca never started listening")
        self.version = int(VERSION.search(self._log.text()).group(1))

    def _listening(self):
        running(self.process, "Orca")
        return LISTENING.search(self._log.text())

    def role_words(self, role):
        """What this Orca says after a name for role ("button", "label")."""
        if self.version not in ROLE_WORDS:
            raise AssertionError("the words of Orca %d are not known" % self.version)
        return ROLE_WORDS[self.version][role]

    def process_ids(self):
        """Orca's processes as the rest of the machine sees them: the namespace's."""
        parents = {}
        for entry in os.listdir("/proc"):
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                continue
        found, grown = {self.process.pid}, True
        while grown:
            more = {pid for pid, parent in parents.items() if parent in found} - found
            found |= more
            grown = bool(more)
        return found

    def spoken(self):
        """Everything Orca has said so far, one entry a SPEECH OUTPUT line."""
        running(self.process, "Orca")
        self.said_so_far = SPOKEN.findall(self._log.text())
        return self.said_so_far

    def wait_said(self, pattern, after, timeout=15):
        """Waits until Orca has said something matching pattern (a regular expression)
        since its first `after` lines, and gives all it said since then."""
        found = re.compile(pattern)
        return wait_for(lambda: self.spoken()[after:],
                        lambda said: any(found.search(t) for t in said), timeout,
                        "Orca never said %r" % pattern)


class _Terminal:
    """Where Orca writes its debug log: a terminal, to which Python writes each line as it
    comes (to a file it writes a block at a time, and the last lines would wait for more)."""

    def __init__(self, session):
        self._master, slave = os.openpty()
        tty.setraw(slave)  # the lines as written, without a carriage return added
        self.path = os.ttyname(slave)
        self._chunks = []
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        session.callback(self._close, slave)

    def _read(self):
        while True:
            try:
                chunk = os.read(self._master, 65536)
            except OSError:  # every writer has closed it
                return
            if not chunk:
                return
            with self._lock:
                self._chunks.append(chunk)

    def _close(self, slave):
        os.close(slave)
        self._reader.join(STOP_TIMEOUT)
        os.close(self._master)

    def text(self):
        with self._lock:
            return b"".join(self._chunks).decode(errors="replace")


def other_orca(session):
    """A process named "orca" of the same user outside the test's Orca's namespace, as the
    user's own Orca would be; the session ends it."""
    folder = tempfile.mkdtemp(prefix="lumora-other-orca-")
    session.callback(shutil.rmtree, folder, ignore_errors=True)
    name = os.path.join(folder, "orca")
    os.symlink(shutil.which("sleep"), name)
    return session.launch([name, "infinity"])


def orcas_seen(env):
    """The process ids Orca 43 takes for other Orcas of this user, as it asks for them."""
    out = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], env=env,
                         capture_output=True, text=True, timeout=30).stdout
    return [int(p) for p in out.split()]
