# The glyph record of a cell image, packed independently: ink box by Pillow, bits with int.to_bytes.
import sys

from PIL import Image

im = Image.open(sys.argv[1]).convert("RGB")
w, h = im.size
box = im.convert("L").getbbox()  # the non-black pixels: white text on black
if box:
    left, top = min(box[0], 15), min(box[1], 15)
    right, bottom = min(w - box[2], 15), min(h - box[3], 15)
else:
    top = bottom = min(h // 2, 15)
    left = right = min(w // 2, 15)
W, H = w - left - right, h - top - bottom
pixels = [im.getpixel((x, y)) for y in range(top, top + H) for x in range(left, left + W)]
value = sum(1 << j for j, p in enumerate(pixels) if all(p))
record = bytes([W, bottom << 4 | top, right << 4 | left]) + value.to_bytes((W * H + 7) // 8, "little")
print(record.hex())
