#!/usr/bin/python3
"""Draws the program's pictures and writes them as XPM, the form they are kept in.

    /usr/bin/python3 resources/draw_pictures.py build/tests/layout.json [resources/pictures]

The icon is a yellow warning triangle with a black exclamation mark and a grey shadow
toward the lower right, at 32 x 32 and 16 x 16. The picture strip beside the pickers
says its words in black, reading from bottom to top, on the window's background and at
its size in the window, all three read from the layout.json the build writes from layout.h
and texts.h, so that the words drawn are those a screen reader is given. Both pictures use the 16
colours of the classic VGA palette, the icon with a transparent outside. The outputs are
committed; a test runs this again and checks it still draws them.
"""

import json
import os
import sys

# The 16 VGA colours, with the XPM character each is written with.
PALETTE = {
    "0": "#000000", "1": "#800000", "2": "#008000", "3": "#808000",
    "4": "#000080", "5": "#800080", "6": "#008080", "7": "#C0C0C0",
    "8": "#808080", "9": "#FF0000", "a": "#00FF00", "b": "#FFFF00",
    "c": "#0000FF", "d": "#FF00FF", "e": "#00FFFF", "f": "#FFFFFF",
}
TRANSPARENT = " "
BLACK, GREY, YELLOW = "0", "8", "b"


def triangle_contains(x, y, apex_x, top, bottom, half_base):
    """Whether point (x, y) lies in the upright isosceles triangle with that apex and base."""
    if y < top or y > bottom:
        return False
    return abs(x - apex_x) <= half_base * (y - top) / (bottom - top)


# At 16 pixels a scaled drawing loses the mark, so the small icon is drawn by hand.
ICON16 = [
    "       0        ",
    "      000       ",
    "      0b08      ",
    "     0bbb08     ",
    "     0b0b08     ",
    "    0bb0bb08    ",
    "    0bb0bb08    ",
    "   0bbb0bbb08   ",
    "   0bbb0bbb08   ",
    "  0bbbbbbbbb08  ",
    "  0bbbb0bbbb08  ",
    " 0bbbbbbbbbbb08 ",
    " 00000000000008 ",
    "  8888888888888 ",
    "                ",
    "                ",
]


def draw_icon(size):
    if size == 16:
        return list(ICON16)
    # Every measure is in 32-pixel units and scaled, so the two sizes are one drawing.
    k = size / 32.0
    apex_x, top, bottom, half_base = 15.0 * k, 1.0 * k, 28.0 * k, 14.5 * k
    shadow = 2.0 * k
    outline = 1.6 * k
    grid = [[TRANSPARENT] * size for _ in range(size)]
    for row in range(size):
        for col in range(size):
            x, y = col + 0.5, row + 0.5
            if triangle_contains(x - shadow, y - shadow, apex_x, top, bottom, half_base):
                grid[row][col] = GREY
            if triangle_contains(x, y, apex_x, top, bottom, half_base):
                inner = triangle_contains(x, y, apex_x, top + 2.2 * outline, bottom - outline,
                                          half_base - 1.9 * outline)
                grid[row][col] = YELLOW if inner else BLACK
    # The exclamation mark: a bar narrowing toward its foot, then a dot.
    for row in range(size):
        for col in range(size):
            x, y = (col + 0.5) / k, (row + 0.5) / k
            bar = 10.5 <= y <= 19.5 and abs(x - 15.0) <= (2.0 if y < 15.5 else 1.4)
            dot = 21.5 <= y <= 24.4 and abs(x - 15.0) <= 1.6
            if bar or dot:
                grid[row][col] = BLACK
    return ["".join(r) for r in grid]


# A small proportional font, seven rows high; lower-case letters use the lower five. Each
# glyph is a column of this block under its character ("_" for the space), "#" inked.
FONT = """
F     N     C    r    e    w     a    o    s    t   ! _
##### #...# .### .... .... ..... .... .... .... .#. # ...
#.... ##..# #... .... .... ..... .... .... .... .#. # ...
#.... #.#.# #... #.## .##. #...# .##. .##. .### ### # ...
####. #.#.# #... ##.. #..# #...# ...# #..# #... .#. # ...
#.... #..## #... #... #### #.#.# .### #..# .##. .#. # ...
#.... #...# #... #... #... #.#.# #..# #..# ...# .#. . ...
#.... #...# .### #... .### .#.#. .### .##. ###. ..# # ...
"""
_NAMES, *_ROWS = [line.split() for line in FONT.strip().splitlines()]
GLYPHS = {(" " if name == "_" else name): [row[i] for row in _ROWS]
          for i, name in enumerate(_NAMES)}


def palette_key(rgb):
    """The XPM character of the palette colour rgb, which must be one of the 16."""
    wanted = "#%02X%02X%02X" % tuple(rgb)
    for key, colour in PALETTE.items():
        if colour == wanted:
            return key
    raise ValueError("%s is not one of the 16 VGA colours" % wanted)


def draw_strip(text, width, height, background):
    # Laid out left to right on a canvas as long as the strip is tall, then turned a
    # quarter turn counter-clockwise so that it reads from bottom to top.
    columns = []
    for n, ch in enumerate(text):
        if ch not in GLYPHS:
            raise ValueError("the strip's font has no %r: draw it in FONT" % ch)
        glyph = GLYPHS[ch]
        if n:
            columns.append("." * 7)
        for c in range(len(glyph[0])):
            columns.append("".join(glyph[r][c] for r in range(7)))
    left = (height - len(columns)) // 2
    top = (width - 7) // 2
    flat = [[background] * height for _ in range(width)]
    for c, column in enumerate(columns):
        for r, cell in enumerate(column):
            if cell == "#":
                flat[top + r][left + c] = BLACK
    turned = [[flat[col][height - 1 - row] for col in range(width)] for row in range(height)]
    return ["".join(r) for r in turned]


def to_xpm(name, rows):
    used = sorted({c for r in rows for c in r})
    lines = ["/* XPM */", "static const char* %s[] = {" % name,
             '"%d %d %d 1",' % (len(rows[0]), len(rows), len(used))]
    for c in used:
        lines.append('"%s c %s",' % (c, "None" if c == TRANSPARENT else PALETTE[c]))
    lines += ['"%s",' % r for r in rows[:-1]] + ['"%s"' % rows[-1], "};", ""]
    return "\n".join(lines)


def main(layout_json, out_dir):
    with open(layout_json) as f:
        layout = json.load(f)
    _, _, width, height = layout["Picture1"]
    os.makedirs(out_dir, exist_ok=True)
    pictures = {
        "icon32": draw_icon(32),
        "icon16": draw_icon(16),
        "strip": draw_strip(layout["pictureText"], width, height,
                            palette_key(layout["background"])),
    }
    for name, rows in pictures.items():
        with open(os.path.join(out_dir, name + ".xpm"), "w") as f:
            f.write(to_xpm("lumora_" + name, rows))


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.split("\n\n")[1])
    main(sys.argv[1], sys.argv[2] if len(sys.argv) == 3 else
         os.path.join(os.path.dirname(os.path.abspath(__file__)), "pictures"))
