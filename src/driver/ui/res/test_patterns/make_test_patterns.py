#!/usr/bin/env python3
"""Writes the half-cut test labels: one print stream per depth (1..7) for the narrow tapes (ids 2001..)
and for the wide ones (ids 2101..). Each label is a frame with as many bars as its depth."""
import os

LINES = 283


def packet(body):
    return bytes([0x1B, 0x7B, len(body) + 2]) + bytes(body) + bytes([sum(body) & 0xFF, 0x7D])


def image_line(y, dots, depth):
    row = bytearray((dots + 7) // 8)
    def dot(x):
        row[x // 8] |= 0x80 >> (x % 8)
    edge = y < 4 or y >= LINES - 4
    for x in range(dots):
        if edge or x < 2 or x >= dots - 2:
            dot(x)
    # The depth as bars across the middle of the label.
    band = LINES // (2 * depth + 1)
    if not edge and (y // band) % 2 == 1 and y // band < 2 * depth:
        for x in range(dots // 4, dots - dots // 4):
            dot(x)
    return bytes(row)


def stream(depth, wide):
    dots = 96 if wide else 40
    out = bytearray()
    out += packet([0x43, 0x02, 0x02, 0x01, 0x01])
    out += packet([0x58, 0x00]) + packet([0x59, 0x00])
    out += packet([0x68, depth - 1])
    out += packet([0x76, 0x01]) + packet([0x44, 0x05]) + packet([0x73, 0x00])
    out += packet([0x79]) + packet([0x47])
    out += packet([0x4C, 0x1B, 0x01, 0x00, 0x00])
    out += packet([0x54, 14 if wide else 13, 0x00])
    for y in range(LINES):
        out += bytes([0x1B, 0x2E, 0x00, 0x00, 0x00, 0x01, dots & 0xFF, dots >> 8]) + image_line(y, dots, depth)
    out += b"\x0C" + packet([0x40])
    assert len(out) == (5749 if wide else 3768), len(out)
    return bytes(out)


here = os.path.dirname(os.path.abspath(__file__))
for wide in (False, True):
    for depth in range(1, 8):
        with open(os.path.join(here, "pattern_%d.bin" % ((2101 if wide else 2001) + depth - 1)), "wb") as f:
            f.write(stream(depth, wide))
