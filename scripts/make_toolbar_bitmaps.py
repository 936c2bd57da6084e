#!/usr/bin/env python3
"""Draws the toolbar button images and writes them as .bmp files: a 16 x 16
set for 100% to 149%, and the same drawings at 32 x 32 for 150% and above.

resources/toolbar/NNN.bmp (16 x 16) and NNN_32.bmp (32 x 32), NNN = 100 +
command id - 1, one image per command:
  100 save and close     101 cancel and close   102 alarm on/off
  103 add new alarm      104 copy this alarm    105 delete this alarm
  106 test this alarm    107 previous alarm     108 next alarm
  109 goto alarm         110 search for alarm   111 help
  112 correct clock with time server    113 skip the next time

Each file is an 8-bit palette bitmap. The background is light grey
(192, 192, 192): the toolbar maps that colour to the button face when it loads
the bitmap, so the images sit on whatever face colour the user has. Pixels are
either a shape's colour or background (no blending), which keeps the mapped
edges clean. Pure Python, no imaging library.

The generated files are committed, so the build never runs this script.
Usage: python3 scripts/make_toolbar_bitmaps.py [output directory]
"""

import math
import os
import struct
import sys

SIZE = 16
SUPER = 4
BACKGROUND = (192, 192, 192)

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
DARK = (64, 64, 64)
GREY = (128, 128, 128)
BLUE = (32, 96, 200)
NAVY = (16, 48, 120)
RED = (200, 32, 32)
DARKRED = (128, 16, 16)
GREEN = (24, 150, 40)
DARKGREEN = (8, 90, 20)
YELLOW = (250, 200, 40)
GOLD = (170, 120, 0)
PAPER = (250, 250, 240)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w / 2


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def seg(ax, ay, bx, by, w):
    def inside(x, y):
        vx, vy = bx - ax, by - ay
        wx, wy = x - ax, y - ay
        l2 = vx * vx + vy * vy
        t = 0.0 if l2 == 0 else max(0.0, min(1.0, (wx * vx + wy * vy) / l2))
        return math.hypot(x - (ax + t * vx), y - (ay + t * vy)) <= w / 2
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def outlined(shape_outer, shape_inner, edge, fill):
    return [(shape_outer, edge), (shape_inner, fill)]


def page(x0, y0, x1, y1):
    """A sheet of paper with a dark edge and three text lines."""
    shapes = outlined(rect(x0, y0, x1, y1), rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1), DARK, PAPER)
    for i in range(3):
        ly = y0 + 3 + 2.5 * i
        if ly < y1 - 2:
            shapes.append((rect(x0 + 2.5, ly, x1 - 2.5, ly + 0.9), GREY))
    return shapes


def clock(cx, cy, r):
    shapes = outlined(circle(cx, cy, r), circle(cx, cy, r - 1.2), NAVY, PAPER)
    shapes.append((seg(cx, cy, cx, cy - r + 2.2, 1.2), BLACK))
    shapes.append((seg(cx, cy, cx + r - 2.6, cy, 1.2), BLACK))
    return shapes


def plus(cx, cy, half, w, colour):
    return [
        (rect(cx - half, cy - w / 2, cx + half, cy + w / 2), colour),
        (rect(cx - w / 2, cy - half, cx + w / 2, cy + half), colour),
    ]


def cross(cx, cy, half, w, colour):
    return [
        (seg(cx - half, cy - half, cx + half, cy + half, w), colour),
        (seg(cx - half, cy + half, cx + half, cy - half, w), colour),
    ]


def arrow(direction, colour, edge):
    """A fat arrow pointing left (-1) or right (1)."""
    pts = [(2, 6), (8, 6), (8, 2.5), (14, 8), (8, 13.5), (8, 10), (2, 10)]
    if direction < 0:
        pts = [(16 - x, y) for x, y in pts]
    return [(polygon(pts), edge), (shrunk(pts, 1.0), colour)]


def shrunk(points, d):
    """The polygon drawn d pixels inside its edge (approximation by sampling)."""
    outer = polygon(points)

    def inside(x, y):
        if not outer(x, y):
            return False
        for a in range(8):
            t = a * math.pi / 4
            if not outer(x + d * math.cos(t), y + d * math.sin(t)):
                return False
        return True
    return inside


# Question mark for the help button, as a pixel pattern in a 16 x 16 grid.
QUESTION = [
    "................",
    "................",
    "................",
    "......####......",
    ".....##..##.....",
    ".........##.....",
    "........##......",
    ".......##.......",
    ".......##.......",
    "................",
    ".......##.......",
    ".......##.......",
    "................",
    "................",
    "................",
    "................",
]


def pattern(rows):
    return lambda x, y: 0 <= int(y) < SIZE and 0 <= int(x) < SIZE and rows[int(y)][int(x)] == "#"


