#!/usr/bin/env python3
"""Draws resources/menus/bitmaps/raster.png, the overview window's hatch: 100 x 100 pixels, black where
(x + y) mod 5 = 4, white elsewhere, so that one-pixel diagonal lines run five pixels apart. Run it again
after changing the rule; the build embeds the file as the bitmap "IDB_RASTER"."""

import os
import struct
import zlib

SIZE = 100


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    rows = b"".join(b"\0" + bytes(0 if (x + y) % 5 == 4 else 255 for x in range(SIZE)) for y in range(SIZE))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 0, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "resources", "menus", "bitmaps", "raster.png")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
