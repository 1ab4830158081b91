# Writes an older-family preset file with the 5-byte trailer 5A A5 version CRC-high CRC-low, the CRC
# being CRC-16/ARC over every byte in front of the trailer (computed here, not by the program).
# usage: make_trailer_preset.py OUT SIZE VERSION good|bad|none [EXTRA]
#   none: SIZE bytes without a trailer; EXTRA: bytes appended after the trailer.
import sys


def crc16_arc(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


assert crc16_arc(b"123456789") == 0xBB3D

out, size, version, kind = sys.argv[1], int(sys.argv[2]), int(sys.argv[3], 0), sys.argv[4]
extra = int(sys.argv[5]) if len(sys.argv) > 5 else 0
if kind == "none":
    data = bytes((k * 7 + 3) & 0xFF for k in range(size))
else:
    body = bytes((k * 7 + 3) & 0xFF for k in range(size - 5))
    crc = crc16_arc(body)
    if kind == "bad":
        crc ^= 0x0101
    data = body + bytes([0x5A, 0xA5, version, crc >> 8, crc & 0xFF])
data += bytes(0x11 for _ in range(extra))
with open(out, "wb") as f:
    f.write(data)
