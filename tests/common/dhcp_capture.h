// The boot service's DHCP reply as tshark decodes it: one datagram from port 67 to 68 written into a
// capture file (raw IPv4 link type), and the dissector's values of chosen fields.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace dhcp_capture {

using Bytes = std::vector<uint8_t>;

// Internet checksum: the data is summed as big-endian 16-bit words and an odd last byte counts as
// the high half of a zero-padded word. The result is a host value, so the caller stores its high
// byte first.
inline uint16_t Checksum(const uint8_t* p, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < n; i += 2)
        sum += static_cast<uint32_t>(p[i] << 8 | p[i + 1]);
    if (n & 1) sum += static_cast<uint32_t>(p[n - 1] << 8);
    // One fold can carry again: 0x1FFFF becomes 0x10000, and only the second pass gives 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// A capture file (raw IPv4 link type) of one UDP datagram 67 -> 68.
inline void WritePcap(const std::string& path, uint32_t source, const Bytes& payload) {
    // 20 bytes of IPv4 header without options and 8 of UDP header. The zero fill also leaves the
    // UDP checksum at 0, which in IPv4 means that none was computed.
    Bytes ip(28 + payload.size(), 0);
    ip[0] = 0x45;
    ip[2] = static_cast<uint8_t>(ip.size() >> 8);
    ip[3] = static_cast<uint8_t>(ip.size());
    ip[8] = 64;
    ip[9] = 17;
    for (int i = 0; i < 4; ++i) {
        // `source` holds its first octet in the top bits: 0x01020304 is written as 1, 2, 3, 4. The
        // destination is the broadcast address.
        ip[12 + i] = static_cast<uint8_t>(source >> (24 - 8 * i));
        ip[16 + i] = 0xFF;
    }
    // Taken after the other header fields are set and while bytes 10 and 11 are still zero, as the
    // checksum covers its own field as zero.
    const uint16_t c = Checksum(ip.data(), 20);
    ip[10] = static_cast<uint8_t>(c >> 8);
    ip[11] = static_cast<uint8_t>(c);
    ip[20] = 0;
    ip[21] = 67;
    ip[22] = 0;
    ip[23] = 68;
    ip[24] = static_cast<uint8_t>((8 + payload.size()) >> 8);
    ip[25] = static_cast<uint8_t>(8 + payload.size());
    std::copy(payload.begin(), payload.end(), ip.begin() + 28);
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    // The header goes out in host byte order; a reader learns that order from this magic number,
    // so nothing is swapped.
    u32(0xA1B2C3D4);
    u16(2);
    u16(4);
    u32(0);
    u32(0);
    u32(65535);
    u32(101); // raw IP
    u32(0);
    u32(0);
    u32(static_cast<uint32_t>(ip.size()));
    u32(static_cast<uint32_t>(ip.size()));
    f.write(reinterpret_cast<const char*>(ip.data()), static_cast<std::streamsize>(ip.size()));
}

inline bool HaveTshark() {
    return std::system("command -v tshark >/dev/null 2>&1") == 0;
}

// The dissector's values of the given fields, by field name.
inline std::map<std::string, std::string> Dissect(const std::string& pcap,
                                                  const std::vector<std::string>& fields) {
    std::string command = "tshark -r " + pcap + " -T fields -E separator=/t";
    for (const auto& f : fields)
        command += " -e " + f;
    std::map<std::string, std::string> out;
    std::FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    std::string line;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        line.append(buf, n);
    ::pclose(p);
    // Otherwise the newline would stay on the last field's value.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::stringstream s(line);
    std::string value;
    for (const auto& f : fields) {
        // A field the packet lacks is an empty column, so later values keep their places. No
        // output at all gives each field an empty string; the map is empty only when popen fails
        // or no field is asked for.
        std::getline(s, value, '\t');
        out[f] = value;
    }
    return out;
}

} // namespace dhcp_capture
