"""How well the window's texts stand out, measured on its pixels: WCAG's contrast between
two colours (relative luminance), the box of every text the window shows, and the
contrast of each box's text against what lies under it. The theme tests hold the window's
own look to 4.5:1, the high-contrast tests the desktop's high-contrast look to 7:1, both
through assert_texts_stand_out."""

import collections

from .layout import layout, scaled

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


def text_boxes(scale=1, strip=False):
    """name: (x, y, width, height) in the client area at the display scale, of every text
    the window shows, and with strip the picture strip's words too. A box is the
    control's place one pixel in from each side, so that nothing around it (a neighbour's
    frame) counts as its background."""
    lay = layout()
    boxes = {}
    for name, label in lay["labels"].items():
        x, y, w, h = label["rect"]
        boxes[name] = (x + 1, y + 1, w - 2, h - 2)
    left, top, right, bottom = PICKER_TEXT_INSET
    for name, picker in lay["pickers"].items():
        x, y, w, h = picker["rect"]
        boxes[name] = (x + left, y + top, w - left - right, h - top - bottom)
    x, y, w, h = lay["Command1"]["rect"]
    boxes["Command1"] = (x + 4, y + 4, w - 8, h - 8)
    if strip:
        # The part inside the window: the strip sticks out past its left edge.
        x, y, w, h = lay["Picture1"]
        boxes["Picture1"] = (1, y + 1, x + w - 2, h - 2)
    return {name: scaled(box, scale) for name, box in boxes.items()}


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


def assert_texts_stand_out(test, session, state, results, minimum, scale=1, strip=False,
                           pickers_drawn=True):
    """Checks, on one grab of the screen, that every text of session's window (text_boxes at
    scale, with strip the strip's words too) stands out by at least minimum, and with
    pickers_drawn that every picker shows its digits; each text's ratio goes into
    results[(state, name)], a subtest each."""
    x, y, _, _ = session.desktop.geometry(session.window)
    screen = session.desktop.grab()
    for name, box in text_boxes(scale, strip).items():
        ratio, width = measure(screen, (x, y), box)
        results[(state, name)] = ratio
        with test.subTest(state=state, text=name):
            test.assertGreaterEqual(ratio, minimum)
            if pickers_drawn and name in layout()["pickers"]:
                # Two digits side by side, not an empty bar.
                test.assertGreaterEqual(width, 9)


def own_colours():
    """The window's own colours as the layout gives them: its background and the button's."""
    lay = layout()
    return {tuple(lay["background"]), tuple(lay["Command1"]["background"])}


def pixels_in(picture, colours):
    """How many pixels of picture (rows of (r, g, b)) have one of colours."""
    return sum(1 for row in picture for p in row if p in colours)
