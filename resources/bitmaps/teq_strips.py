#!/usr/bin/python3
# Draws the TEQ Setting dialog's meter legend and scale strips (bitmaps 462, 463, 464, 468), 16 x 210
# 24-bit BMPs in the key colours the dialog replaces: the legend black with white marks (background
# and scale colour), the PPM, VU and EBU-D strips 0x040404 with marks and numbers in R 255, G 242, B 0
# (background and text colour). Run from this folder.
from bmp24 import save

W, H = 16, 210
DIGITS = {
    "0": ["111", "101", "101", "101", "111"],
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"],
    "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"],
    "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"],
    "9": ["111", "101", "111", "001", "111"],
    "-": ["000", "000", "111", "000", "000"],
    "+": ["000", "010", "111", "010", "000"],
}


def blank(colour):
    return [[colour] * W for _ in range(H)]


def text(px, x, y, s, colour):
    for ch in s:
        for r, row in enumerate(DIGITS[ch]):
            for c, bit in enumerate(row):
                if bit == "1" and 0 <= y + r < H:
                    px[y + r][x + c] = colour
        x += 4


def legend():
    px = blank((0, 0, 0))
    for y in range(0, H, 21):
        for x in (0, 1, 14, 15):
            px[y][x] = (255, 255, 255)
    return px


def strip(marks):
    ink = (255, 242, 0)
    px = blank((4, 4, 4))
    for label, y in marks:
        for x in range(13, 16):
            px[y][x] = ink
        text(px, 12 - 4 * len(label), max(0, min(H - 5, y - 2)), label, ink)
    return px


save("462.bmp", legend())
save("463.bmp", strip([(str(7 - k), 3 + k * 34) for k in range(7)]))
save("464.bmp", strip([("+3", 3), ("0", 38), ("-3", 62), ("-7", 96), ("-10", 122), ("-20", 180)]))
save("468.bmp", strip([("+12", 3), ("+8", 38), ("+4", 72), ("0", 106), ("-4", 140), ("-8", 174), ("-12", 206)]))
