#!/usr/bin/python3
"""Turns the program's XPM pictures into the forms each platform installs:
PNG for the Linux desktop, icon images (16 colours with a mask) and a 4-bit BMP for Windows.

    xpmtool.py png  IN.xpm OUT.png [SCALE]
    xpmtool.py bmp  IN.xpm OUT.bmp
    xpmtool.py winicons OUTDIR GROUP ID:IN.xpm [ID:IN.xpm ...]
        one icon_ID.bin image per picture and group_GROUP.bin naming them, for a
        resource script that numbers its icons itself
"""

import re
import struct
import sys
import zlib


def read_xpm(path):
    """Gives (width, height, rows of (r, g, b, a) tuples, palette in first-use order)."""
    with open(path) as f:
        strings = re.findall(r'"((?:[^"\\]|\\.)*)"', f.read())
    width, height, ncolors, cpp = (int(v) for v in strings[0].split()[:4])
    colors = {}
    order = []
    for line in strings[1:1 + ncolors]:
        key, rest = line[:cpp], line[cpp:].split()
        value = rest[rest.index("c") + 1]
        if value.lower() == "none":
            rgba = (0, 0, 0, 0)
        else:
            rgba = (int(value[1:3], 16), int(value[3:5], 16), int(value[5:7], 16), 255)
        colors[key] = rgba
        order.append(rgba)
    rows = []
    for line in strings[1 + ncolors:1 + ncolors + height]:
        rows.append([colors[line[i:i + cpp]] for i in range(0, width * cpp, cpp)])
    return width, height, rows, order


def png_bytes(width, height, rows, scale=1):
    """rows of (r, g, b, a) or of (r, g, b) pixels, each pixel made scale x scale."""
    raw = b""
    for row in rows:
        line = b"".join(bytes(px) for px in row for _ in range(scale))
        raw += (b"\0" + line) * scale
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    colour_type = 6 if len(rows[0][0]) == 4 else 2  # RGBA or RGB
    header = struct.pack(">IIBBBBB", width * scale, height * scale, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib_4bit(width, height, rows, with_mask):
    """A bottom-up 16-colour device-independent bitmap, optionally with its AND mask."""
    opaque = sorted({px[:3] for row in rows for px in row if px[3]})
    palette = opaque + [(0, 0, 0)] * (16 - len(opaque))
    index = {c: i for i, c in enumerate(opaque)}
    stride = ((width * 4 + 31) // 32) * 4
    mask_stride = ((width + 31) // 32) * 4
    pixels = b""
    mask = b""
    for row in reversed(rows):
        nibbles = [index[px[:3]] if px[3] else 0 for px in row]
        nibbles += [0] * (len(nibbles) % 2)
        line = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, len(nibbles), 2))
        pixels += line.ljust(stride, b"\0")
        bits = 0
        mline = b""
        for i, px in enumerate(row):
            bits = (bits << 1) | (0 if px[3] else 1)
            if i % 8 == 7:
                mline += bytes([bits])
                bits = 0
        if width % 8:
            mline += bytes([bits << (8 - width % 8)])
        mask += mline.ljust(mask_stride, b"\0")
    dib_height = height * 2 if with_mask else height
    header = struct.pack("<IiiHHIIiiII", 40, width, dib_height, 1, 4, 0,
                         len(pixels) + (len(mask) if with_mask else 0), 0, 0, 16, 0)
    colors = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + colors + pixels + (mask if with_mask else b"")


def win_icons(out_dir, group, pictures):
    entries = b""
    for ident, path in pictures:
        width, height, rows, _ = read_xpm(path)
        dib = dib_4bit(width, height, rows, with_mask=True)
        with open("%s/icon_%d.bin" % (out_dir, ident), "wb") as f:
            f.write(dib)
        entries += struct.pack("<BBBBHHIH", width % 256, height % 256, 16, 0, 1, 4, len(dib),
                               ident)
    with open("%s/group_%d.bin" % (out_dir, group), "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(pictures)) + entries)


def bmp_bytes(width, height, rows):
    dib = dib_4bit(width, height, rows, with_mask=False)
    return struct.pack("<2sIHHI", b"BM", 14 + len(dib), 0, 0, 14 + 40 + 64) + dib


def main(argv):
    kind = argv[1]
    if kind == "png":
        w, h, rows, _ = read_xpm(argv[2])
        data = png_bytes(w, h, rows, int(argv[4]) if len(argv) > 4 else 1)
        out = argv[3]
    elif kind == "bmp":
        data = bmp_bytes(*read_xpm(argv[2])[:3])
        out = argv[3]
    elif kind == "winicons":
        pictures = [(int(a.split(":", 1)[0]), a.split(":", 1)[1]) for a in argv[4:]]
        win_icons(argv[2], int(argv[3]), pictures)
        return
    else:
        sys.exit(__doc__)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv)
