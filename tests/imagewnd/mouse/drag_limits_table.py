#!/usr/bin/python3
# Rows of the frame-drag limit table in frame_drag_test.cpp: single-precision factors (struct 'f')
# over the client area snapped to the 64 x 36 grid of a 1920 x 1080 screen.
import struct


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def snap(size, step):
    half = step // 2
    if size % step < half:
        return size // step * step
    return (size + half - 1) // step * step


def rnd(x):
    return int(x + 0.5)


CASES = [("F15Pal1080", 15, 0, 0, 1920, 1080, 1, 816, 465),
         ("F15Ntsc1080", 15, 0, 0, 1920, 1080, 0, 816, 465),
         ("F15Ch540", 15, 0, 0, 1920, 1080, 0, 816, 540),
         ("F15W2048", 15, 0, 1, 2048, 1200, 1, 816, 465),
         ("F15W1360", 15, 0, 2, 1360, 768, 1, 816, 465),
         ("F15W800", 15, 0, 0, 800, 600, 1, 816, 465),
         ("F15Unlisted", 15, 0, 0, 1000, 1080, 1, 816, 465),
         ("T18Image4", 18, 0x80, 4, 1920, 1080, 1, 816, 465),
         ("T18Large", 18, 0xC0, 0, 1920, 1080, 1, 816, 465),
         ("F13HDMinHD", 13, 0, 0, 1920, 1080, 1, 816, 465)]

for name, typ, sub, img, W, H, z, cw, ch in CASES:
    sw, sh = snap(cw, 1920 // 30), snap(ch, 1080 // 30)
    WD2, HD2, MinWD, MinHD = 2000, 2000, 0, 0  # the stored values
    if typ == 18 and img == 4:
        WD2, HD2 = sw, sh
        if W in (800, 1024, 1280, 1360, 1366, 1392, 1440, 1600, 1680, 1920):
            MinWD = int(sw * f32(128.0 / (1366 if W == 1360 else W)))
        k = 80 if W <= 1120 else 92 if W <= 1328 else 110 if W <= 1600 else 132
        MinHD = int(sh * k / (H // 2))
    else:
        w, h = sw - (sw & 1), sh - (sh & 1)
        if typ != 18 and H in (720, 768, 800, 900, 1024, 1050, 1080, 1200):
            MinHD = rnd(h * 80 * f32(2.0 / H))  # signal type 0: base height 80
        if typ & 0x7F == 15 or typ == 18:
            Q, G = 408.0, 232.5
            if z == 0:
                G = 230.0 if typ == 18 else 232.5
            if z == 1:
                G = 280.0
            if typ == 18 and (sub & 0x7F) == 0x40:
                Q, G = 480.0, (300.0 if sub == 0x40 else 270.0)
            if W in (1024, 1280, 1360, 1366, 1392, 1440, 1600, 1680, 1920, 2048):
                WD2 = rnd(Q * w * f32(2.0 / (1366 if W == 1360 else W)))
            elif W == 800:
                WD2 = sw
            if H in (600, 720, 768, 800, 900, 1024, 1050, 1080, 1200):
                HD2 = rnd(G * h * f32(2.0 / H))
    print('LimitCase{"%s", %d, 0x%02X, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d},' %
          (name, typ, sub, img, W, H, z, cw, ch, WD2, HD2, MinWD, MinHD))
