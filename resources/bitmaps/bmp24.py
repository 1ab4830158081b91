# Writes a picture, rows of (r, g, b) from the top, as a 24-bit BMP: the format of the drawn bitmaps.
import struct


def save(name, px):
    h, w = len(px), len(px[0])
    stride = (w * 3 + 3) // 4 * 4
    rows = b""
    for y in reversed(range(h)):
        line = b"".join(bytes((b, g, r)) for r, g, b in px[y])
        rows += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(name, "wb") as f:
        f.write(header + info + rows)
