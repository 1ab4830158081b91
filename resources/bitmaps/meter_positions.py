#!/usr/bin/python3
# Draws the seven pictures of the positioned Set Meter's position radios (bitmaps 317-323): a window in
# blue with its two green meter bars, by position mode: 0 free inside, 1 both outside on the left,
# 2 both outside on the right, 3 both inside on the left, 4 both inside on the right, 5 one inside on
# each side, 6 one outside on each side. 24-bit BMPs; run from this folder.
from bmp24 import save

W, H = 32, 20
WIN_LEFT, WIN_RIGHT, TOP, BOTTOM = 8, 24, 3, 17
GREY, BLUE, FRAME, GREEN, ARROW = (192, 192, 192), (40, 80, 200), (0, 0, 0), (0, 200, 0), (200, 0, 0)

# The left columns of the two bars, each two pixels wide, by mode.
BARS = {0: (13, 16), 1: (3, 6), 2: (25, 28), 3: (9, 12), 4: (19, 22), 5: (9, 22), 6: (5, 25)}


def picture(mode):
    px = [[GREY] * W for _ in range(H)]
    for y in range(TOP, BOTTOM):
        for x in range(WIN_LEFT, WIN_RIGHT):
            edge = y in (TOP, BOTTOM - 1) or x in (WIN_LEFT, WIN_RIGHT - 1)
            px[y][x] = FRAME if edge else BLUE
    for left in BARS[mode]:
        for y in range(TOP + 4, BOTTOM - 2):
            for x in (left, left + 1):
                px[y][x] = GREEN
    if mode == 0:  # the free position: an arrow both ways under the bars
        y = BOTTOM + 1
        for x in range(10, 22):
            px[y][x] = ARROW
        for d in (1, 2):
            px[y - d + 1][10 + d] = px[y + d - 1][10 + d] = ARROW
            px[y - d + 1][21 - d] = px[y + d - 1][21 - d] = ARROW
    return px


for mode in range(7):
    save(f"{317 + mode}.bmp", picture(mode))
