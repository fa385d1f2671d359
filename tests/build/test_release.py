"""The release files: `./build.sh release` run twice on the same commit, in two folders,
the second started later and with another umask, gives the same bytes in every file. The
files are the package, Lumora.exe for both processors and the source archive, with
SHA256SUMS over them; no file carries the time it was made. The release part of
`./build.sh test` runs it, without ctest and without a build of the tests:

    PYTHONPATH=tests:resources /usr/bin/python3 tests/build/test_release.py
"""

import contextlib
import datetime
import os
import re
import signal
import struct
import subprocess
import tarfile
import tempfile
import unittest

from lumora_testing.processes import start, wait_until
from compare import ar_members, differences, tar_members

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The version and release date of the commit released (HEAD), read here on their own.
_COMMITTED = subprocess.run(["git", "-C", SOURCE, "show", "HEAD:CMakeLists.txt"],
                            capture_output=True, text=True, check=True).stdout
VERSION = re.search(r"^project\(Lumora VERSION ([0-9.]+)", _COMMITTED, re.M).group(1)
EPOCH = int(datetime.datetime.strptime(
    re.search(r"^set\(LUMORA_RELEASE_DATE ([0-9-]+)\)", _COMMITTED, re.M).group(1),
    "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc).timestamp())
# Each wait of the release builds: the first configuring, then each finishing. Three of them
# bound the whole run, which has no ctest timeout over it.
BUILD_TIME = 180
FILES = ["Lumora-%s-i686.exe" % VERSION, "Lumora-%s-x86_64.exe" % VERSION, "SHA256SUMS",
         "lumora-%s.tar.gz" % VERSION, "lumora_%s_amd64.deb" % VERSION]


def end_group(process):
    """Ends what is left of a release build: build.sh, and cmake, ninja and the compilers
    under it, which its own end would leave running."""
    with contextlib.suppress(ProcessLookupError):
        os.killpg(process.pid, signal.SIGTERM)


def pe_times(data):
    """The PE header's link time and the resource directory's time of a Windows program."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, link_time = struct.unpack_from("<HI", data, pe + 6)
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional_size
    for n in range(sections):
        name, _, _, _, raw = struct.unpack_from("<8sIIII", data, table + 40 * n)
        if name.rstrip(b"\0") == b".rsrc":
            return link_time, struct.unpack_from("<I", data, raw + 4)[0]
    raise AssertionError("no .rsrc section")


class Release(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.dists = []
        with contextlib.ExitStack() as stack:
            runs = []
            for name, umask in (("first", 0o022), ("second", 0o077)):
                folder = os.path.join(cls.tmp.name, name)
                os.mkdir(folder)
                env = dict(os.environ, LUMORA_BUILD_DIR=os.path.join(folder, "build"),
                           LUMORA_DIST_DIR=os.path.join(folder, "dist"), LUMORA_INSTALL="no")
                log = stack.enter_context(open(os.path.join(folder, "log"), "w+"))
                run = start(stack, [os.path.join(SOURCE, "build.sh"), "release"], env=env,
                            umask=umask, stdin=subprocess.DEVNULL, stdout=log,
                            stderr=subprocess.STDOUT, process_group=0)
                stack.callback(end_group, run)
                runs.append((run, log))
                cls.dists.append(env["LUMORA_DIST_DIR"])
                if name == "first":
                    # The second starts once the first has configured its Linux build, at
                    # another time and in parallel for the rest.
                    ninja = os.path.join(folder, "build-release", "linux", "build.ninja")
                    wait_until(lambda: os.path.exists(ninja) or run.poll() is not None,
                               BUILD_TIME, "the first release build never configured")
            for run, log in runs:
                if run.wait(timeout=BUILD_TIME) != 0:
                    log.seek(0)
                    raise AssertionError("build.sh release failed:\n" + log.read()[-5000:])

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def read(self, name):
        with open(os.path.join(self.dists[0], name), "rb") as f:
            return f.read()

    def test_both_builds_give_the_same_bytes(self):
        self.assertEqual(differences(*self.dists), [])

    def test_release_files_and_their_sums(self):
        self.assertEqual(sorted(os.listdir(self.dists[0])), FILES)
        check = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=self.dists[0],
                               capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertEqual(sorted(line.rsplit(": ", 1)[0] for line in check.stdout.splitlines()),
                         sorted(set(FILES) - {"SHA256SUMS"}))

    def test_source_archive_is_the_commit(self):
        committed = subprocess.run(["git", "-C", SOURCE, "ls-tree", "-r", "--name-only", "HEAD"],
                                   capture_output=True, text=True, check=True).stdout.split()
        with tarfile.open(os.path.join(self.dists[0], FILES[3])) as tar:
            archived = [m.name for m in tar if m.isfile()]
        prefix = "lumora-%s/" % VERSION
        self.assertEqual(sorted(archived), sorted(prefix + path for path in committed))

    def test_package_times_are_the_release_date_and_files_roots(self):
        for name, header, data in ar_members(self.read(FILES[4])):
            self.assertEqual(int(header[16:28]), EPOCH, name)
            if ".tar" in name:
                for member, fields, _ in tar_members(data):
                    self.assertEqual((fields["mtime"], fields["uid"], fields["gid"],
                                      fields["uname"], fields["gname"]),
                                     (EPOCH, 0, 0, "root", "root"), member)

    def test_windows_programs_carry_no_time(self):
        for name in FILES[:2]:
            self.assertEqual(pe_times(self.read(name)), (0, 0), name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
