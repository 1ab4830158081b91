#!/usr/bin/python3
# Draws the five analog clock faces (bitmaps 358-362): 8-bit BMPs of 192 to 384 pixels square with a
# white logo box, framed in grey, below the centre. Run from this folder.
import math

from PIL import Image, ImageDraw

# resource, size, logo box left, top, width, height
FACES = [(361, 192, 64, 105, 64, 46), (359, 224, 74, 122, 76, 54), (360, 256, 85, 140, 86, 62),
         (362, 320, 106, 176, 108, 76), (358, 384, 127, 210, 130, 92)]

for resource, n, bx, by, bw, bh in FACES:
    scale = 4  # drawn large, then reduced for smooth edges
    big = n * scale
    img = Image.new("RGB", (big, big), (0, 0, 0))
    d = ImageDraw.Draw(img)
    c = big / 2
    r = big / 2 - scale
    d.ellipse([c - r, c - r, c + r, c + r], fill=(32, 40, 56))
    r2 = r * 0.93
    d.ellipse([c - r2, c - r2, c + r2, c + r2], fill=(244, 244, 240))
    for k in range(60):
        a = math.radians(k * 6)
        outer = r2 * 0.96
        inner = r2 * (0.82 if k % 5 == 0 else 0.90)
        w = (3 if k % 5 == 0 else 1) * scale
        d.line([c + inner * math.sin(a), c - inner * math.cos(a), c + outer * math.sin(a),
                c - outer * math.cos(a)], fill=(32, 40, 56), width=w)
    face = img.resize((n, n), Image.LANCZOS)
    fd = ImageDraw.Draw(face)
    fd.rectangle([bx - 1, by - 1, bx + bw, by + bh], outline=(160, 160, 160))
    fd.rectangle([bx, by, bx + bw - 1, by + bh - 1], fill=(255, 255, 255))
    face.quantize(256, method=Image.Quantize.MEDIANCUT).save("%d.bmp" % resource)
