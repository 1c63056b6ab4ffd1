#!/usr/bin/env python3
"""Draws the toolbar image strips under resources/menus/toolbars: one 16 x 16 image a button, in
the order of the toolbar's buttons (separators have none), as RGBA PNG files. Standard library only.

    tools/gen_toolbar_images.py [output folder]
"""

import os
import struct
import sys
import zlib

SIZE = 16
INK = (40, 40, 40)
PAPER = (255, 255, 255)
BLUE = (40, 90, 200)
GREEN = (30, 150, 60)
RED = (200, 40, 40)
ORANGE = (230, 140, 20)
YELLOW = (240, 200, 40)
GREY = (150, 150, 150)
PURPLE = (130, 60, 170)

# A 3 x 5 font for the letters the glyphs carry.
FONT = {
    "A": ["010", "101", "111", "101", "101"], "B": ["110", "101", "110", "101", "110"],
    "C": ["011", "100", "100", "100", "011"], "D": ["110", "101", "101", "101", "110"],
    "E": ["111", "100", "110", "100", "111"], "I": ["111", "010", "010", "010", "111"],
    "L": ["100", "100", "100", "100", "111"], "N": ["101", "111", "111", "111", "101"],
    "O": ["010", "101", "101", "101", "010"], "P": ["110", "101", "110", "100", "100"],
    "R": ["110", "101", "110", "101", "101"], "S": ["011", "100", "010", "001", "110"],
    "U": ["101", "101", "101", "101", "111"], "V": ["101", "101", "101", "101", "010"],
    "W": ["101", "101", "111", "111", "101"], "X": ["101", "101", "010", "101", "101"],
    "=": ["000", "111", "000", "111", "000"], "!": ["010", "010", "010", "000", "010"],
    "?": ["110", "001", "010", "000", "010"], "1": ["010", "110", "010", "010", "111"],
    "2": ["110", "001", "010", "100", "111"], "3": ["110", "001", "010", "001", "110"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "110", "001", "110"],
    "6": ["011", "100", "110", "101", "010"], "7": ["111", "001", "010", "010", "010"],
    "8": ["010", "101", "010", "101", "010"], ":": ["000", "010", "000", "010", "000"],
}


