#!/usr/bin/python3
# Draws the picture of the connection-lost notice (bitmap 291): a yellow warning triangle with a
# black exclamation mark on the dialog grey, 40 x 37 pixels, as a 16-colour BMP. Run from this folder.
import struct

W, H = 40, 37
# The 16 colours of the standard palette, B, G, R order in the file.
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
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


def save(name, px):
    stride = ((W + 1) // 2 + 3) // 4 * 4
    rows = b""
    for y in reversed(range(H)):
        line = bytes((px[y][x] << 4) | (px[y][x + 1] if x + 1 < W else 0) for x in range(0, W, 2))
        rows += line + b"\0" * (stride - len(line))
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    offset = 54 + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, len(rows), 2835, 2835, 16, 0)
    with open(name, "wb") as f:
        f.write(header + info + colours + rows)


save("291.bmp", picture())
