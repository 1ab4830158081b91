#!/usr/bin/python3
# Draws the four row pictures of the TEQ Setting Layout dialog (bitmaps 363-366): a 16 x 15 output
# in dark grey with a row of green meters in its first, second, third or fourth quarter, as 24-bit
# BMPs. Run from this folder.
from bmp24 import save

W, H = 16, 15


def picture(row):
    px = [[(64, 64, 64)] * W for _ in range(H)]
    for x in range(W):
        px[0][x] = px[H - 1][x] = (160, 160, 160)
    for y in range(H):
        px[y][0] = px[y][W - 1] = (160, 160, 160)
    top = 1 + row * 3
    for x0 in range(2, 14, 3):
        for y in range(top, top + 3):
            for x in (x0, x0 + 1):
                px[y][x] = (0, 200, 0)
    return px


for row, resource in enumerate((363, 364, 365, 366)):
    save(f"{resource}.bmp", picture(row))
