"""Lumora.exe's resources read back from the built file: the icons in their group at
their sizes, the picture strip, every field of the version block and the manifest. The
resource numbers come from the header the resource script includes, the version from
the project's one version number."""

import os
import re
import struct
import subprocess
import unittest
import xml.etree.ElementTree as ET

EXE = os.environ["LUMORA_EXE"]
VERSION = os.environ["LUMORA_VERSION"]
SHORT_VERSION = os.environ["LUMORA_SHORT_VERSION"]
APP_ID = os.environ["LUMORA_APP_ID"]
with open(os.environ["LUMORA_RESOURCE_IDS"]) as f:
    IDS = {name: int(value) for name, value in
           re.findall(r"^#define (LUMORA_\w+) (\d+)$", f.read(), re.M)}
GROUP, ICON_32, ICON_16 = IDS["LUMORA_ICON_GROUP"], IDS["LUMORA_ICON_32"], IDS["LUMORA_ICON_16"]

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
WINDOWS_7_TO_11 = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
}


def wrestool(*args):
    return subprocess.run(["wrestool", *args, EXE], capture_output=True, check=True).stdout


def imports():
    """The import table as objdump shows it: {dll name in lower case: [routine names]}."""
    dump = subprocess.run(["objdump", "-p", EXE], capture_output=True, text=True,
                          check=True).stdout
    table, dll = {}, None
    for line in dump.splitlines():
        if "DLL Name:" in line:
            dll = table.setdefault(line.split(":", 1)[1].strip().lower(), [])
        elif not line.strip():
            dll = None  # a blank line ends each DLL's list
        # "vma hint name" (binutils 2.40, Debian 12), or "vma ordinal hint name" with the
        # ordinal "<none>" for an import by name (binutils 2.44, Debian 13)
        elif dll is not None and re.match(r"^\s+[0-9a-f]+\s+(<none>\s+|\d+\s+)?[0-9a-f]+\s+\w+$",
                                          line):
            dll.append(line.split()[-1])
    return table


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
        self.assertLessEqual(set(imports()), {"kernel32.dll", "user32.dll", "gdi32.dll",
                                              "advapi32.dll", "comctl32.dll", "msvcrt.dll"})

    def test_imports_name_the_power_off_the_stay_awake_and_the_common_controls(self):
        # The one call the program exists to make is there for a reviewer or scanner to see,
        # and so is the one that keeps the machine from sleeping while it counts.
        table = imports()
        self.assertIn("ExitWindowsEx", table["user32.dll"])
        self.assertIn("SetThreadExecutionState", table["kernel32.dll"])
        self.assertIn("InitCommonControlsEx", table["comctl32.dll"])

    def test_icons_in_group_one(self):
        listing = wrestool("-l").decode()
        self.assertIn("--type=14 --name=%d " % GROUP, listing)
        group = wrestool("-x", "--raw", "-t14", "-n%d" % GROUP)
        reserved, kind, count = struct.unpack("<HHH", group[:6])
        self.assertEqual((reserved, kind, count), (0, 1, 2))
        entries = [struct.unpack("<BBBBHHIH", group[6 + 14 * i:20 + 14 * i]) for i in range(2)]
        self.assertEqual([(e[0], e[1], e[2], e[5], e[7]) for e in entries],
                         [(32, 32, 16, 4, ICON_32), (16, 16, 16, 4, ICON_16)])
        for size, ident in ((32, ICON_32), (16, ICON_16)):
            dib = wrestool("-x", "--raw", "-t3", "-n%d" % ident)
            width, height = struct.unpack("<ii", dib[4:12])
            self.assertEqual((width, height), (size, 2 * size))

    def test_picture_strip(self):
        bmp = wrestool("-x", "--raw", "-t2", "-n%d" % IDS["LUMORA_STRIP_BITMAP"])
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
        self.assertEqual(values["FileVersion"], SHORT_VERSION)
        self.assertEqual(values["ProductVersion"], SHORT_VERSION)
        self.assertEqual(values["ProductName"], "Lumora " + VERSION)
        self.assertEqual(values["InternalName"], "Lumora")
        self.assertEqual(values["OriginalFilename"], "Lumora.exe")
        self.assertEqual(values["LegalTrademarks"], "Lumora")
        self.assertIn("tidur sambil mendengarkan musik", values["Comments"])
        for maker in ("CompanyName", "FileDescription", "LegalCopyright"):
            self.assertTrue(values[maker], maker)


    def test_manifest(self):
        raw = wrestool("-x", "--raw", "-t24", "-n%d" % IDS["LUMORA_MANIFEST"])
        root = ET.fromstring(raw)
        self.assertEqual(root.tag, ASM_V1 + "assembly")
        identity = root.find(ASM_V1 + "assemblyIdentity")
        self.assertEqual(identity.get("name"), APP_ID)
        major, minor = VERSION.split(".")[:2]
        self.assertEqual(identity.get("version"), "%s.%s.0.0" % (major, minor))

        controls = root.find("%sdependency/%sdependentAssembly/%sassemblyIdentity"
                             % (ASM_V1, ASM_V1, ASM_V1))
        self.assertEqual((controls.get("name"), controls.get("version"),
                          controls.get("publicKeyToken")),
                         ("Microsoft.Windows.Common-Controls", "6.0.0.0", "6595b64144ccf1df"))

        settings = root.find("%sapplication/%swindowsSettings" % (ASM_V3, ASM_V3))
        awareness = [v.strip() for v in
                     settings.find(SETTINGS_2016 + "dpiAwareness").text.split(",")]
        self.assertEqual(awareness[0], "PerMonitorV2")
        self.assertIn("PerMonitor", awareness[1:])
        # Before Windows 10 1607: per monitor where the system knows it, else system-aware.
        self.assertEqual(settings.find(SETTINGS_2005 + "dpiAware").text.strip(), "true/pm")

        supported = {entry.get("Id") for entry in root.iter(COMPATIBILITY + "supportedOS")}
        self.assertEqual(supported, WINDOWS_7_TO_11)

        level = root.find("%strustInfo/%ssecurity/%srequestedPrivileges/%srequestedExecutionLevel"
                          % ((ASM_V3,) * 4))
        self.assertEqual((level.get("level"), level.get("uiAccess")), ("asInvoker", "false"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
