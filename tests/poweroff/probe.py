"""What the power-off tests share: one request through the probe, on buses checked to be the
test's own, and the refusals in the words of those who refuse."""

import os
import subprocess
import time

from lumora_testing.privatebus import inside_folder
from lumora_testing.sessionbus import assert_buses_own

PROBE = os.environ["LUMORA_POWEROFF_PROBE"]
# How long the request waits for a session manager, from the build.
SESSION_ANSWER_S = int(os.environ["LUMORA_SESSION_ANSWER_MS"]) / 1000

# Each row: who may refuse this way, what for, and the D-Bus error it answers with.
REFUSALS = [
    ("anyone", "not allowed", "org.freedesktop.DBus.Error.AccessDenied"),
    ("login manager", "a password needed",
     "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"),
    ("login manager", "an inhibitor", "org.freedesktop.login1.BlockedByInhibitorLock"),
    ("login manager", "already shutting down", "org.freedesktop.login1.OperationInProgress"),
    ("session manager", "XFCE busy", "org.xfce.SessionManager.Error.Failed"),
    ("session manager", "GNOME locked down", "org.gnome.SessionManager.LockedDown"),
    ("session manager", "a program cancelled", "org.freedesktop.DBus.Error.Failed"),
]


def refusals(who):
    """The rows of REFUSALS that `who` may answer with, as (what for, error name)."""
    return [(what, error) for by, what, error in REFUSALS if by in (who, "anyone")]


def run_probe(env, system_bus, session_bus=None):
    """One request, after checking both buses are the test's own: (answer, the seconds the
    request took by its own clock, the seconds the probe took)."""
    assert_buses_own(env, system_bus, session_bus)
    started = time.monotonic()
    out = subprocess.run([PROBE], env=env, capture_output=True, text=True, timeout=60,
                         stdin=subprocess.DEVNULL)
    elapsed = time.monotonic() - started
    if out.returncode != 0:
        raise AssertionError("the probe failed with %d: %s" % (out.returncode, out.stderr))
    answer, took_us = out.stdout.split()
    return answer, int(took_us) / 1e6, elapsed


def run_probe_off_its_buses(env):
    """The probe with a bus that is not the test's, where it must refuse before asking
    anything: (exit code, output). Nothing may listen at a bus outside the test's folders,
    so even a probe that failed to refuse would reach nobody there."""
    own = [env[n] for n in ("LUMORA_TEST_BUS_DIR", "LUMORA_TEST_SESSION_DIR") if n in env]
    places = [env.get(n, "")[len("unix:path="):]
              for n in ("DBUS_SYSTEM_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS")]
    places.append(os.path.join(env.get("XDG_RUNTIME_DIR", ""), "bus"))
    for place in places:
        if os.path.exists(place) and not any(inside_folder(place, folder) for folder in own):
            raise AssertionError("a bus not the test's own listens at %s" % place)
    out = subprocess.run([PROBE], env=env, capture_output=True, text=True, timeout=60,
                         stdin=subprocess.DEVNULL)
    return out.returncode, out.stdout
