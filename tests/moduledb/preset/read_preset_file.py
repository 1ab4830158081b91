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


def records(data, order, first, count_max, out, fields):
    """Walks the window records from `first`, each by its own length word, printing `fields`."""
    at = first
    k = 0
    length = struct.unpack(order + "H", data[:2])[0]
    while at + 2 <= length and k < count_max:
        n = struct.unpack(order + "H", data[at:at + 2])[0]
        if n == 0:
            break
        r = data[at:at + n]
        out.append("rec%d %s" % (k, fields(r, order)))
        at += n
        k += 1
    out.append("records %d" % k)
    out.append("end %d" % at)


def words(r, order, offsets):
    return " ".join(str(struct.unpack(order + "H", r[o:o + 2])[0]) for o in offsets)


def text(r, at, n):
    return r[at:at + n].split(b"\0")[0].decode("latin-1")


def zol8000(data, out):
    order = envelope(data, False, out)
    h = data[4:]
    hl = struct.unpack(">H", h[:2])[0]
    out.append("header %d kind %d mode %d fs %d fsimage %d labelmode %d" % (hl, h[2], h[3], h[4], h[5], h[6]))
    out.append("clock %s flags %d text %s" % (words(h, ">", (20, 22, 24, 26)), h[28], text(h, 38, 32)))
    out.append("layers " + " ".join(str(b) for b in h[11:19]))
    records(data, order, 4 + hl, 8, out, lambda r, o: "len %d geo %s crop %s adj %d %d %d src %d border %d %d "
            "label %d %d %s aspect %d crop_on %d meter %s" % (
                len(r), words(r, o, (2, 4, 6, 8)), words(r, o, (10, 12, 14, 16)), r[18], r[19], r[20], r[23],
                r[24], r[25], r[44], r[45], text(r, 46, 32), r[88], r[89],
                " ".join(str(b) for b in r[99:112])))


def ruv8004(data, out):
    order = envelope(data, False, out)
    h = data[4:]
    hl = struct.unpack(">H", h[:2])[0]
    out.append("header %d kind %d mode %d std %d fs %d fsimage %d" % (hl, h[2], h[4], h[5], h[6], h[7]))
    out.append("clock %s flags %d text %s" % (words(h, ">", (30, 32, 34, 36)), h[38], text(h, 49, 32)))
    records(data, order, 4 + hl, 4, out, lambda r, o: "len %d geo %s crop %s adj %d %d %d border %d label %s "
            "osd %s safe %d" % (len(r), words(r, o, (2, 4, 6, 8)), words(r, o, (10, 12, 14, 16)), r[18], r[19],
                                r[20], r[24], text(r, 37, 32), words(r, o, (98, 100, 102, 104, 106)), r[171]))


def little(data, out):
    order = envelope(data, True, out)
    h = data[4:]
    hl = struct.unpack("<H", h[:2])[0]
    out.append("header %d kind %d mode %d fs %d fsimage %d" % (hl, h[2], h[3], h[4], h[5]))
    records(data, order, 4 + hl, 8, out, lambda r, o: "len %d geo %s" % (len(r), words(r, o, (2, 4, 6, 8))))


def brennic(data, out):
    envelope(data, False, out)
    out.append("crop %s mode %d code %d label %s" % (words(data, ">", (7, 9, 11, 13)), data[25], data[28],
                                                    text(data, 33, 30)))
    out.append("meter %d %d %d %d" % (data[86], data[87], data[88], data[89]))
    out.append("roi %d %s" % (data[111], words(data, ">", range(112, 130, 2))))


def main():
    data = open(sys.argv[1], "rb").read()
    out = []
    {"teq": teq, "container": container, "zol8000": zol8000, "ruv8004": ruv8004, "ostrell": little,
     "ruv8001": little, "brennic": brennic}[sys.argv[2]](data, out)
    print("\n".join(out))


main()
