#!/usr/bin/env python3
"""Draws the sample game's pictures (white or grey shapes that the game tints) as PNG files.

    python3 samples/game/art/make_art.py samples/content/Resources/game/art

Plain Python (zlib) so it runs anywhere; the output is committed, this is only how it was made.
"""
import math
import os
import struct
import sys
import zlib


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, a = pixel(x + 0.5, y + 0.5)
            rows += bytes(max(0, min(255, int(round(v * 255)))) for v in (r, g, b, a))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def coverage(distance):
    """Anti-aliased edge: 1 inside, 0 outside, a one-pixel ramp between."""
    return max(0.0, min(1.0, 0.5 - distance))


def rounded_box(x, y, w, h, r):
    """Signed distance to a rounded rectangle of size w x h with corner radius r (origin top-left)."""
    qx = abs(x - w / 2) - (w / 2 - r)
    qy = abs(y - h / 2) - (h / 2 - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def piece(x, y, size=96):
    c = size / 2
    d = math.hypot(x - c, y - c) - (c - 3)
    a = coverage(d)
    if a == 0:
        return (0, 0, 0, 0)
    # Light from the upper left: a soft body, a darker rim and a small highlight.
    nx, ny = (x - c) / c, (y - c) / c
    body = 0.78 + 0.22 * max(0.0, 1 - math.hypot(nx + 0.35, ny + 0.35))
    rim = max(0.0, math.hypot(nx, ny) - 0.78) * 1.6
    v = max(0.0, body - rim)
    h = max(0.0, 1 - math.hypot(nx + 0.38, ny + 0.42) / 0.28)
    v = v + (1 - v) * h * 0.9
    return (v, v, v, a)


def tube(x, y, w=128, h=420):
    # An open glass tube: straight walls, a round bottom, no top edge.
    r = w / 2 - 4
    if y < h - r - 4:
        d = abs(x - w / 2) - r
    else:
        d = math.hypot(x - w / 2, y - (h - r - 4)) - r
    outside = coverage(d)
    wall = coverage(abs(d + 2.5) - 2.5)
    if outside == 0 and wall == 0:
        return (0, 0, 0, 0)
    shine = 0.25 if abs(x - w * 0.27) < 5 and y > 24 and y < h - r else 0.0
    alpha = max(wall * 0.85, outside * (0.13 + shine))
    return (1, 1, 1, alpha)


def gradient(x, y, h=512):
    t = y / h
    top, bottom = (0.09, 0.13, 0.27), (0.20, 0.10, 0.33)
    return tuple(a + (b - a) * t for a, b in zip(top, bottom)) + (1,)


def box(w, h, r, fill_alpha=1.0):
    def pixel(x, y):
        a = coverage(rounded_box(x, y, w, h, r))
        # Lighter at the top: reads as a raised surface once tinted.
        v = 1.0 - 0.12 * (y / h)
        return (v, v, v, a * fill_alpha)
    return pixel


def tap_ring(x, y, size=128):
    """The tutorial's tap mark: a ring with a dot, white (the game tints it)."""
    c = size / 2
    d = math.hypot(x - c, y - c)
    ring = coverage(abs(d - (c - 10)) - 6)
    dot = coverage(d - 16)
    return (1, 1, 1, max(ring * 0.9, dot))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "piece.png"), 96, 96, piece)
    png(os.path.join(out, "tube.png"), 128, 420, tube)
    png(os.path.join(out, "bg.png"), 4, 512, gradient)
    png(os.path.join(out, "button.png"), 260, 96, box(260, 96, 40))
    png(os.path.join(out, "panel.png"), 600, 460, box(600, 460, 48))
    png(os.path.join(out, "tap.png"), 128, 128, tap_ring)


if __name__ == "__main__":
    main()
