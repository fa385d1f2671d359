"""The Debian package: made by cpack, it holds the program, its desktop files and its
documents in their standard places, Debian's own checker finds nothing to say, a bare
Debian installs what it depends on from its own archive, and its program opens its
window and ends when the window is closed. The Debian is the release that runs (12 or
13): its lintian checks the package, and its archive is the one installed from."""

import datetime
import glob
import gzip
import os
import re
import subprocess
import tempfile
import unittest

from lumora_testing import LumoraSession

BUILD = os.environ["LUMORA_BUILD"]
APP_ID = os.environ["LUMORA_APP_ID"]
VERSION = os.environ["LUMORA_VERSION"]
RELEASE_DATE = os.environ["LUMORA_RELEASE_DATE"]
LICENSE = os.path.join(os.path.dirname(__file__), "..", "..", "LICENSE")
DOC = "usr/share/doc/lumora/"


def debian_release():
    """The major version of the Debian release that runs, "12" or "13", as apt's origins
    name it ("Debian:13.8/stable")."""
    with open("/etc/os-release") as f:
        return re.search(r'^VERSION_ID="?(\d+)', f.read(), re.M).group(1)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        subprocess.run(["cpack", "-G", "DEB", "--config",
                        os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.tmp.name],
                       check=True, stdout=subprocess.DEVNULL)
        debs = glob.glob(os.path.join(cls.tmp.name, "*.deb"))
        assert len(debs) == 1, debs
        cls.deb = debs[0]

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True,
                              text=True, check=True).stdout.strip()

    def member(self, path):
        """The bytes of one file of the package, unpacked when it ends in .gz."""
        data = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.deb], capture_output=True,
                              check=True).stdout
        out = subprocess.run(["tar", "-xOf", "-", "./" + path], input=data,
                             capture_output=True, check=True).stdout
        return gzip.decompress(out) if path.endswith(".gz") else out

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "lumora")
        self.assertEqual(self.field("Version"), VERSION)
        depends = self.field("Depends")
        for library in ("libqt6widgets6", "libdbus-1-3"):
            self.assertIn(library, depends)
        recommends = [r.strip() for r in self.field("Recommends").split(",")]
        self.assertEqual(recommends, ["systemd | elogind", "qt6-wayland"])
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+\.[a-z]+>$")

    def test_installed_size_is_counted_as_debian_counts_it(self):
        # Each file's KiB rounded up and 1 KiB for each folder: the same on any file
        # system, where what folders take on disk is not.
        listing = subprocess.run(["dpkg-deb", "-c", self.deb], capture_output=True, text=True,
                                 check=True).stdout
        kib = 0
        for line in listing.splitlines():
            mode, _, size = line.split()[:3]
            if line.split()[-1] != "./":
                kib += 1 if mode.startswith("d") else (int(size) + 1023) // 1024
        self.assertEqual(self.field("Installed-Size"), str(kib))

    def test_lintian_finds_nothing(self):
        # Every level this release's lintian shows, down to info and pedantic; only the
        # experimental tags, which change from one lintian to the next, are left out.
        # Overridden tags count too: a cause is mended, not hidden.
        out = subprocess.run(["lintian", "--display-info", "--pedantic", "--show-overrides",
                              "--fail-on", "error,warning,info,pedantic,override", self.deb],
                             capture_output=True, text=True)
        tags = [line for line in out.stdout.splitlines() if re.match(r"[EWIPO]: ", line)]
        self.assertEqual((out.returncode, tags), (0, []), out.stdout + out.stderr)

    def test_files_in_their_standard_places(self):
        listing = subprocess.run(["dpkg-deb", "-c", self.deb], capture_output=True, text=True,
                                 check=True).stdout
        paths = {line.split()[-1] for line in listing.splitlines()}
        wanted = ["./usr/bin/lumora",
                  "./usr/share/applications/%s.desktop" % APP_ID,
                  "./usr/share/metainfo/%s.metainfo.xml" % APP_ID]
        wanted += ["./usr/share/icons/hicolor/%dx%d/apps/%s.png" % (n, n, APP_ID)
                   for n in (16, 32, 64, 128)]
        wanted += ["./usr/share/man/man1/lumora.1.gz", "./" + DOC + "copyright",
                   "./" + DOC + "changelog.gz"]
        for path in wanted:
            self.assertIn(path, paths)

    def test_copyright_file_holds_the_licence(self):
        with open(LICENSE) as f:
            licence = f.read()
        copyright_line = re.search(r"^Copyright .*$", licence, re.M).group(0)
        text = self.member(DOC + "copyright").decode()
        self.assertIn("Files: *\nCopyright: %s\nLicense: Expat\n" % copyright_line, text)
        # The licence's own terms, as LICENSE words them, in the indented paragraph.
        terms = licence[licence.index(copyright_line) + len(copyright_line):].strip()
        body = text[text.index("License: Expat\n") + len("License: Expat\n"):]
        lines = [line[1:] for line in body.rstrip("\n").split("\n")]
        self.assertEqual("\n".join("" if line == "." else line for line in lines), terms)

    def test_changelog_and_manual_page_name_this_release(self):
        changelog = self.member(DOC + "changelog.gz").decode()
        parsed = subprocess.run(["dpkg-parsechangelog", "-l", "-", "-S", "Version"],
                                input=changelog, capture_output=True, text=True, check=True)
        self.assertEqual(parsed.stdout.strip(), VERSION)
        when = subprocess.run(["dpkg-parsechangelog", "-l", "-", "-S", "Timestamp"],
                              input=changelog, capture_output=True, text=True, check=True)
        day = datetime.datetime.fromtimestamp(int(when.stdout), datetime.timezone.utc)
        self.assertEqual(day.date().isoformat(), RELEASE_DATE)
        page = self.member("usr/share/man/man1/lumora.1.gz").decode()
        self.assertIn('\n.TH LUMORA 1 %s "Lumora %s"' % (RELEASE_DATE, VERSION), page)
        for section in ("NAME", "DESCRIPTION", "ENVIRONMENT", "EXIT STATUS"):
            self.assertIn("\n.SH " + section + "\n", page)
        self.assertIn("qt6\\-wayland", page)

    def test_a_bare_debian_installs_it_from_its_archive(self):
        # apt told that nothing at all is installed (an empty dpkg status) resolves the whole
        # of what the package needs from the archive's package lists alone, offline: what a
        # bare Debian of this release would install, whatever this machine holds.
        with tempfile.TemporaryDirectory() as tmp:
            status = os.path.join(tmp, "status")
            open(status, "w").close()
            out = subprocess.run(["apt-get", "--simulate", "--no-install-recommends",
                                  "-o", "Dir::State::status=" + status,
                                  "-o", "Debug::NoLocking=true", "install", self.deb],
                                 capture_output=True, text=True, timeout=300)
        self.assertEqual(out.returncode, 0, "(no package lists? apt-get update makes them)\n"
                         + out.stdout + out.stderr)
        origins = dict(re.findall(r"^Inst (\S+) \(\S+ ([^ ,\[]+)", out.stdout, re.M))
        self.assertEqual(origins.pop("lumora"), "local-deb")
        for entry in self.field("Depends").split(","):
            with self.subTest(depends=entry.strip()):
                self.assertTrue(any(a.split()[0] in origins for a in entry.split("|")))
        release = debian_release()
        others = {name: origin for name, origin in origins.items()
                  if not re.match(r"^Debian(-Security)?:%s\b" % release, origin)}
        self.assertEqual(others, {}, "not from Debian %s's archive" % release)

    def test_packaged_program_opens_its_window_and_ends_with_it(self):
        with tempfile.TemporaryDirectory() as root:
            subprocess.run(["dpkg-deb", "-x", self.deb, root], check=True)
            with LumoraSession(os.path.join(root, "usr", "bin", "lumora")) as session:
                # Closed as a user closes it, through the window manager.
                session.wm_close(session.window)
                self.assertEqual(session.process.wait(timeout=30), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
