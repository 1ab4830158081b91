#!/usr/bin/python3
# Draws the two mouse pictures of the Halvard Properties dialog (bitmaps 465 and 466): a 32 x 32 mouse
# in light grey with its left (465) or right (466) button marked in red. Run from this folder.
from bmp24 import save

S = 32
BACK, BODY, EDGE, MARK = (192, 192, 192), (236, 236, 236), (64, 64, 64), (220, 0, 0)


def picture(right):
    px = [[BACK] * S for _ in range(S)]
    cx, left, top, bottom, half = 15.5, 7, 3, 29, 9.5
    for y in range(top, bottom):
        for x in range(left, S - left):
            # A rounded body: corners cut by a circle of radius 6 at the top and 8 at the bottom.
            r = 6 if y < top + 6 else 8 if y > bottom - 9 else 0
            cy = top + r if y < top + 6 else bottom - 1 - r
            if r and ((x - (left + r)) ** 2 + (y - cy) ** 2 > r * r and x < left + r or
                      (x - (S - left - 1 - r)) ** 2 + (y - cy) ** 2 > r * r and x > S - left - 1 - r):
                continue
            px[y][x] = BODY
    for y in range(top, top + 11):
        for x in range(left, S - left):
            if px[y][x] != BODY:
                continue
            on_right = x > cx
            if on_right == right and abs(x - cx) > 1:
                px[y][x] = MARK
    for x in range(left, S - left):  # the line under the buttons
        if px[top + 11][x] == BODY:
            px[top + 11][x] = EDGE
    for y in range(top, top + 11):  # the line between them
        px[y][15] = px[y][16] = EDGE
    for y in range(S):  # the outline
        for x in range(S):
            if px[y][x] == BACK and any(
                0 <= y + dy < S and 0 <= x + dx < S and px[y + dy][x + dx] in (BODY, MARK)
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                px[y][x] = EDGE
    return px


save("465.bmp", picture(False))
save("466.bmp", picture(True))
