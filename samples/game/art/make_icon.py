#!/usr/bin/env python3
"""Draws the sample game's window icon: three tubes of coloured pieces on a dark tile.

    python3 samples/game/art/make_icon.py samples/package/icon.png

The output is committed; this is only how it was made.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import coverage, png, rounded_box  # noqa: E402

SIZE = 64
TILE = (0.12, 0.14, 0.24)
GLASS = (0.85, 0.88, 0.95)
COLOURS = [(0.93, 0.33, 0.33), (0.30, 0.55, 0.95), (0.98, 0.78, 0.25)]
# Each tube's pieces, bottom first, as indices into COLOURS.
TUBES = [[0, 1, 0], [1, 0, 1], [2, 2]]


def pixel(x, y):
    tile = coverage(rounded_box(x, y, SIZE, SIZE, 12))
    r, g, b = TILE
    for t, pieces in enumerate(TUBES):
        left = 9 + t * 17
        inside = coverage(rounded_box(x - left, y - 12, 12, 44, 5))
        rim = coverage(rounded_box(x - left + 1.5, y - 10.5, 15, 47, 6.5)) - inside
        for i, colour in enumerate(pieces):
            top = 44 - (i + 1) * 10
            c = coverage(rounded_box(x - left - 1, y - top, 10, 9, 3))
            r, g, b = (r * (1 - c) + COLOURS[colour][0] * c, g * (1 - c) + COLOURS[colour][1] * c, b * (1 - c) + COLOURS[colour][2] * c)
        rim = max(0.0, min(1.0, rim))
        r, g, b = (r * (1 - rim) + GLASS[0] * rim, g * (1 - rim) + GLASS[1] * rim, b * (1 - rim) + GLASS[2] * rim)
    return r, g, b, tile


def main():
    png(sys.argv[1] if len(sys.argv) > 1 else "icon.png", SIZE, SIZE, pixel)


if __name__ == "__main__":
    main()
