"""The main window's layout, as the layout_json program writes it from layout.h (the file
named by LUMORA_LAYOUT_JSON), and the points the tests click and look at (points()). Each
point is derived from a control's rectangle, so that a change in layout.h moves the tests
with it. The file is read on first use, so that tests that click nothing need none.
"""

import dataclasses
import functools
import json
import os
import re

import xpmtool

STRIP_PICTURE = os.path.join(os.path.dirname(os.path.abspath(xpmtool.__file__)), "pictures",
                             "strip.xpm")


@functools.lru_cache(maxsize=None)
def layout():
    path = os.environ.get("LUMORA_LAYOUT_JSON")
    if not path:
        raise RuntimeError("LUMORA_LAYOUT_JSON does not name the build's layout.json")
    with open(path) as f:
        return json.load(f)


def texts():
    """The words the window shows (title, start, stop, timeLeft, ...), as texts.h spells them."""
    return layout()["texts"]


def title_pattern(hours, minutes, seconds, whole=True):
    """A regular expression for the minimized title while counting, given one for each
    picker's text: "Sisa waktu = 00 : 29 : 59" for "00", "29", "59". Unless whole, it may
    stand within a longer text."""
    t = texts()
    sep = re.escape(t["timeSeparator"])
    pattern = re.escape(t["timeLeft"]) + sep.join((hours, minutes, seconds))
    return "^%s$" % pattern if whole else pattern


def picker_label(picker):
    """The text of the label that names picker (Combo1, ...), as screen readers name it."""
    l = layout()
    return l["labels"][l["pickers"][picker]["label"]]["text"]


def _inside(rect, x, y):
    left, top, width, height = rect
    return left <= x < left + width and top <= y < top + height


def _text_point(rect):
    """A point inside a picker's text: a little in from its left edge, half way down."""
    x, y, _, h = rect
    return (x + 8, y + h // 2)


def _arrow_point(rect):
    """A point on a picker's drop-down arrow, at its right end."""
    x, y, w, h = rect
    return (x + w - 7, y + h // 2)


def scaled(values, scale):
    """A point or box of points() as it is at a display scale (1.5 at 144 DPI)."""
    return tuple(round(v * scale) for v in values)


@dataclasses.dataclass(frozen=True)
class Points:
    """Points (x, y) and boxes (x, y, width, height) of the client area at 96 DPI."""
    client_size: tuple  # (width, height)
    hours_text: tuple  # inside each picker's text, where a click puts the cursor
    minutes_text: tuple
    seconds_text: tuple
    seconds_arrow: tuple  # the seconds picker's drop-down arrow
    hours_box: tuple  # each picker's whole box
    minutes_box: tuple
    seconds_box: tuple
    button: tuple  # the button's middle
    button_caption_box: tuple  # where the caption is drawn: the button's middle half
    layout_colours: dict  # {point: (r, g, b)} that the window shows as it opens
    background: tuple  # a point of the window's own background, where no control lies

    def pickers(self):
        """(name, text point, box) of each picker, hours first."""
        return (("hours", self.hours_text, self.hours_box),
                ("minutes", self.minutes_text, self.minutes_box),
                ("seconds", self.seconds_text, self.seconds_box))


@functools.lru_cache(maxsize=None)
def points():
    """The Points of the layout file."""
    lay = layout()
    pickers = lay["pickers"]
    button = lay["Command1"]["rect"]
    bx, by, bw, bh = button
    shadow, banner = lay["shapes"]["Shape1"], lay["shapes"]["Shape2"]
    sx, sy, sw, sh = shadow["rect"]
    nx, ny, nw, nh = banner["rect"]
    px, py, _, _ = lay["Picture1"]
    width, height = lay["client"]

    # The window's own background: a corner point that no control covers.
    controls = ([shadow["rect"], banner["rect"], button, lay["Picture1"]] +
                [p["rect"] for p in pickers.values()] +
                [label["rect"] for label in lay["labels"].values()])
    background = (width - 3, height - 3)
    assert not any(_inside(r, *background) for r in controls), background

    # The picture strip at a point of its own picture, in the picture's colour there.
    _, _, strip, _ = xpmtool.read_xpm(STRIP_PICTURE)
    strip_point = (max(px, 0) + 3, py + 4)
    strip_colour = strip[strip_point[1] - py][strip_point[0] - px][:3]

    colours = {
        background: tuple(lay["background"]),
        # The banner near its lower left corner, left of every label.
        (nx + 4, ny + nh - 4): tuple(banner["fill"]),
        # The shadow where it shows beside the banner, and below it.
        ((nx + nw + sx + sw) // 2, (sy + ny + nh) // 2): tuple(shadow["fill"]),
        ((sx + nx + nw) // 2, (ny + nh + sy + sh) // 2): tuple(shadow["fill"]),
        # The button's face, in its lower left quarter, away from the caption and the
        # focus frame.
        (bx + bw // 8, by + bh * 3 // 4): tuple(lay["Command1"]["background"]),
        strip_point: strip_colour,
    }
    # To the pixel: the banner's top left corner and the shadow's bottom right one are
    # their borders, and the pixels just past them are the window's background.
    for shape, corner, outside in ((banner, (nx, ny), (nx - 1, ny)),
                                   (shadow, (sx + sw - 1, sy + sh - 1), (sx + sw, sy + sh - 1))):
        assert not any(_inside(r, *outside) for r in controls), outside
        colours[corner] = tuple(shape["border"])
        colours[outside] = tuple(lay["background"])
    for point in colours:
        assert _inside((0, 0, width, height), *point), point
    return Points(
        client_size=(width, height),
        hours_text=_text_point(pickers["Combo1"]["rect"]),
        minutes_text=_text_point(pickers["Combo2"]["rect"]),
        seconds_text=_text_point(pickers["Combo3"]["rect"]),
        seconds_arrow=_arrow_point(pickers["Combo3"]["rect"]),
        hours_box=tuple(pickers["Combo1"]["rect"]),
        minutes_box=tuple(pickers["Combo2"]["rect"]),
        seconds_box=tuple(pickers["Combo3"]["rect"]),
        button=(bx + bw // 2, by + bh // 2),
        button_caption_box=(bx + bw // 4, by + bh // 4, bw // 2, bh // 2),
        layout_colours=colours,
        background=background,
    )
