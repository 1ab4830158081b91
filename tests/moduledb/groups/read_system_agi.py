# An independent reader of System.agi files: prints the parsed table and whether the CRC holds.
# usage: read_system_agi.py FILE little|big
import sys


def crc16_arc(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def main():
    data = open(sys.argv[1], "rb").read()
    order = "little" if sys.argv[2] == "little" else "big"
    word = lambda off: int.from_bytes(data[off:off + 2], order)
    total, crc = word(0), word(2)
    body = data[4:]
    print("total", total, "size", len(data))
    print("crc", "ok" if crc == crc16_arc(body) else "bad")
    hlen = word(4)
    groups = data[6]
    counts = [int.from_bytes(bytes([c]), "big", signed=True) for c in data[7:7 + max(0, min(groups, hlen - 3))]]
    print("header", hlen, "groups", groups)
    pos = 4 + hlen
    for g in range(groups):
        for _ in range(counts[g]):
            e = data[pos:pos + 14]
            print("member group=%d link_kind=%d link=%d ip=%d.%d.%d.%d id=%d sid=%d type=%d sub=%d kind=%d len=%d" % (
                e[8], e[2], e[3], e[4], e[5], e[6], e[7], e[9], e[10], e[11], e[12], e[13],
                int.from_bytes(e[0:2], order)))
            pos += int.from_bytes(e[0:2], order)
    print("end", pos)


main()
