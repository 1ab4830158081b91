#!/usr/bin/python3
# Independent readers of the clock face files, checked against Pillow. Prints "ok" or what differs.
#   decode PICTURE BMP    the clock picture against Pillow's indices and palette of the 8-bit BMP
#   truecolor BMP N       a 24-bit BMP of the test pattern against Pillow's pixels
#   bundle FILE P0 .. P4  the bundle's count, offsets and contents
import struct
import sys

from PIL import Image


def pattern(x, y):
    return ((x * 7 + y) & 255, (y * 3) & 255, (x ^ y) & 255)


def decode(picture, bmp):
    data = open(picture, "rb").read()
    width, height = struct.unpack_from("<II", data, 0)
    palette = list(data[8:776])
    rows, at = [], 776
    for _ in range(height):
        row, last = [], None
        while True:
            index, count = data[at], data[at + 1]
            at += 2
            if count == 0:
                if index != 0:
                    return "closing pair (%d, 0)" % index
                break
            if last is not None and last[0] == index and last[1] != 255:
                return "pair (%d, %d) repeats an index after a short pair" % (index, count)
            row += [index] * count
            last = (index, count)
        if len(row) != width:
            return "row of %d pixels, width %d" % (len(row), width)
        rows += row
    if at != len(data):
        return "%d bytes after the last row" % (len(data) - at)
    image = Image.open(bmp)
    if image.mode != "P" or image.size != (width, height):
        return "Pillow reads %s %s" % (image.mode, image.size)
    if rows != list(image.getdata()):
        return "indices differ"
    theirs = image.getpalette()
    theirs = theirs + [0] * (768 - len(theirs))
    if palette != theirs:
        return "palette differs"
    return "ok"


def truecolor(bmp, n):
    image = Image.open(bmp)
    if image.mode != "RGB" or image.size != (n, n):
        return "Pillow reads %s %s" % (image.mode, image.size)
    pixels = image.load()
    for y in range(n):
        for x in range(n):
            if pixels[x, y] != pattern(x, y):
                return "pixel (%d, %d) is %s" % (x, y, pixels[x, y])
    return "ok"


def bundle(path, parts):
    data = open(path, "rb").read()
    contents = [open(p, "rb").read() for p in parts]
    if data[0] != 5:
        return "count %d" % data[0]
    offsets = struct.unpack_from(">5I", data, 1)
    expected, at = [], 21
    for c in contents:
        expected.append(at)
        at += len(c)
    if list(offsets) != expected:
        return "offsets %s, expected %s" % (offsets, expected)
    if len(data) != at:
        return "length %d, expected %d" % (len(data), at)
    for k, c in enumerate(contents):
        if data[offsets[k]:offsets[k] + len(c)] != c:
            return "picture %d differs" % k
    return "ok"


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "decode":
        print(decode(sys.argv[2], sys.argv[3]))
    elif command == "truecolor":
        print(truecolor(sys.argv[2], int(sys.argv[3])))
    elif command == "bundle":
        print(bundle(sys.argv[2], sys.argv[3:]))
