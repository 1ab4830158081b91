# An independent reader of module files: older-family presets, Module.sys layouts and the older-family
# Module.sys block. Prints "key value" lines.
# usage: read_module_file.py FILE preset|big|little|block|vmode|software|ntp-ruv|ntp-zol8000
import struct
import sys


def crc16_arc(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def trailer(data, end, out):
    t = data[end:end + 5]
    out.append("trailer %02x%02x version %d" % (t[0], t[1], t[2]))
    out.append("trailer_crc %s" % ("ok" if (t[3] << 8 | t[4]) == crc16_arc(data[:end]) else "bad"))


def texts(data, at, count):
    found = []
    for _ in range(count):
        n = data[at]
        found.append(data[at + 1:at + 1 + n].decode("latin-1"))
        at += 1 + n
    return found, at


def preset(data, out):
    out.append("size %d" % len(data))
    out.append("name %s" % data[1:1 + data[0]].decode("latin-1"))
    family = data[35] & 0x7F
    out.append("family %d" % family)
    rates = struct.unpack(">12i", data[55 + 20:55 + 68])
    out.append("rates0 " + " ".join(str(r) for r in rates))
    at = 385
    if family in (8, 9):
        for k in range(4):
            if family == 8 and k % 2:
                at += 6
                continue
            total = data[at + 2]
            found, at = texts(data, at + 6, 4)
            out.append("label%d %d %s" % (k, total, "|".join(found)))
    elif family == 11:
        for k in range(10):
            total = data[at + 2]
            found, at = texts(data, at + 6, 4)
            out.append("router%d %d %s" % (k, total, "|".join(found)))
    elif family == 13:
        at = 405
        for k in range(4):
            n = data[at + 32]
            out.append("osd%d %s" % (k, data[at + 50:at + 50 + n].decode("latin-1")))
            at += 52 + n
        at -= 1
    out.append("P %d" % at)
    out.append("tail " + data[at:at + 10].hex())
    trailer(data, at + 10, out)
    out.append("end %d" % (at + 15))


def system(data, order, out):
    word = lambda off: int.from_bytes(data[off:off + 2], order)
    out.append("size %d" % len(data))
    out.append("length %d" % word(0))
    out.append("crc %s" % ("ok" if word(2) == crc16_arc(data[4:]) else "bad"))


def block(data, out):
    out.append("size %d" % len(data))
    out.append("name %s" % data[1:1 + data[0]].decode("latin-1"))
    body = data[30:293]
    out.append("body_length %d" % int.from_bytes(body[0:2], "big"))
    out.append("body_crc %s" % ("ok" if int.from_bytes(body[2:4], "big") == crc16_arc(body[4:]) else "bad"))
    trailer(data, 293, out)


def vmode(data, out):
    system(data, "big", out)
    for k in range(10):
        r = data[4 + 32 * k:4 + 32 * (k + 1)]
        out.append("entry%d %dx%d %d" % (k + 1, int.from_bytes(r[5:7], "big"), int.from_bytes(r[7:9], "big"),
                                         int.from_bytes(r[11:13], "big")))


def software(data, out):
    system(data, "big", out)
    out.append("kind %d" % data[4])
    out.append("speakers " + " ".join(str(b) for b in data[4 + 19:4 + 23]))


def ntp(data, at, out):
    out.append("server %s" % ".".join(str(b) for b in data[at:at + 4]))
    out.append("gateway %s" % ".".join(str(b) for b in data[at + 4:at + 8]))
    out.append("interval %d" % struct.unpack(">H", data[at + 8:at + 10])[0])


def main():
    data = open(sys.argv[1], "rb").read()
    out = []
    kind = sys.argv[2]
    if kind == "preset":
        preset(data, out)
    elif kind == "block":
        block(data, out)
    elif kind == "vmode":
        vmode(data, out)
    elif kind == "software":
        software(data, out)
    elif kind == "ntp-ruv":
        ntp(data, 224, out)
    elif kind == "ntp-zol8000":
        ntp(data, 50, out)
    else:
        system(data, kind, out)
    print("\n".join(out))


main()