def image_shapes(command):
    if command == 1:  # save and close: a floppy disk
        s = outlined(rect(1.5, 1.5, 14.5, 14.5), rect(2.5, 2.5, 13.5, 13.5), NAVY, BLUE)
        s.append((rect(4.5, 2.5, 11.5, 6.5), PAPER))
        s.append((rect(9, 3, 10.5, 6), DARK))
        s.append((rect(4, 9, 12, 13.5), WHITE))
        s.append((rect(5, 10, 11, 10.8), GREY))
        s.append((rect(5, 12, 11, 12.8), GREY))
        return s
    if command == 2:  # cancel and close: a red cross
        return cross(8, 8, 5, 3.6, DARKRED) + cross(8, 8, 4.6, 2.2, RED)
    if command == 3:  # alarm on/off: a bell
        s = [
            (polygon([(3, 12), (4.5, 10), (4.5, 6.5), (8, 3), (11.5, 6.5), (11.5, 10), (13, 12)]),
             GOLD),
            (shrunk([(3, 12), (4.5, 10), (4.5, 6.5), (8, 3), (11.5, 6.5), (11.5, 10), (13, 12)],
                    1.0), YELLOW),
            (circle(8, 13.4, 1.6), GOLD),
            (circle(8, 2.6, 1.1), GOLD),
        ]
        return s
    if command == 4:  # add new alarm: a clock with a plus
        return clock(7, 8, 6.5) + plus(12, 12, 3.8, 3.4, WHITE) + plus(12, 12, 3.0, 1.6, GREEN)
    if command == 5:  # copy: two sheets
        return page(1.5, 1.5, 10, 11) + page(6, 5, 14.5, 14.5)
    if command == 6:  # delete: a waste bin
        s = outlined(polygon([(3.5, 5), (12.5, 5), (11.5, 14.5), (4.5, 14.5)]),
                     shrunk([(3.5, 5), (12.5, 5), (11.5, 14.5), (4.5, 14.5)], 1.0), DARK, GREY)
        s.append((rect(2, 3, 14, 4.5), DARK))
        s.append((rect(6, 1.5, 10, 3), DARK))
        for x in (6.3, 8, 9.7):
            s.append((rect(x - 0.45, 7, x + 0.45, 12.8), DARK))
        return s
    if command == 7:  # test: a play triangle
        return [(polygon([(3.5, 1.5), (14, 8), (3.5, 14.5)]), DARKGREEN),
                (polygon([(4.6, 3.4), (12, 8), (4.6, 12.6)]), GREEN)]
    if command == 8:  # previous
        return arrow(-1, BLUE, NAVY)
    if command == 9:  # next
        return arrow(1, BLUE, NAVY)
    if command == 10:  # goto: a list with an arrow pointing at one row
        s = outlined(rect(6, 1.5, 14.5, 14.5), rect(7, 2.5, 13.5, 13.5), DARK, PAPER)
        for ly in (4, 6.5, 11.5):
            s.append((rect(8, ly, 12.5, ly + 0.9), GREY))
        s.append((rect(7, 8.2, 13.5, 10.2), BLUE))
        tri = [(1, 6), (5.5, 9.2), (1, 12.4)]
        s.append((polygon(tri), RED))
        return s
    if command == 11:  # search: a magnifying glass
        s = [(seg(9.5, 9.5, 14, 14, 3.2), DARK)]
        s += outlined(circle(6.5, 6.5, 5.2), circle(6.5, 6.5, 3.6), DARK, (190, 220, 250))
        s.append((circle(5.3, 5.2, 1.0), WHITE))
        return s
    if command == 12:  # help: a blue disc with a question mark
        return [(circle(8, 8, 7.2), NAVY), (circle(8, 8, 6.2), BLUE), (pattern(QUESTION), WHITE)]
    if command == 13:  # correct the clock: a clock and a green loop of arrows
        s = [(ring(8, 8, 6.4, 1.7), GREEN)]
        s.append((polygon([(12.6, 0.8), (15.6, 4.6), (11, 5.2)]), GREEN))
        s += clock(8, 8, 4.8)
        return s
    if command == 14:  # skip next: two triangles forward to a bar
        first = [(1, 3), (7, 8), (1, 13)]
        second = [(6.5, 3), (12.5, 8), (6.5, 13)]
        s = [(polygon(first), NAVY), (shrunk(first, 1.0), BLUE)]
        s += [(polygon(second), NAVY), (shrunk(second, 1.0), BLUE)]
        s.append((rect(12.5, 3, 15, 13), NAVY))
        return s
    raise ValueError(command)


def render(command, size=SIZE):
    """The image at size x size pixels; the shapes are drawn in a 16 x 16 space."""
    shapes = image_shapes(command)
    scale = SIZE / size
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            votes = {}
            for sy in range(SUPER):
                for sx in range(SUPER):
                    x = (px + (sx + 0.5) / SUPER) * scale
                    y = (py + (sy + 0.5) / SUPER) * scale
                    colour = BACKGROUND
                    for inside, c in shapes:
                        if inside(x, y):
                            colour = c
                    votes[colour] = votes.get(colour, 0) + 1
            # The colour covering most of the pixel wins; no blending.
            row.append(max(votes.items(), key=lambda kv: (kv[1], kv[0] != BACKGROUND))[0])
        rows.append(row)
    return rows


def write_bmp(path, rows):
    palette = [BACKGROUND]
    for row in rows:
        for c in row:
            if c not in palette:
                palette.append(c)
    assert len(palette) <= 256
    size = len(rows)
    stride = (size + 3) // 4 * 4
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray(palette.index(c) for c in row)
        line += bytes(stride - len(line))
        pixels += line
    colours = bytearray()
    for r, g, b in palette:
        colours += bytes((b, g, r, 0))
    offset = 14 + 40 + len(colours)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 8, 0, len(pixels), 2835, 2835,
                       len(palette), len(palette))
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + info + bytes(colours) + bytes(pixels))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "toolbar")
    os.makedirs(outdir, exist_ok=True)
    for command in range(1, 15):
        write_bmp(os.path.join(outdir, "%d.bmp" % (99 + command)), render(command))
        write_bmp(os.path.join(outdir, "%d_32.bmp" % (99 + command)), render(command, 32))


if __name__ == "__main__":
    main()
