# Writes a picture (rows of indexes into the standard 16-colour palette, top row first) as a 16-colour
# BMP.
import struct

# The 16 colours of the standard palette, red, green, blue.
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def save(name, px):
    h, w = len(px), len(px[0])
    stride = ((w + 1) // 2 + 3) // 4 * 4
    rows = b""
    for y in reversed(range(h)):
        line = bytes((px[y][x] << 4) | (px[y][x + 1] if x + 1 < w else 0) for x in range(0, w, 2))
        rows += line + b"\0" * (stride - len(line))
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    offset = 54 + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(rows), 2835, 2835, 16, 0)
    with open(name, "wb") as f:
        f.write(header + info + colours + rows)
