"""The window keeps its own look on the desktops people use. Under each desktop set-up it
shows, to the pixel, what it shows on a desktop without a theme; idle and counting down,
every text stands out from what lies under it by at least 4.5:1 (WCAG relative
luminance), measured from the screen's pixels, and every picker draws its digits."""

import collections
import json
import os
import unittest

from lumora_testing import LumoraSession, wait_until
from lumora_testing.desktop_setups import SETUPS, desktop_setup
from lumora_testing.layout import layout, points

PROGRAM = os.environ["LUMORA_PROGRAM"]
LAYOUT = layout()
MINIMUM_CONTRAST = 4.5
# Where the pickers' text lies: inside the frame and left of the arrow.
PICKER_TEXT_INSET = (3, 3, 22, 3)  # left, top, right, bottom


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def text_boxes():
    """name: (x, y, width, height) in the client area, of every text the window shows.
    A box is the control's place one pixel in from each side, so that nothing around
    it (a neighbour's frame) counts as its background."""
    boxes = {}
    for name, label in LAYOUT["labels"].items():
        x, y, w, h = label["rect"]
        boxes[name] = (x + 1, y + 1, w - 2, h - 2)
    left, top, right, bottom = PICKER_TEXT_INSET
    for name, picker in LAYOUT["pickers"].items():
        x, y, w, h = picker["rect"]
        boxes[name] = (x + left, y + top, w - left - right, h - top - bottom)
    x, y, w, h = LAYOUT["Command1"]["rect"]
    boxes["Command1"] = (x + 4, y + 4, w - 8, h - 8)
    return boxes


def measure(screen, origin, box):
    """(contrast, ink width): the background is the box's commonest colour, the text's
    colour the pixel that stands out from it most; the ink is every pixel that stands
    out from the background by at least 3:1, and its width is how far it runs across."""
    ox, oy = origin
    x0, y0, w, h = box
    pixels = [(x, screen.pixel(ox + x, oy + y)) for y in range(y0, y0 + h)
              for x in range(x0, x0 + w)]
    background = collections.Counter(p for _, p in pixels).most_common(1)[0][0]
    best = max(contrast(p, background) for _, p in pixels)
    ink = [x for x, p in pixels if contrast(p, background) >= 3]
    return best, (max(ink) - min(ink) + 1 if ink else 0)


class Themes(unittest.TestCase):
    def check_texts(self, s, state, results):
        x, y, _, _ = s.desktop.geometry(s.window)
        screen = s.desktop.grab()
        for name, box in text_boxes().items():
            ratio, width = measure(screen, (x, y), box)
            results[(state, name)] = ratio
            with self.subTest(state=state, text=name):
                self.assertGreaterEqual(ratio, MINIMUM_CONTRAST)
                if name in LAYOUT["pickers"]:
                    # Two digits side by side, not an empty bar.
                    self.assertGreaterEqual(width, 9)

    def test_every_text_stands_out_idle_and_counting(self):
        report = {}
        client = (0, 0) + tuple(LAYOUT["client"])
        default_look = None
        for setup in SETUPS:
            with self.subTest(desktop=setup), desktop_setup(setup) as env, \
                    LumoraSession(PROGRAM, extra_env=env) as s:
                results = report[setup] = {}
                s.desktop.xdotool("mousemove", 0, 0)
                # The whole window, to the pixel, as on the desktop without a theme.
                look = s.picture(client)
                default_look = default_look or look
                self.assertTrue(look == default_look, "the window looks different")
                self.check_texts(s, "idle", results)
                s.type_into(points().minutes_text, "30")
                s.click(points().button)
                s.desktop.xdotool("mousemove", 0, 0)
                # Counting down once the first tick has written the pickers.
                box = text_boxes()["Combo3"]
                first = self.digits(s, box)
                wait_until(lambda: self.digits(s, box) != first, 3, "the seconds never changed")
                self.check_texts(s, "counting", results)
        out = os.environ.get("LUMORA_CONTRAST_REPORT")
        if out:
            with open(out, "w") as f:
                json.dump({k: {"%s %s" % n: round(r, 2) for n, r in v.items()}
                           for k, v in report.items()}, f, indent=1)

    @staticmethod
    def digits(s, box):
        x, y, _, _ = s.desktop.geometry(s.window)
        screen = s.desktop.grab()
        bx, by, w, h = box
        return [screen.pixel(x + bx + i, y + by + j) for j in range(h) for i in range(w)]


if __name__ == "__main__":
    unittest.main(verbosity=2)