class Image:
    def __init__(self):
        self.pixels = [[None] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.pixels[y][x] = colour

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)

    def box(self, x0, y0, x1, y1, edge, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if x in (x0, x1) or y in (y0, y1):
                    self.dot(x, y, edge)
                elif fill is not None:
                    self.dot(x, y, fill)

    def ellipse(self, cx, cy, rx, ry, edge, fill=None):
        for y in range(SIZE):
            for x in range(SIZE):
                d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
                if d <= 1.0:
                    inner = ((x - cx) / max(rx - 1, 0.5)) ** 2 + ((y - cy) / max(ry - 1, 0.5)) ** 2
                    self.dot(x, y, edge if inner > 1.0 else (fill if fill is not None else self.pixels[y][x]))

    def text(self, x, y, letters, colour):
        for letter in letters:
            for row, bits in enumerate(FONT[letter]):
                for column, bit in enumerate(bits):
                    if bit == "1":
                        self.dot(x + column, y + row, colour)
            x += 4

    def arrow(self, x0, y, x1, colour):
        self.line(x0, y, x1, y, colour)
        d = 1 if x1 > x0 else -1
        self.line(x1, y, x1 - 2 * d, y - 2, colour)
        self.line(x1, y, x1 - 2 * d, y + 2, colour)


def page(img, x0=3, y0=1, x1=12, y1=14, fold=True):
    img.box(x0, y0, x1, y1, INK, PAPER)
    if fold:
        for i in range(3):
            img.line(x1 - 3 + i, y0, x1, y0 + 3 - i, PAPER)
        img.line(x1 - 3, y0, x1 - 3, y0 + 3, INK)
        img.line(x1 - 3, y0 + 3, x1, y0 + 3, INK)
        img.line(x1 - 3, y0, x1, y0 + 3, INK)


def magnifier(img):
    img.ellipse(6, 6, 4.5, 4.5, INK, (200, 230, 255))
    img.line(9, 9, 14, 14, INK)
    img.line(10, 9, 14, 13, INK)


def flag(img, colour=BLUE):
    img.line(3, 2, 3, 14, INK)
    img.box(4, 2, 10, 7, colour, colour)


def class_mark(img):
    img.ellipse(5, 5, 4.5, 4.5, ORANGE, YELLOW)


def property_mark(img):
    img.box(1, 1, 9, 8, BLUE, (190, 210, 250))


def resource_mark(img):
    img.ellipse(5, 5, 4.5, 4.5, GREEN, (200, 240, 200))


def lettered(mark, letters, colour=INK):
    def draw(img):
        mark(img)
        img.text(15 - 4 * len(letters) + 1, 10, letters, colour)
    return draw


def glyph_new(img):
    page(img)


def glyph_open(img):
    img.box(1, 4, 13, 13, INK, YELLOW)
    img.box(1, 3, 5, 4, INK, YELLOW)
    img.line(4, 7, 15, 7, INK)


def glyph_save(img):
    img.box(1, 1, 14, 14, INK, BLUE)
    img.box(4, 1, 11, 6, INK, PAPER)
    img.box(4, 9, 11, 14, INK, GREY)


def glyph_print(img):
    img.box(4, 1, 11, 6, INK, PAPER)
    img.box(1, 6, 14, 11, INK, GREY)
    img.box(4, 10, 11, 14, INK, PAPER)


def glyph_preview(img):
    page(img)
    img.ellipse(9, 9, 3.5, 3.5, INK, (200, 230, 255))
    img.line(11, 11, 14, 14, INK)


def glyph_undo(img):
    img.ellipse(8, 8, 5, 5, BLUE)
    for x in range(8, 14):
        for y in range(8, 14):
            img.pixels[y][x] = None
    img.line(1, 8, 5, 8, BLUE)
    img.line(3, 6, 3, 10, BLUE)


def glyph_redo(img):
    glyph_undo(img)
    img.pixels = [list(reversed(row)) for row in img.pixels]


def glyph_cut(img):
    img.line(4, 1, 10, 10, INK)
    img.line(11, 1, 5, 10, INK)
    img.ellipse(4, 12, 2.5, 2.5, RED)
    img.ellipse(11, 12, 2.5, 2.5, RED)


def glyph_copy(img):
    img.box(1, 1, 9, 11, INK, PAPER)
    img.box(6, 4, 14, 14, INK, PAPER)


def glyph_paste(img):
    img.box(2, 2, 13, 14, INK, ORANGE)
    img.box(5, 1, 10, 3, INK, GREY)
    img.box(7, 6, 14, 14, INK, PAPER)


def glyph_find(img):
    magnifier(img)


def glyph_find_next(img):
    img.ellipse(5, 5, 4, 4, INK, (200, 230, 255))
    img.line(8, 8, 11, 11, INK)
    img.arrow(9, 14, 15, GREEN)


def glyph_blank_nodes(img):
    img.ellipse(8, 8, 6.5, 6.5, GREY)
    for y in range(SIZE):
        for x in range(SIZE):
            if img.pixels[y][x] is not None and (x + y) % 3 == 0:
                img.pixels[y][x] = None
    img.text(6, 6, "?", INK)


def glyph_comments(img):
    img.box(1, 2, 14, 10, INK, YELLOW)
    img.line(4, 10, 4, 14, INK)
    img.line(4, 14, 8, 10, INK)
    img.line(3, 5, 12, 5, INK)
    img.line(3, 7, 10, 7, INK)


def glyph_level(img):
    for i, h in enumerate((3, 6, 9, 12)):
        img.box(1 + i * 4, 14 - h, 3 + i * 4, 14, BLUE, (190, 210, 250))


def glyph_check(img, colour=GREEN):
    img.line(2, 8, 6, 12, colour)
    img.line(2, 9, 6, 13, colour)
    img.line(6, 12, 14, 3, colour)
    img.line(6, 13, 14, 4, colour)


def glyph_syntax(img):
    page(img, fold=False)
    glyph_check(img)


def glyph_semantics(img):
    page(img, fold=False)
    img.text(4, 3, "S", BLUE)
    glyph_check(img)


def glyph_inconsistencies(img):
    for y in range(2, 15):
        half = (y - 2) // 2
        img.line(8 - half, y, 8 + half, y, YELLOW)
    img.line(8, 2, 2, 14, INK)
    img.line(8, 2, 14, 14, INK)
    img.line(2, 14, 14, 14, INK)
    img.text(7, 7, "!", INK)


def glyph_reload_imports(img):
    img.ellipse(8, 8, 6, 6, GREEN)
    for x in range(0, 8):
        for y in range(8, 16):
            img.pixels[y][x] = None
    img.line(2, 8, 2, 4, GREEN)
    img.line(0, 6, 2, 8, GREEN)
    img.line(4, 6, 2, 8, GREEN)


def glyph_expand_prefixes(img):
    img.text(1, 5, "P:", INK)
    img.arrow(8, 7, 15, BLUE)


def glyph_ntriples(img):
    page(img, fold=False)
    img.text(4, 4, "N", BLUE)
    img.line(5, 11, 10, 11, INK)


def glyph_diagram_image(img):
    img.box(1, 2, 14, 13, INK, PAPER)
    img.box(3, 4, 6, 6, BLUE, BLUE)
    img.box(9, 9, 12, 11, ORANGE, ORANGE)
    img.line(6, 6, 9, 9, INK)


def glyph_export_xml(img):
    page(img, fold=False)
    img.text(4, 5, "X", RED)
    img.arrow(9, 12, 15, GREEN)


def glyph_export_nt(img):
    page(img, fold=False)
    img.text(4, 5, "N", BLUE)
    img.arrow(9, 12, 15, GREEN)


def glyph_encoding(img):
    page(img, fold=False)
    img.text(4, 4, "E", PURPLE)
    img.text(8, 9, "8", INK)


def glyph_prefixes(img):
    img.text(1, 2, "P:", BLUE)
    img.line(1, 10, 14, 10, INK)
    img.line(1, 13, 10, 13, INK)


def glyph_base_uri(img):
    img.text(1, 2, "B", BLUE)
    img.line(6, 4, 14, 4, INK)
    img.line(1, 10, 14, 10, INK)
    img.line(1, 13, 10, 13, INK)


def glyph_options(img):
    img.ellipse(8, 8, 6, 6, INK, GREY)
    img.ellipse(8, 8, 2.5, 2.5, INK, PAPER)


def glyph_about(img):
    img.ellipse(8, 8, 7, 7, BLUE, BLUE)
    img.text(7, 5, "I", PAPER)


def glyph_bookmark(img):
    flag(img)


def glyph_bookmark_previous(img):
    flag(img)
    img.line(12, 9, 12, 15, GREEN)
    img.line(12, 9, 10, 11, GREEN)
    img.line(12, 9, 14, 11, GREEN)


def glyph_bookmark_next(img):
    flag(img)
    img.line(12, 9, 12, 15, GREEN)
    img.line(12, 15, 10, 13, GREEN)
    img.line(12, 15, 14, 13, GREEN)


def glyph_bookmark_list(img):
    flag(img)
    img.line(7, 10, 15, 10, INK)
    img.line(7, 12, 15, 12, INK)
    img.line(7, 14, 15, 14, INK)


def glyph_bookmark_remove(img):
    flag(img, GREY)
    img.line(8, 9, 14, 15, RED)
    img.line(14, 9, 8, 15, RED)


def numbered(colour, digit):
    def draw(img):
        img.ellipse(7.5, 7.5, 7, 7, INK, colour)
        img.text(6, 5, digit, INK)
    return draw


TOOLBARS = {
    "toolbar128.png": [glyph_new, glyph_open, glyph_save, glyph_print, glyph_undo, glyph_redo, glyph_cut,
                       glyph_copy, glyph_paste, glyph_find, glyph_find_next],
    "toolbar156.png": [glyph_blank_nodes, glyph_comments, glyph_level, glyph_syntax, glyph_semantics,
                       glyph_inconsistencies, glyph_reload_imports, glyph_expand_prefixes],
    "toolbar166.png": [glyph_ntriples, glyph_diagram_image, glyph_export_xml, glyph_export_nt, glyph_encoding,
                       glyph_preview, glyph_prefixes, glyph_base_uri, glyph_options, glyph_about],
    "toolbar168.png": [lettered(class_mark, "S"), lettered(class_mark, "I"), lettered(class_mark, "U"),
                       lettered(class_mark, "C"), lettered(class_mark, "O"), lettered(class_mark, "D"),
                       lettered(class_mark, "=")],
    "toolbar170.png": [lettered(property_mark, "S"), lettered(property_mark, "D"), lettered(property_mark, "R"),
                       lettered(property_mark, "="), lettered(property_mark, "I")],
    "toolbar172.png": [lettered(resource_mark, "R", GREEN), lettered(resource_mark, "L", GREEN),
                       lettered(resource_mark, "P", BLUE), lettered(resource_mark, "X", RED),
                       lettered(resource_mark, "A", RED), lettered(resource_mark, "S", RED),
                       lettered(resource_mark, "V", RED)],
    "toolbar512.png": [glyph_bookmark, glyph_bookmark_previous, glyph_bookmark_next, glyph_bookmark_list,
                       glyph_bookmark_remove],
    "usercommands.png": [numbered(c, d) for c, d in zip(
        [YELLOW, (190, 210, 250), (200, 240, 200), (250, 200, 200), (230, 200, 250), ORANGE, GREY, PAPER],
        "12345678")],
}


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def strip(glyphs):
    rows = [[] for _ in range(SIZE)]
    for draw in glyphs:
        img = Image()
        draw(img)
        for y in range(SIZE):
            for colour in img.pixels[y]:
                rows[y] += [*colour, 255] if colour is not None else [0, 0, 0, 0]
    return png(SIZE * len(glyphs), SIZE, rows)


def main(argv):
    out = argv[0] if argv else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources",
                                            "menus", "toolbars")
    os.makedirs(out, exist_ok=True)
    for name, glyphs in TOOLBARS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(strip(glyphs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
