#!/usr/bin/python3
# Draws the four row pictures of the TEQ Setting Layout dialog (bitmaps 363-366): a 16 x 15 output
# in dark grey with a row of green meters in its first, second, third or fourth quarter, as 24-bit
# BMPs. Run from this folder.
import struct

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


def save(name, px):
    stride = (W * 3 + 3) // 4 * 4
    rows = b""
    for y in reversed(range(H)):
        line = b"".join(bytes((b, g, r)) for r, g, b in px[y])
        rows += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(name, "wb") as f:
        f.write(header + info + rows)


for row, resource in enumerate((363, 364, 365, 366)):
    save(f"{resource}.bmp", picture(row))
