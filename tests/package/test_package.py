"""The Debian package: made by cpack, it holds the program and its desktop files in
their standard places, its dependencies are met on Debian 12, and its program starts."""

import glob
import os
import subprocess
import tempfile
import time
import unittest

from lumora_testing import PrivateSystemBus

BUILD = os.environ["LUMORA_BUILD"]
APP_ID = os.environ["LUMORA_APP_ID"]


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

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "lumora")
        self.assertEqual(self.field("Version"), os.environ["LUMORA_VERSION"])
        depends = self.field("Depends")
        for library in ("libqt6widgets6", "libdbus-1-3"):
            self.assertIn(library, depends)

    def test_files_in_their_standard_places(self):
        listing = subprocess.run(["dpkg-deb", "-c", self.deb], capture_output=True, text=True,
                                 check=True).stdout
        paths = {line.split()[-1] for line in listing.splitlines()}
        wanted = ["./usr/bin/lumora",
                  "./usr/share/applications/%s.desktop" % APP_ID,
                  "./usr/share/metainfo/%s.metainfo.xml" % APP_ID]
        wanted += ["./usr/share/icons/hicolor/%dx%d/apps/%s.png" % (n, n, APP_ID)
                   for n in (16, 32, 64, 128)]
        for path in wanted:
            self.assertIn(path, paths)

    def test_dependencies_are_met_here(self):
        out = subprocess.run(["dpkg", "--dry-run", "-i", self.deb], capture_output=True,
                             text=True)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)

    def test_packaged_program_starts(self):
        with tempfile.TemporaryDirectory() as root, PrivateSystemBus() as bus:
            subprocess.run(["dpkg-deb", "-x", self.deb, root], check=True)
            env = bus.env()
            env["QT_QPA_PLATFORM"] = "offscreen"
            bus.assert_own(env)
            program = subprocess.Popen([os.path.join(root, "usr", "bin", "lumora")], env=env,
                                       stdin=subprocess.DEVNULL, stderr=subprocess.PIPE)
            time.sleep(2)
            still_running = program.poll() is None
            program.kill()
            _, err = program.communicate()
            self.assertTrue(still_running, err.decode(errors="replace"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
