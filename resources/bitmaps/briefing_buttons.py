#!/usr/bin/python3
# Draws the play, stop, next and pause pictures of the Briefing's buttons (bitmaps 239 to 242): black
# shapes on the button grey, 18 x 14 pixels, as 16-colour BMPs. Run from this folder.
from bmp4 import save

W, H = 18, 14
GREY, BLACK = 7, 0


def triangle(px, left, right, top, bottom):
    # Pointing right: full height at `left`, a point at `right`.
    mid = (top + bottom) / 2
    for y in range(top, bottom + 1):
        reach = left + (right - left) * (1 - abs(y - mid) / (mid - top))
        for x in range(left, W):
            if x <= reach + 0.01:
                px[y][x] = BLACK


def box(px, left, right, top, bottom):
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            px[y][x] = BLACK


def picture(kind):
    px = [[GREY] * W for _ in range(H)]
    if kind == "play":
        triangle(px, 6, 12, 2, 11)
    elif kind == "stop":
        box(px, 5, 12, 3, 10)
    elif kind == "next":
        triangle(px, 4, 10, 2, 11)
        box(px, 12, 13, 2, 11)
    else:  # pause
        box(px, 5, 7, 2, 11)
        box(px, 10, 12, 2, 11)
    return px


for number, kind in ((239, "play"), (240, "stop"), (241, "next"), (242, "pause")):
    save(f"{number}.bmp", picture(kind))
