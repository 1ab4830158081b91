# FreeType's extents of a text (Pillow): advance width, ascent, descent, and the ink box of the
# text drawn without antialiasing at the origin.
import sys

from PIL import Image, ImageDraw, ImageFont

path, size, text = sys.argv[1], int(sys.argv[2]), sys.argv[3]
font = ImageFont.truetype(path, size)
ascent, descent = font.getmetrics()
image = Image.new("L", (round(font.getlength(text)) + 2 * size, 2 * size))
draw = ImageDraw.Draw(image)
draw.fontmode = "1"
draw.text((0, 0), text, font=font, fill=255)
print(round(font.getlength(text)), ascent, descent, *image.getbbox())
