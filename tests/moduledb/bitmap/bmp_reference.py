#!/usr/bin/python3
"""Makes BMP files with ImageMagick and Pillow and writes how those tools decode them.

Usage: bmp_reference.py OUTDIR
OUTDIR/manifest.txt gets one line per file: name width height compare rgb-hex (rows top first).
compare is "exact", or "top5" / "top565" where the tool widens 5- and 6-bit channels differently.
"""
import os
import random
import struct
import subprocess
import sys

from PIL import Image

CONVERT = "/usr/bin/convert"
W, H = 37, 23


def source_pixels():
    rnd = random.Random(7)
    data = bytearray()
    for y in range(H):
        for x in range(W):
            data += bytes([(x * 7) % 256, (y * 11) % 256, rnd.randrange(256)])
    return bytes(data)


def magick_rgb(path):
    out = subprocess.run([CONVERT, path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return out


def pillow_rgb(path):
    return Image.open(path).convert("RGB").tobytes()


def rle_encode(indices, nibbles):
    """RLE8 / RLE4 with encoded runs, absolute runs, a delta and end-of-line codes (bottom-up rows)."""
    out = bytearray()
    rows = [indices[y * W:(y + 1) * W] for y in range(H)][::-1]
    for r, row in enumerate(rows):
        if r == 3:
            # A delta over the start of this row: two pixels right, then the rest of it.
            out += bytes([0, 2, 2, 0])
            row = row[2:]
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and run < 255 and (row[x + run] == row[x] if not nibbles
                                                         else row[x + run] == row[x + (run % 2)]):
                run += 1
            if run >= 3 or len(row) - x < 3:
                if nibbles:
                    a = row[x]
                    b = row[x + 1] if run > 1 else 0
                    out += bytes([run, (a << 4) | b])
                else:
                    out += bytes([run, row[x]])
                x += run
                continue
            n = min(len(row) - x, 9 if r % 2 else 6)
            chunk = row[x:x + n]
            out += bytes([0, n])
            if nibbles:
                packed = bytearray()
                for i in range(0, n, 2):
                    packed.append((chunk[i] << 4) | (chunk[i + 1] if i + 1 < n else 0))
                out += packed
                if len(packed) % 2:
                    out += b"\0"
            else:
                out += bytes(chunk)
                if n % 2:
                    out += b"\0"
            x += n
        out += bytes([0, 0])
    out += bytes([0, 1])
    return bytes(out)


def write_bmp(path, bits, palette, pixel_data, compression=0, height=H):
    header_size = 40
    pal = b"".join(bytes([b, g, r, 0]) for (r, g, b) in palette)
    off = 14 + header_size + len(pal)
    info = struct.pack("<IiiHHIIiiII", header_size, W, height, 1, bits, compression, len(pixel_data), 0, 0,
                       len(palette), 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", off + len(pixel_data), 0, 0, off))
        f.write(info + pal + pixel_data)


def crafted(outdir, lines):
    """Files the tools do not write: RLE4, RLE8 with a delta, and a top-down 24-bit file."""
    rnd = random.Random(3)
    pal16 = [(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for _ in range(16)]
    idx = [((x // 5) + (y // 3)) % 16 if x % 7 else rnd.randrange(16) for y in range(H) for x in range(W)]
    write_bmp(os.path.join(outdir, "rle4.bmp"), 4, pal16, rle_encode(idx, True), 2)
    pal256 = [(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for _ in range(256)]
    idx8 = [((x // 4) * 9 + y) % 256 if x % 6 else rnd.randrange(256) for y in range(H) for x in range(W)]
    write_bmp(os.path.join(outdir, "rle8.bmp"), 8, pal256, rle_encode(idx8, False), 1)
    # Top-down: rows stored top first, negative height.
    stride = (W * 3 + 3) & ~3
    src = source_pixels()
    rows = bytearray()
    for y in range(H):
        row = bytearray()
        for x in range(W):
            r, g, b = src[(y * W + x) * 3:(y * W + x) * 3 + 3]
            row += bytes([b, g, r])
        rows += row + b"\0" * (stride - len(row))
    write_bmp(os.path.join(outdir, "topdown24.bmp"), 24, [], bytes(rows), 0, -H)
    # ImageMagick decodes the RLE files (Pillow 9 misplaces the pixels after a delta); Pillow the top-down one.
    for name in ("rle4.bmp", "rle8.bmp"):
        lines.append((name, "exact", magick_rgb(os.path.join(outdir, name))))
    lines.append(("topdown24.bmp", "exact", pillow_rgb(os.path.join(outdir, "topdown24.bmp"))))


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    src = os.path.join(outdir, "source.ppm")
    with open(src, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (W, H) + source_pixels())

    magick = [
        ("im_24.bmp", ["-type", "TrueColor", "BMP3:"], "exact"),
        ("im_8.bmp", ["-colors", "200", "-type", "Palette", "-compress", "None", "BMP3:"], "exact"),
        ("im_4.bmp", ["-colors", "16", "-type", "Palette", "-compress", "None", "BMP3:"], "exact"),
        ("im_1.bmp", ["-colors", "2", "-type", "Palette", "-compress", "None", "BMP3:"], "exact"),
        ("im_rle8.bmp", ["-colors", "200", "-type", "Palette", "-compress", "RLE", "BMP3:"], "exact"),
        ("im_core8.bmp", ["-colors", "200", "-type", "Palette", "BMP2:"], "exact"),
        ("im_555.bmp", ["-define", "bmp:subtype=RGB555", "BMP:"], "top5"),
        ("im_565.bmp", ["-define", "bmp:subtype=RGB565", "BMP:"], "top565"),
        ("im_32.bmp", ["-alpha", "on", "-channel", "A", "-evaluate", "set", "100%", "+channel",
                       "-type", "TrueColorAlpha", "BMP:"], "exact"),
    ]
    lines = []
    for name, args, compare in magick:
        path = os.path.join(outdir, name)
        subprocess.run([CONVERT, src] + args[:-1] + [args[-1] + path], check=True)
        lines.append((name, compare, magick_rgb(path)))

    image = Image.frombytes("RGB", (W, H), source_pixels())
    pillow = [
        ("pil_24.bmp", image),
        ("pil_8.bmp", image.quantize(200)),
        ("pil_grey.bmp", image.convert("L")),
        ("pil_1.bmp", image.convert("1")),
    ]
    for name, im in pillow:
        path = os.path.join(outdir, name)
        im.save(path)
        lines.append((name, "exact", pillow_rgb(path)))

    crafted(outdir, lines)
    with open(os.path.join(outdir, "manifest.txt"), "w") as f:
        for name, compare, rgb in lines:
            f.write("%s %d %d %s %s\n" % (name, W, H, compare, rgb.hex()))


if __name__ == "__main__":
    main()
