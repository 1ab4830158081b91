#!/usr/bin/python3
"""Prints how Pillow and ImageMagick see a BMP file, one line each:
pillow MODE WIDTH HEIGHT PALETTE-HEX RGB-HEX      (palette "-" when there is none)
magick WIDTH HEIGHT DEPTH PALETTE-HEX RGB-HEX     (rows top first)
"""
import re
import subprocess
import sys

from PIL import Image

path = sys.argv[1]
im = Image.open(path)
im.load()
palette = "-"
if im.mode == "P":
    palette = bytes(im.getpalette()).hex()
elif im.mode == "1":
    palette = "000000ffffff"
print("pillow", im.mode, im.size[0], im.size[1], palette, im.convert("RGB").tobytes().hex())

fmt = subprocess.run(["/usr/bin/identify", "-format", "%w %h %z", path], check=True, capture_output=True,
                     text=True).stdout.split()
verbose = subprocess.run(["/usr/bin/identify", "-verbose", path], check=True, capture_output=True,
                         text=True).stdout
entries = re.findall(r"^\s+(\d+): \(\s*(\d+),\s*(\d+),\s*(\d+)\)", verbose.split("Colormap:")[1], re.M) \
    if "Colormap:" in verbose else []
mpal = "".join("%02x%02x%02x" % (int(r), int(g), int(b)) for _, r, g, b in entries) or "-"
rgb = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
print("magick", fmt[0], fmt[1], fmt[2], mpal, rgb.hex())
