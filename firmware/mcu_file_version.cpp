// The version text of an MCU firmware file: its records placed in an image, then the "V?.??.g2"
// pattern searched below 0x1E00.
#include <cstdio>
#include <vector>

#include "firmware/hex_records.h"
#include "firmware/mcu_file_version.h"
#include "firmware/update_bios.h"

namespace {

constexpr size_t kFileBytes = 40960;
constexpr size_t kImageBytes = 15000;
constexpr int kSearchEnd = 7680; // 0x1E00

} // namespace

void D_UpdataBIOS::ReadMCUFileVersion() {
    SetText(1702, "");
    const std::string text = MCUFileVersionText(m_Files[kMCU].path);
    if (!text.empty()) SetText(IDC_CB_VERSION, text);
}

std::string MCUFileVersionText(const std::string& path) {
    if (path.empty()) return {};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::string text(kFileBytes, '\0');
    text.resize(std::fread(text.data(), 1, kFileBytes, f));
    std::fclose(f);

    // Lines that end in CR LF; only data records place bytes.
    std::vector<unsigned char> image(kImageBytes, 0);
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        MCURecordText r;
        if (!ParseHexRecordText(r, text.substr(start, end - start)) || r.type != 0 || r.address >= kSearchEnd)
            continue;
        for (int i = 0; i < r.count && size_t(r.address + i) < kImageBytes; ++i)
            image[size_t(r.address + i)] = static_cast<unsigned char>(HexByteAt(r.text, 2 * size_t(i)));
    }
    // After a failed test the search goes on after the position tested last.
    static constexpr struct {
        int offset;
        char c;
    } kPattern[] = {{2, '.'}, {5, '.'}, {6, 'g'}, {7, '2'}};
    for (int at = 0; at < kSearchEnd;) {
        if (image[size_t(at)] != 'V') {
            ++at;
            continue;
        }
        int failed = -1;
        for (const auto& p : kPattern)
            if (image[size_t(at + p.offset)] != p.c) {
                failed = p.offset;
                break;
            }
        if (failed < 0) {
            std::string version;
            for (int i = 0; i < 19 && image[size_t(at + i)]; ++i)
                version += static_cast<char>(image[size_t(at + i)]);
            return "Versioc : " + version;
        }
        at += failed + 1;
    }
    return {};
}
