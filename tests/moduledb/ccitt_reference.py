# Writes the CCITT CRC reference values of Python's binascii as a C++ header.
import binascii
import sys

inputs = [b"", b"abc", b"123456789", bytes(range(256)), b"\xff" * 64,
          bytes((i * 37 + 11) & 0xFF for i in range(1000))]
with open(sys.argv[1], "w") as out:
    out.write("// Generated at configure time from binascii.crc_hqx(data, 0x1021).\n#pragma once\n")
    out.write("#include <vector>\n#include <cstdint>\nstruct CcittCase { std::vector<uint8_t> data; unsigned crc; };\n")
    out.write("inline const std::vector<CcittCase> kCcittCases = {\n")
    for data in inputs:
        out.write("  {{%s}, 0x%04X},\n" % (", ".join(str(b) for b in data), binascii.crc_hqx(data, 0x1021)))
    out.write("};\n")
