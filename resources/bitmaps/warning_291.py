#!/usr/bin/python3
# Draws the picture of the connection-lost notice (bitmap 291): a yellow warning triangle with a
# black exclamation mark on the dialog grey, 40 x 37 pixels, as a 16-colour BMP. Run from this folder.
from bmp4 import save

W, H = 40, 37
GREY, BLACK, YELLOW, DARK = 7, 0, 11, 8


def inside(x, y, top, bottom, half):
    if y < top or y > bottom:
        return False
    w = half * (y - top) / (bottom - top)
    return abs(x + 0.5 - W / 2) <= w


def picture():
    px = [[GREY] * W for _ in range(H)]
    for y in range(H):
        for x in range(W):
            if inside(x, y, 1, 34, 19):
                px[y][x] = BLACK
            if inside(x, y, 4, 32, 16):
                px[y][x] = YELLOW
    for y in range(11, 25):
        for x in (19, 20):
            px[y][x] = BLACK
    for y in (27, 28):
        for x in (19, 20):
            px[y][x] = BLACK
    for x in range(2, 39):
        px[35][x] = DARK
    return px


save("291.bmp", picture())
