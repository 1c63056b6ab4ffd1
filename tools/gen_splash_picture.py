#!/usr/bin/env python3
"""Draws resources/menus/bitmaps/splash.png, the program's splash picture (560 x 240): a dark blue
to teal gradient with a small class diagram of boxes and links on its left; the splash dialog writes
its two lines of text right-aligned at x = 500 from y = 180, where the picture stays dark."""

import os
import struct
import zlib

W, H = 560, 240


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    pixels = [[(0, 0, 0)] * W for _ in range(H)]
    for y in range(H):
        for x in range(W):
            t = x / (W - 1)
            pixels[y][x] = (int(16 + 8 * t), int(32 + 70 * t * (1 - y / (2 * H))), int(72 + 40 * t))

    def box(left, top, right, bottom, fill, edge):
        for y in range(top, bottom):
            for x in range(left, right):
                border = x in (left, right - 1) or y in (top, bottom - 1)
                pixels[y][x] = edge if border else fill

    def line(x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(steps + 1):
            pixels[y0 + (y1 - y0) * i // steps][x0 + (x1 - x0) * i // steps] = colour

    link = (150, 200, 220)
    boxes = [(30, 30, 130, 58), (170, 90, 270, 118), (30, 150, 130, 178), (170, 190, 270, 218)]
    line(80, 58, 220, 90, link)
    line(80, 150, 220, 118, link)
    line(220, 118, 220, 190, link)
    for b in boxes:
        box(*b, (235, 245, 250), (40, 90, 130))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "menus", "bitmaps",
                       "splash.png")
    rows = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
