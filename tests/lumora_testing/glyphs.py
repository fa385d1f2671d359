"""What a picker's field shows, read glyph by glyph from a screen grab: each glyph is one
connected shape of dark ink, its smoothed edges included. A glyph cut off by the field's
edge touches that edge, and is narrower than the same glyph whole."""

from .layout import points, scaled

WHITE = (255, 255, 255)
# Three digits, typed: "100" is the time people type, and "000" the three widest glyphs,
# the dialog font's digits being all as wide as each other.
TYPED_TEXTS = ("100", "000")
INK = 3 * 200  # darker than this (red + green + blue) is ink


def shapes(rows):
    """The shapes of ink in rows (RGB pixels, row by row) from left to right, each as
    (left, right, top, bottom, pixels). Specks of under three pixels are no glyph."""
    h, w = len(rows), len(rows[0]) if rows else 0
    ink = [[sum(p) < INK for p in row] for row in rows]
    found = []
    for y0 in range(h):
        for x0 in range(w):
            if not ink[y0][x0]:
                continue
            ink[y0][x0] = False
            todo, points = [(x0, y0)], []
            while todo:
                x, y = todo.pop()
                points.append((x, y))
                for ny in range(max(0, y - 1), min(h, y + 2)):
                    for nx in range(max(0, x - 1), min(w, x + 2)):
                        if ink[ny][nx]:
                            ink[ny][nx] = False
                            todo.append((nx, ny))
            if len(points) >= 3:
                xs, ys = [p[0] for p in points], [p[1] for p in points]
                found.append((min(xs), max(xs), min(ys), max(ys), len(points)))
    return sorted(found)


def picker_glyphs(screen, box, scale):
    """The glyphs a picker shows, from left to right as (left, right, pixels), the left
    edge of its field at 0: box is the picker's (x, y, width, height) on the screen,
    scale the display's. Its frame, and the drop-down button's edges and arrow, are no
    glyphs: they run to the top or bottom of the inside, or are far shorter than a digit.
    (The field's right end does not show under Wine, where the button is as white as the
    field; a glyph cut there is narrower than the same glyph whole.)"""
    x, y, w, h = box
    frame = max(2, round(2 * scale))
    inside = screen.region((x + frame, y + frame, w - 2 * frame, h - 2 * frame))
    field = next(i for i, p in enumerate(inside[len(inside) - 1 - frame]) if p == WHITE)
    found = [g for g in shapes(inside) if g[2] > 0 and g[3] < len(inside) - 1]
    tallest = max((g[3] - g[2] for g in found), default=0)
    return [(left - field, right - field, pixels) for left, right, top, bottom, pixels in found
            if bottom - top >= tallest * 0.6]


def assert_reads_whole(test, glyphs, text, where):
    """Every character of text is a glyph of its own, the first inside the field's left
    edge, and glyphs of the same character are equally wide (one cut by the field's right
    edge would be narrower)."""
    test.assertEqual(len(glyphs), len(text), "%s: %r shows as %d glyphs: %r"
                     % (where, text, len(glyphs), glyphs))
    test.assertGreater(glyphs[0][0], 0, "%s: the first glyph of %r is cut" % (where, text))
    widths = {}
    for (left, right, _), char in zip(glyphs, text):
        widths.setdefault(char, set()).add(right - left + 1)
    for char, seen in widths.items():
        test.assertEqual(len(seen), 1, "%s: the %r in %r differ in width: %s"
                             % (where, char, text, sorted(seen)))


def assert_typed_texts_read_whole(test, session, scale):
    """Each of TYPED_TEXTS typed into every picker reads whole, as a subtest each."""
    for text in TYPED_TEXTS:
        with test.subTest(scale=scale, text=text):
            assert_typed_text_reads_whole(test, session, text, scale)


def assert_typed_text_reads_whole(test, session, text, scale):
    """Types text by X key events into each picker of the session's window, laid out at
    scale, moves the focus on, and reads every picker back from the screen."""
    for _, point, _ in points().pickers():
        session.type_into(scaled(point, scale), text)
    session.desktop.key("Tab")
    session.desktop.xdotool("mousemove", 0, 0)
    left, top, _, _ = session.desktop.geometry(session.window)
    screen = session.desktop.grab()
    for picker, _, box in points().pickers():
        x, y, w, h = scaled(box, scale)
        glyphs = picker_glyphs(screen, (left + x, top + y, w, h), scale)
        assert_reads_whole(test, glyphs, text, "%s at scale %s" % (picker, scale))
