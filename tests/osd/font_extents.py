# FreeType's extents of a text (Pillow): advance width, ascent, descent, and the ink box of the
# text drawn without antialiasing at the origin. A fractional pixel size is measured at 2048 pixels
# (the face's units) and scaled, rounding as the cell font does.
import sys

from PIL import Image, ImageDraw, ImageFont

path, size, text = sys.argv[1], float(sys.argv[2]), sys.argv[3]
scale = 1.0
if size != int(size):
    scale, size = size / 2048, 2048
font = ImageFont.truetype(path, int(size))
ascent, descent = font.getmetrics()
image = Image.new("L", (round(font.getlength(text)) + 2 * int(size), 2 * int(size)))
draw = ImageDraw.Draw(image)
draw.fontmode = "1"
draw.text((0, 0), text, font=font, fill=255)
box = image.getbbox()
if scale != 1.0:
    # Drawn at 2048 the ink box is unhinted; the cell font draws at its rounded baseline.
    baseline = round(ascent * scale)
    box = (box[0] * scale, baseline - (ascent - box[1]) * scale, box[2] * scale,
           baseline + (box[3] - ascent) * scale)
print(round(font.getlength(text) * scale), round(ascent * scale), round(descent * scale),
      *(round(v) for v in box))
