"""The build `./build.sh run` makes, its preset "release", needs only what running needs:
it configures and builds the program while every test package is out of reach."""

import os
import subprocess
import tempfile
import unittest

SOURCE = os.environ["LUMORA_SOURCE"]


class RunBuild(unittest.TestCase):
    def test_program_builds_without_the_test_packages(self):
        with tempfile.TemporaryDirectory() as build:
            # find_package(GTest) fails when reached; Qt's Test module shows in the cache.
            configure = subprocess.run(
                ["cmake", "-S", SOURCE, "--preset", "release", "-B", build,
                 "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"],
                capture_output=True, text=True, stdin=subprocess.DEVNULL)
            self.assertEqual(configure.returncode, 0, configure.stdout + configure.stderr)
            with open(os.path.join(build, "CMakeCache.txt")) as f:
                cache = f.read()
            for entry in ("GTest_DIR", "GTEST_INCLUDE_DIR", "Qt6Test_DIR"):
                self.assertNotIn(entry, cache)
            listed = subprocess.run(["ctest", "--test-dir", build, "-N"], capture_output=True,
                                    text=True, stdin=subprocess.DEVNULL).stdout
            self.assertIn("Total Tests: 0", listed)
            made = subprocess.run(["cmake", "--build", build], capture_output=True, text=True,
                                  stdin=subprocess.DEVNULL)
            self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
            self.assertTrue(os.access(os.path.join(build, "window", "qt", "lumora"), os.X_OK))


if __name__ == "__main__":
    unittest.main(verbosity=2)
