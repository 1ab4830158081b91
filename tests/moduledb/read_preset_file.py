# An independent reader of binary module preset files: the envelope (length, CRC-16/ARC of bytes 4 on)
# and the fields of each layout. Prints "key value" lines.
# usage: read_preset_file.py FILE teq|zol8000|ruv8004|ostrell|ruv8001|brennic|container
import struct
import sys


def crc16_arc(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def envelope(data, little, out):
    order = "<" if little else ">"
    length, crc = struct.unpack(order + "HH", data[:4])
    out.append("size %d" % len(data))
    out.append("length %d" % length)
    out.append("crc %s" % ("ok" if crc == crc16_arc(data[4:length]) else "bad"))
    return order


def teq(data, out):
    envelope(data, False, out)
    h = data[4:160]
    header, s, t = struct.unpack(">HHH", h[:6])
    meters, labels = struct.unpack(">HH", h[9:13])
    out.append("header %d meter_size %d label_size %d mode %d byte7 %d" % (header, s, t, h[6], h[7]))
    out.append("meters %d labels %d" % (meters, labels))
    out.append("labels_of_meter0 %d" % struct.unpack(">H", h[13:15])[0])
    out.append("mask %d" % h[141])
    at = 4 + header
    for k in range(meters):
        r = data[at:at + min(s, 51)]
        name = r[16:].split(b"\0")[0].decode("latin-1")
        x, y, w, hh = struct.unpack(">HHHH", r[2:10])
        out.append("meter%d flags %d pos %d %d %d %d w10 %d b12 %d b15 %d name %s" %
                   (k, r[0], x, y, w, hh, struct.unpack(">H", r[10:12])[0], r[12], r[15], name))
        at += min(s, 51)
    rows = []
    for k in range(labels):
        r = data[at:at + t]
        rows.append("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d" % (
            r[0], r[1], struct.unpack(">H", r[2:4])[0], struct.unpack(">H", r[4:6])[0],
            struct.unpack(">H", r[6:8])[0], struct.unpack(">H", r[8:10])[0],
            struct.unpack(">H", r[10:12])[0], r[12], r[14], r[15], r[16]))
        at += t
    out.append("label_rows " + " ".join(rows))
    out.append("end %d" % at)


def container(data, out):
    total = struct.unpack(">H", data[:2])[0]
    out.append("total %d" % total)
    at = 2
    k = 0
    while at < 2 + total:
        length = struct.unpack(">H", data[at:at + 2])[0]
        part = data[at:at + length]
        crc = struct.unpack(">H", part[2:4])[0]
        out.append("file%d length %d crc %s mask %d" %
                   (k, length, "ok" if crc == crc16_arc(part[4:]) else "bad", part[4 + 141]))
        at += length
        k += 1
    out.append("files %d" % k)


def main():
    data = open(sys.argv[1], "rb").read()
    out = []
    {"teq": teq, "container": container}[sys.argv[2]](data, out)
    print("\n".join(out))


main()
