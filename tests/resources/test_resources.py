"""The pictures are what their generator draws, in 16 colours at their sizes, and the
desktop files pass the desktop's own validators."""

import json
import os
import re
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "..", "resources")
import xpmtool

BUILD = os.environ.get("LUMORA_RESOURCES_BUILD", "")
APP_ID = os.environ.get("LUMORA_APP_ID", "")
LAYOUT_JSON = os.environ.get("LUMORA_LAYOUT_JSON", "")
PICTURES = ("icon32.xpm", "icon16.xpm", "strip.xpm")


def read_pictures(folder):
    pictures = {}
    for name in PICTURES:
        with open(os.path.join(folder, name)) as f:
            pictures[name] = f.read()
    return pictures


def appstream_version():
    """The version of the AppStream tools that run, (1, 0, 5) for "AppStream version: 1.0.5"."""
    out = subprocess.run(["appstreamcli", "--version"], capture_output=True, text=True,
                         check=True).stdout
    return tuple(int(n) for n in re.search(r"(\d+(?:\.\d+)+)", out).group(1).split("."))


def layout():
    with open(LAYOUT_JSON) as f:
        return json.load(f)


class Pictures(unittest.TestCase):
    def drawn(self, changes):
        """The pictures the generator draws from the build's layout.json with changes made."""
        with tempfile.TemporaryDirectory() as out:
            path = LAYOUT_JSON
            if changes:
                path = os.path.join(out, "layout.json")
                with open(path, "w") as f:
                    json.dump(dict(layout(), **changes), f)
            subprocess.run(["/usr/bin/python3", os.path.join(RESOURCES, "draw_pictures.py"), path,
                            os.path.join(out, "pictures")], check=True)
            return read_pictures(os.path.join(out, "pictures"))

    def test_committed_pictures_are_what_the_generator_draws_from_the_layout(self):
        kept = read_pictures(os.path.join(RESOURCES, "pictures"))
        # The strip's words come from the layout, and only the strip has words.
        for changes, same in (({}, PICTURES),
                              ({"pictureText": "No Cost! Freeware!"}, PICTURES[:2])):
            with self.subTest(changes=changes):
                fresh = self.drawn(changes)
                for name in PICTURES:
                    if name in same:
                        self.assertEqual(fresh[name], kept[name], name)
                    else:
                        self.assertNotEqual(fresh[name], kept[name], name)

    def test_sizes_and_colours(self):
        lay = layout()
        strip_size = tuple(lay["Picture1"][2:])
        for name, size in (("icon32", (32, 32)), ("icon16", (16, 16)), ("strip", strip_size)):
            w, h, rows, palette = xpmtool.read_xpm(os.path.join(RESOURCES, "pictures",
                                                                name + ".xpm"))
            self.assertEqual((w, h), size, name)
            self.assertLessEqual(len([c for c in palette if c[3]]), 16, name)
        _, _, strip, _ = xpmtool.read_xpm(os.path.join(RESOURCES, "pictures", "strip.xpm"))
        colours = {px for row in strip for px in row}
        self.assertEqual(colours, {tuple(lay["background"]) + (255,), (0, 0, 0, 255)})
        _, _, icon, _ = xpmtool.read_xpm(os.path.join(RESOURCES, "pictures", "icon32.xpm"))
        # Transparent corners, a yellow face, and the grey shadow below the base.
        self.assertEqual(icon[0][0][3], 0)
        self.assertEqual(icon[20][15 - 6], (255, 255, 0, 255))
        self.assertIn((128, 128, 128, 255), icon[29])

    def test_built_icons_are_pngs_of_each_size(self):
        for size in (16, 32, 64, 128):
            path = os.path.join(BUILD, "icons", str(size), APP_ID + ".png")
            with open(path, "rb") as f:
                head = f.read(24)
            self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual(int.from_bytes(head[16:20], "big"), size)
            self.assertEqual(int.from_bytes(head[20:24], "big"), size)


class DesktopFiles(unittest.TestCase):
    def test_desktop_entry_validates_and_names_the_program(self):
        path = os.path.join(BUILD, APP_ID + ".desktop")
        out = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
        self.assertEqual((out.returncode, out.stdout.strip()), (0, ""))
        with open(path) as f:
            text = f.read()
        self.assertIn("Exec=lumora\n", text)
        self.assertIn("Icon=" + APP_ID + "\n", text)
        self.assertRegex(text, r"Keywords=.*shutdown;.*timer;.*power off;")

    def test_metainfo_validates_with_release_licence_and_comment(self):
        path = os.path.join(BUILD, APP_ID + ".metainfo.xml")
        out = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", path],
                             capture_output=True, text=True)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        # The one note left is the app id's capital letter, which every installed file's
        # name carries (see the comment in lumora.metainfo.xml.in); before AppStream 1.0
        # (Debian 12's 0.16) the validator does not know the developer tag either.
        notes = ["cid-contains-uppercase-letter"]
        if appstream_version() < (1, 0):
            notes.append("unknown-tag")
        self.assertEqual(sorted(re.findall(r"^[EWIP]: \S+: (\S+)", out.stdout, re.M)),
                         sorted(notes), out.stdout)
        with open(path) as f:
            text = f.read()
        self.assertIn('<release version="%s" date="%s"/>' % (
            os.environ["LUMORA_VERSION"], os.environ["LUMORA_RELEASE_DATE"]), text)
        self.assertIn('<developer id="%s">\n    <name>%s</name>' % (
            os.environ["LUMORA_MAKER_ID"], os.environ["LUMORA_MAKER"]), text)
        self.assertIn("<project_license>MIT</project_license>", text)
        self.assertIn("<metadata_license>CC0-1.0</metadata_license>", text)
        self.assertIn("tidur sambil mendengarkan musik", text)
        self.assertIn("<screenshot", text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
