#!/usr/bin/env python3
"""Draws the program's two icons and writes them as .ico files.

resources/tockwise.ico        (icon 500): a blue clock face at ten past ten.
resources/tockwise_alarm.ico  (icon 502): a red alarm clock with two bells.

Each file holds 16, 32 and 48 pixel images in 32-bit colour with alpha and an
AND mask, which every Windows version from XP on reads. Pure Python, no
imaging library: shapes are sampled 4x4 per pixel for smooth edges.

The generated files are committed, so the build never runs this script.
Usage: python3 scripts/make_icons.py [output directory]
"""

import math
import os
import struct
import sys

SIZES = (16, 32, 48)
SUPER = 4  # samples per pixel along each axis


def blend(dst, src):
    """Source-over blend of two straight-alpha RGBA tuples (floats 0..1)."""
    sr, sg, sb, sa = src
    dr, dg, db, da = dst
    oa = sa + da * (1.0 - sa)
    if oa <= 0.0:
        return (0.0, 0.0, 0.0, 0.0)
    return (
        (sr * sa + dr * da * (1.0 - sa)) / oa,
        (sg * sa + dg * da * (1.0 - sa)) / oa,
        (sb * sa + db * da * (1.0 - sa)) / oa,
        oa,
    )


def seg_dist(px, py, ax, ay, bx, by):
    """Distance from point p to the segment a-b."""
    vx, vy = bx - ax, by - ay
    wx, wy = px - ax, py - ay
    length2 = vx * vx + vy * vy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, (wx * vx + wy * vy) / length2))
    dx, dy = px - (ax + t * vx), py - (ay + t * vy)
    return math.hypot(dx, dy)


def rgb(hexcode, alpha=1.0):
    return (
        int(hexcode[0:2], 16) / 255.0,
        int(hexcode[2:4], 16) / 255.0,
        int(hexcode[4:6], 16) / 255.0,
        alpha,
    )


def clock_shapes(alarm, size):
    """The drawing as a list of (inside(x, y) -> bool, colour) in unit
    coordinates (0..1 across the icon), painted in order. At 16 pixels only
    the quarter ticks are drawn and the hands are bolder, so it stays legible."""
    small = size <= 16
    if alarm:
        rim, rim_dark, face, hand, accent = (
            rgb("d8342c"), rgb("8e1a14"), rgb("fff8ee"), rgb("2a2a2a"), rgb("d8342c"))
        cx, cy, r = 0.5, 0.56, 0.40
    else:
        rim, rim_dark, face, hand, accent = (
            rgb("2f6fd0"), rgb("17407e"), rgb("ffffff"), rgb("1e2a3a"), rgb("d8342c"))
        cx, cy, r = 0.5, 0.5, 0.46

    shapes = []

    if alarm:
        # Legs, then the two bells above the case and the hammer between them.
        shapes.append((lambda x, y: seg_dist(x, y, 0.30, 0.86, 0.20, 0.97) < 0.045, rim_dark))
        shapes.append((lambda x, y: seg_dist(x, y, 0.70, 0.86, 0.80, 0.97) < 0.045, rim_dark))
        for bx in (0.20, 0.80):
            shapes.append((lambda x, y, bx=bx: math.hypot(x - bx, y - 0.20) < 0.17, rim_dark))
            shapes.append((lambda x, y, bx=bx: math.hypot(x - bx, y - 0.20) < 0.13, rgb("f0b030")))
        shapes.append((lambda x, y: seg_dist(x, y, 0.5, 0.06, 0.5, 0.17) < 0.04, rim_dark))

    # Case: dark outline, coloured rim, face.
    shapes.append((lambda x, y: math.hypot(x - cx, y - cy) < r, rim_dark))
    shapes.append((lambda x, y: math.hypot(x - cx, y - cy) < r - 0.035, rim))
    shapes.append((lambda x, y: math.hypot(x - cx, y - cy) < r - 0.10, face))

    # Hour ticks: twelve short strokes, longer at the quarters.
    for i in range(12):
        if small and i % 3 != 0:
            continue
        a = i * math.pi / 6.0
        outer = r - 0.13
        inner = outer - (0.09 if i % 3 == 0 else 0.05)
        ax, ay = cx + outer * math.sin(a), cy - outer * math.cos(a)
        bx, by = cx + inner * math.sin(a), cy - inner * math.cos(a)
        width = 0.030 if i % 3 == 0 else 0.018
        shapes.append(
            (lambda x, y, ax=ax, ay=ay, bx=bx, by=by, w=width: seg_dist(x, y, ax, ay, bx, by) < w,
             hand))

    # Hands at ten past ten, a red second hand and the centre pin.
    def hand_shape(angle_deg, length, width):
        a = math.radians(angle_deg)
        ex, ey = cx + length * math.sin(a), cy - length * math.cos(a)
        return lambda x, y: seg_dist(x, y, cx, cy, ex, ey) < width

    bold = 1.4 if small else 1.0
    shapes.append((hand_shape(305, (r - 0.10) * 0.55, 0.045 * bold), hand))
    shapes.append((hand_shape(60, (r - 0.10) * 0.82, 0.035 * bold), hand))
    shapes.append((hand_shape(180, (r - 0.10) * 0.80, 0.014), accent))
    shapes.append((lambda x, y: math.hypot(x - cx, y - cy) < 0.045, accent))
    return shapes


def render(size, alarm):
    """Rows of straight-alpha RGBA floats, top row first."""
    shapes = clock_shapes(alarm, size)
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUPER):
                for sx in range(SUPER):
                    x = (px + (sx + 0.5) / SUPER) / size
                    y = (py + (sy + 0.5) / SUPER) / size
                    colour = (0.0, 0.0, 0.0, 0.0)
                    for inside, c in shapes:
                        if inside(x, y):
                            colour = blend(colour, c)
                    # Premultiply for averaging.
                    acc[0] += colour[0] * colour[3]
                    acc[1] += colour[1] * colour[3]
                    acc[2] += colour[2] * colour[3]
                    acc[3] += colour[3]
            n = SUPER * SUPER
            a = acc[3] / n
            if a > 0:
                row.append((acc[0] / n / a, acc[1] / n / a, acc[2] / n / a, a))
            else:
                row.append((0.0, 0.0, 0.0, 0.0))
        rows.append(row)
    return rows


def icon_image(size, alarm):
    """One ICO image entry: BITMAPINFOHEADER, bottom-up BGRA pixels, AND mask."""
    rows = render(size, alarm)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((round(b * 255), round(g * 255), round(r * 255), round(a * 255)))
    # AND mask: 1 bit per pixel, rows padded to 32 bits; set where transparent.
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a < 0.5:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + bytes(pixels) + bytes(mask)


def write_ico(path, alarm):
    images = [(s, icon_image(s, alarm)) for s in SIZES]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    write_ico(os.path.join(outdir, "tockwise.ico"), alarm=False)
    write_ico(os.path.join(outdir, "tockwise_alarm.ico"), alarm=True)


if __name__ == "__main__":
    main()
