#!/usr/bin/env python3
"""Draws the paper page's icons (32 x 32, 32 bits per pixel) into the .ico files beside this script.

    python3 paper_icons.py

The pictures: a tape cassette; a portrait and a landscape label; a printed label plain, with a copies
mark, mirrored, and mirrored with the copies mark.
"""
import os
import struct

SIZE = 32
INK = (0x20, 0x20, 0x20)
TAPE = (0xF0, 0xC0, 0x30)
PAPER = (0xFF, 0xFF, 0xFF)
ACCENT = (0x30, 0x60, 0xC0)


def canvas():
    return [[None] * SIZE for _ in range(SIZE)]


def box(px, x0, y0, x1, y1, fill, edge=INK):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            on_edge = x in (x0, x1) or y in (y0, y1)
            px[y][x] = edge if on_edge else fill


def letter_f(px, x0, y0, mirrored):
    # A 5 x 7 "F", so that mirroring shows.
    rows = ["11111", "10000", "10000", "11110", "10000", "10000", "10000"]
    for dy, row in enumerate(rows):
        for dx, bit in enumerate(row):
            if bit == "1":
                x = x0 + (4 - dx if mirrored else dx)
                px[y0 + dy][x] = INK


def copies_mark(px):
    box(px, 22, 22, 30, 30, ACCENT, ACCENT)
    for d in range(3):
        px[24 + d][26] = PAPER
        px[26][24 + d] = PAPER
        px[28 - d][26] = PAPER
        px[26][28 - d] = PAPER


def tape():
    px = canvas()
    box(px, 2, 6, 29, 25, TAPE)
    box(px, 7, 11, 13, 19, PAPER)
    box(px, 18, 11, 24, 19, PAPER)
    return px


def label(portrait):
    px = canvas()
    if portrait:
        box(px, 9, 2, 22, 29, PAPER)
        letter_f(px, 13, 12, False)
    else:
        box(px, 2, 9, 29, 22, PAPER)
        letter_f(px, 13, 12, False)
    return px


def printed(mirrored, copies):
    px = canvas()
    box(px, 2, 6, 21, 25, PAPER)
    letter_f(px, 9, 12, mirrored)
    if copies:
        copies_mark(px)
    return px


def ico_bytes(px):
    xor = bytearray()
    for y in reversed(range(SIZE)):  # bottom-up rows
        for x in range(SIZE):
            c = px[y][x]
            xor += bytes((c[2], c[1], c[0], 0xFF)) if c else bytes((0, 0, 0, 0))
    mask = bytearray()
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (0 if px[y][x] else 1)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 22)
    return directory + image


PICTURES = {
    "paper_tape.ico": tape(),
    "paper_portrait.ico": label(True),
    "paper_landscape.ico": label(False),
    "paper_print.ico": printed(False, False),
    "paper_print_copies.ico": printed(False, True),
    "paper_mirror.ico": printed(True, False),
    "paper_mirror_copies.ico": printed(True, True),
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, px in PICTURES.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(ico_bytes(px))
