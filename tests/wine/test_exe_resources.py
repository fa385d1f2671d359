"""Lumora.exe's resources read back from the built file: the icons in their group at
their sizes, the picture strip, and every field of the version block."""

import os
import struct
import subprocess
import unittest

EXE = os.environ["LUMORA_EXE"]
VERSION = os.environ["LUMORA_VERSION"]


def wrestool(*args):
    return subprocess.run(["wrestool", *args, EXE], capture_output=True, check=True).stdout


def version_strings(block):
    """The StringFileInfo values of a raw version resource, as a dict."""
    text = block.decode("utf-16-le", errors="replace")
    values = {}
    for key in ("Comments", "CompanyName", "FileDescription", "FileVersion", "InternalName",
                "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName",
                "ProductVersion"):
        at = text.find(key + "\0")
        if at < 0:
            continue
        rest = text[at + len(key) + 1:].lstrip("\0")
        values[key] = rest.split("\0", 1)[0]
    return values


class ExeResources(unittest.TestCase):
    def test_built_file_is_named_and_stands_alone(self):
        self.assertEqual(os.path.basename(EXE), "Lumora.exe")
        dump = subprocess.run(["objdump", "-p", EXE], capture_output=True, text=True).stdout
        dlls = {l.split(":")[1].strip().lower() for l in dump.splitlines() if "DLL Name" in l}
        self.assertLessEqual(dlls, {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll",
                                    "msvcrt.dll"})

    def test_icons_in_group_one(self):
        listing = wrestool("-l").decode()
        self.assertIn("--type=14 --name=1 ", listing)
        group = wrestool("-x", "--raw", "-t14", "-n1")
        reserved, kind, count = struct.unpack("<HHH", group[:6])
        self.assertEqual((reserved, kind, count), (0, 1, 2))
        entries = [struct.unpack("<BBBBHHIH", group[6 + 14 * i:20 + 14 * i]) for i in range(2)]
        self.assertEqual([(e[0], e[1], e[2], e[5], e[7]) for e in entries],
                         [(32, 32, 16, 4, 30001), (16, 16, 16, 4, 30002)])
        for size, ident in ((32, 30001), (16, 30002)):
            dib = wrestool("-x", "--raw", "-t3", "-n%d" % ident)
            width, height = struct.unpack("<ii", dib[4:12])
            self.assertEqual((width, height), (size, 2 * size))

    def test_picture_strip(self):
        bmp = wrestool("-x", "--raw", "-t2", "-n101")
        width, height, planes, bits = struct.unpack("<iiHH", bmp[4:16])
        self.assertEqual((width, height, bits), (21, 105, 4))

    def test_version_block(self):
        block = wrestool("-x", "--raw", "-t16", "-n1")
        # The fixed part: signature, then file and product versions as two 32-bit halves.
        at = block.find(struct.pack("<I", 0xFEEF04BD))
        self.assertGreater(at, 0)
        fixed = struct.unpack("<13I", block[at:at + 52])
        major, minor = (int(v) for v in VERSION.split(".")[:2])
        self.assertEqual(fixed[2:6], (major << 16 | minor, 0, major << 16 | minor, 0))
        file_os, file_type = fixed[8], fixed[9]
        self.assertEqual((file_os, file_type), (0x4, 0x1))  # VOS__WINDOWS32, VFT_APP
        text = block.decode("utf-16-le", errors="replace")
        self.assertIn("040904B0", text)
        self.assertIn(struct.pack("<HH", 0x409, 0x4B0), block)
        values = version_strings(block)
        self.assertEqual(values["FileVersion"], "1.00")
        self.assertEqual(values["ProductVersion"], "1.00")
        self.assertEqual(values["ProductName"], "Lumora 1.0")
        self.assertEqual(values["InternalName"], "Lumora")
        self.assertEqual(values["OriginalFilename"], "Lumora.exe")
        self.assertEqual(values["LegalTrademarks"], "Lumora")
        self.assertIn("tidur sambil mendengarkan musik", values["Comments"])
        for maker in ("CompanyName", "FileDescription", "LegalCopyright"):
            self.assertTrue(values[maker], maker)


if __name__ == "__main__":
    unittest.main(verbosity=2)
