#!/usr/bin/python3
# Draws the pictures of the module cascade series dialog: the module picture (bitmap 382, 102 x 9, a
# dark grey box with green lamps and a blue connector) and the icons of its buttons as 32 x 32 PNGs in
# ../icons: 369 the up arrow, 383 the ends swapped ("In" and "Out" with arrows both ways), 384 the
# order reversed (1 2 3 over 3 2 1). Run from this folder.
import struct
import zlib

from bmp24 import save

GREY, DARK, GREEN, BLUE, BLACK, WHITE = (192, 192, 192), (80, 80, 80), (0, 200, 0), (40, 80, 200), (0, 0, 0), (255, 255, 255)


def module():
    px = [[DARK] * 102 for _ in range(9)]
    for x in range(102):
        px[0][x] = px[8][x] = BLACK
    for y in range(9):
        px[y][0] = px[y][101] = BLACK
    for x0 in range(6, 40, 6):
        for y in range(3, 6):
            px[y][x0] = px[y][x0 + 1] = GREEN
    for x in range(80, 96):
        for y in range(2, 7):
            px[y][x] = BLUE
    return px


def png(name, px):
    h, w = len(px), len(px[0])
    raw = b"".join(b"\0" + b"".join(bytes((r, g, b, a)) for r, g, b, a in row) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(name, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


CLEAR = (0, 0, 0, 0)
INK = (0, 0, 0, 255)
RED = (200, 0, 0, 255)
# Digits 3 x 5.
DIGITS = {"1": ["010", "110", "010", "010", "111"], "2": ["111", "001", "111", "100", "111"],
          "3": ["111", "001", "111", "001", "111"], "I": ["111", "010", "010", "010", "111"],
          "n": ["000", "110", "101", "101", "101"], "O": ["111", "101", "101", "101", "111"],
          "u": ["000", "101", "101", "101", "111"], "t": ["010", "111", "010", "010", "011"]}


def text(px, s, x, y, colour, scale=2):
    for c in s:
        for j, row in enumerate(DIGITS[c]):
            for i, bit in enumerate(row):
                if bit == "1":
                    for dy in range(scale):
                        for dx in range(scale):
                            px[y + j * scale + dy][x + i * scale + dx] = colour
        x += 4 * scale


def up_arrow():
    px = [[CLEAR] * 32 for _ in range(32)]
    for y in range(4, 28):
        half = min(y - 4, 12) if y < 16 else 3
        for x in range(16 - half, 16 + half):
            px[y][x] = INK
    return px


def swap_ends():
    px = [[CLEAR] * 32 for _ in range(32)]
    text(px, "In", 2, 3, INK)
    text(px, "Out", 2, 19, INK)
    for y in range(4, 28):
        px[y][26] = px[y][27] = RED
    for d in range(4):
        for x in (26 - d, 27 + d):
            px[4 + d][x] = px[27 - d][x] = RED
    return px


def reverse_order():
    px = [[CLEAR] * 32 for _ in range(32)]
    text(px, "123", 4, 3, INK)
    text(px, "321", 4, 19, RED)
    return px


save("382.bmp", module())
png("../icons/369.png", up_arrow())
png("../icons/383.png", swap_ends())
png("../icons/384.png", reverse_order())
