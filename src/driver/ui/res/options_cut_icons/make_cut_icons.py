#!/usr/bin/env python3
"""Draws the options page's cut icons 168..180 (32 x 32, 16 colours) as .ico files beside this script.

Each picture is a strip of tape seen from above: red lines cut through it, blue dashes cut only the
label layer (half cut), gaps are labels already separated, and a green arrow marks printing one label
at a time. Run it again after changing a picture; the .ico files are kept in the repository.
"""
import os
import struct

SIZE = 32
# Palette index -> (r, g, b).
PALETTE = [
    (255, 255, 255),  # 0 background
    (0, 0, 0),        # 1 outline
    (255, 236, 160),  # 2 tape
    (210, 30, 30),    # 3 full cut
    (30, 80, 210),    # 4 half cut
    (40, 160, 60),    # 5 catch arrow
    (150, 150, 150),  # 6 label edge
] + [(0, 0, 0)] * 9

TAPE_TOP, TAPE_BOTTOM = 10, 21

# id: full cuts, half cuts, label edges, gaps (separated labels), catch arrow (172..177 are the utility
# page's button icons)
ICONS = {
    168: dict(full=[11, 22]),
    169: dict(full=[30], edges=[11, 22]),
    170: dict(edges=[11, 22]),
    171: dict(full=[11, 22], half=[6, 17, 27]),
    178: dict(gaps=[11, 22]),
    179: dict(full=[11, 22], catch=True),
    180: dict(gaps=[11, 22], half=[6, 17, 27], catch=True),
}


def draw(spec):
    px = [[0] * SIZE for _ in range(SIZE)]
    for y in range(TAPE_TOP, TAPE_BOTTOM + 1):
        for x in range(1, SIZE - 1):
            edge = y in (TAPE_TOP, TAPE_BOTTOM)
            px[y][x] = 1 if edge else 2
    for x in spec.get("edges", []):
        for y in range(TAPE_TOP + 1, TAPE_BOTTOM):
            px[y][x] = 6
    for x in spec.get("gaps", []):
        for y in range(TAPE_TOP, TAPE_BOTTOM + 1):
            px[y][x] = px[y][x + 1] = 0
    for x in spec.get("half", []):
        for y in range(TAPE_TOP + 1, TAPE_BOTTOM):
            if (y - TAPE_TOP) % 3 != 0:
                px[y][x] = 4
    for x in spec.get("full", []):
        for y in range(TAPE_TOP - 4, TAPE_BOTTOM + 5):
            px[y][x] = 3
    if spec.get("catch"):
        for row in range(5):
            for x in range(16 - row, 17 + row):
                px[TAPE_BOTTOM + 3 + row][x] = 5
    return px


def ico(px):
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    xor = b""
    for y in reversed(range(SIZE)):  # bottom-up rows
        row = px[y]
        xor += bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2))
    mask = bytes(SIZE * 4)  # every pixel opaque; rows of 32 bits
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for icon_id, spec in ICONS.items():
        with open(os.path.join(here, f"cut_{icon_id}.ico"), "wb") as f:
            f.write(ico(draw(spec)))


if __name__ == "__main__":
    main()
