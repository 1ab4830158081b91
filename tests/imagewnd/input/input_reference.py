#!/ usr / bin / env python3
"""Outside references for the image menu's input commands.

signal NAME V1..V7   the 46-byte block ('<32s7H') as hex, then the report text as hex
zt G K I             the three tally texts, one a line
ini PATH             every key of the INI file as section|key|value
"""
import configparser
import struct
import sys

REPORT = ("%s\t\t\r\n\nDetailed description:\r\n\nH.frequency \t%.1f\tkHz\r\nV.frequency \t%.1f\tHz\r\n"
          "H.total \t\t%d\tPixel\r\nV.total \t\t%d\tLine\r\nH.start \t\t%d\tPixel\r\nV.start \t\t%d\tLine\r\n"
          "Timing Flag \t0x%x")


def signal(name, values):
    hf, vf, vt, ht, hs, vs, flag = values
    print(struct.pack('<32s7H', name.encode(), *values).hex())
    shown = name.encode()[:32].decode()
    print((REPORT % (shown, hf * 0.1, vf * 0.1, ht, vt, hs, vs, flag)).encode().hex())


def main():
    cmd = sys.argv[1]
    if cmd == 'signal':
        signal(sys.argv[2], [int(v) for v in sys.argv[3:10]])
    elif cmd == 'zt':
        g, k, i = (int(v) for v in sys.argv[2:5])
        for kind in (1, 2, 3):
            print("zt %.2d%.2d%.2d %d 0" % (g, k, i, kind))
    elif cmd == 'ini':
        cp = configparser.ConfigParser(interpolation=None)
        cp.optionxform = str
        cp.read(sys.argv[2])
        for section in cp.sections():
            for key, value in cp.items(section):
                print("%s|%s|%s" % (section, key, value))


main()
