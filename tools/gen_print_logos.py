#!/usr/bin/env python3
"""Draws the program's logo pictures for printing and export: resources/menus/bitmaps/printheader.png
("IDB_PRINT_HEADER", drawn at 1/7 of the page's scale in the printed page header, so 1050 x 294 pixels
make 150 x 42 page units) and resources/menus/bitmaps/generatedwith.png ("IDB_GENERATED_WITH", put
under an exported diagram at its own size). Both show the same mark: three ontology nodes joined by
edges on a light band. Run it again after changing the drawing."""

import math
import os
import struct
import zlib

NODE_COLOURS = [(40, 90, 170), (200, 120, 30), (60, 150, 70)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def draw(width, height):
    pixels = [[(255, 255, 255)] * width for _ in range(height)]
    band = max(1, height // 12)
    # A light band with a darker rim.
    for y in range(height):
        for x in range(width):
            if y < band or y >= height - band:
                pixels[y][x] = (150, 170, 200)
            else:
                shade = 235 - (20 * y) // height
                pixels[y][x] = (shade, shade + 5, 250)
    r = height // 5
    nodes = [(width // 6, height // 2), (width // 2, height // 3), (5 * width // 6, 2 * height // 3)]
    thick = max(1, height // 40)
    # Edges first, nodes over them.
    for (ax, ay), (bx, by) in zip(nodes, nodes[1:]):
        steps = max(abs(bx - ax), abs(by - ay))
        for i in range(steps + 1):
            x = ax + (bx - ax) * i // steps
            y = ay + (by - ay) * i // steps
            for dy in range(-thick, thick + 1):
                for dx in range(-thick, thick + 1):
                    if 0 <= y + dy < height and 0 <= x + dx < width:
                        pixels[y + dy][x + dx] = (60, 60, 60)
    for (cx, cy), colour in zip(nodes, NODE_COLOURS):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = math.hypot(x - cx, y - cy)
                if 0 <= y < height and 0 <= x < width and d <= r:
                    pixels[y][x] = (30, 30, 30) if d > r - thick * 2 else colour
    return pixels


def write(path, pixels):
    height = len(pixels)
    width = len(pixels[0])
    rows = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "resources", "menus", "bitmaps")
    write(os.path.join(out, "printheader.png"), draw(1050, 294))
    write(os.path.join(out, "generatedwith.png"), draw(150, 42))


if __name__ == "__main__":
    main()
