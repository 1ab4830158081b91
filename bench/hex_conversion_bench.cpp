// Time and peak memory of the HEX conversions on large images: HexToBin on its largest (2 MB) image,
// HexToBankedBin on a 4 MB one, each written by objcopy with 16-byte records.
//   hex_conversion_bench
#include <QApplication>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "firmware/update_bios.h"
#include "moduledb/tables/globals.h"

namespace {

// Measures the time and peak memory of two HEX conversions. main writes both input files into a
// temporary folder, creates the dialog that owns the conversions, and calls them one after the
// other. The peak is that of the whole process and never falls, so the smaller image goes first
// and the second figure also covers what came before it.
long PeakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux gives this value in KiB.
    return u.ru_maxrss;
}

// A HEX line with its checksum.
std::string Line(unsigned address, unsigned type, const unsigned char* data, unsigned count) {
    char text[64];
    std::snprintf(text, sizeof text, ":%02X%04X%02X", count, address, type);
    std::string line = text;
    unsigned sum = count + (address >> 8) + (address & 0xFF) + type;
    for (unsigned i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "%02X", data[i]);
        line += text;
        sum += data[i];
    }
    // The checksum brings the sum of all record bytes to a multiple of 256: a sum of 0x10 gives
    // F0. The outer remainder turns 256 into 00.
    std::snprintf(text, sizeof text, "%02X\n", (256 - sum % 256) % 256);
    return line + text;
}

// The largest HexToBin input: 31 linear segments of data, then the sixteen-zero line that ends the
// image in the 32nd.
std::string MakeMarkedHex(const std::string& folder, const std::string& name) {
    const std::string hex = folder + "/" + name;
    std::ofstream out(hex);
    unsigned char data[16];
    for (unsigned segment = 0; segment < 31; ++segment) {
        const unsigned char upper[2] = {0, static_cast<unsigned char>(segment)};
        // A type 04 record sets the upper 16 address bits, so segment 1 starts at 0x00010000. The
        // 31 segments hold 2031616 bytes.
        out << Line(0, 4, upper, 2);
        for (unsigned a = 0; a < 65536; a += 16) {
            // Values stay below 251, and 'V' (86) is replaced by 1, so that byte does not occur in
            // the data.
            for (unsigned i = 0; i < 16; ++i)
                data[i] =
                    static_cast<unsigned char>((a + i + segment) % 251 == 'V' ? 1 : (a + i + segment) % 251);
            out << Line(a, 0, data, 16);
        }
    }
    const unsigned char last[2] = {0, 31};
    out << Line(0, 4, last, 2) << ":1000000000000000000000000000000000000000F0\n:00000001FF\n";
    return hex;
}

// A HEX file of `bytes` bytes from objcopy (type-02 segments at each 64 KB).
std::string MakeHex(const std::string& folder, const std::string& name, size_t bytes) {
    const std::string bin = folder + "/image.bin", hex = folder + "/" + name;
    std::string data(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<char>((i * 131 + 7) % 251 == 'V' ? 1 : (i * 131 + 7) % 251);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // objcopy reads it.
    std::ofstream(bin, std::ios::binary) << data;
    const std::string command = "objcopy -I binary -O ihex '" + bin + "' '" + hex + "'";
    // An empty name reports the failure, and main then stops.
    if (std::system(command.c_str()) != 0) return {};
    return hex;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // mkdtemp writes the final name into this array, so it must be writable and outlive folder,
    // which points into it.
    char pattern[] = "/tmp/hex-bench-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) return 1;
    G_DataRoot = folder;
    std::filesystem::create_directories(std::string(folder) + G_DataFolder);
    G_InitialDataIni = std::string(folder) + "/JRPInitialdata.ini";

    const std::string small = MakeMarkedHex(folder, "KV-Ostrell-1601-bench.hex");
    const std::string big = MakeHex(folder, "KV-RUV8668-bench.hex", 4 * 1024 * 1024);
    if (small.empty() || big.empty()) return 1;
    D_UpdataBIOS dialog(nullptr, 1);
    dialog.Create(D_UpdataBIOS::IDD);
    // Taken after the inputs are made, so that their memory is already part of the starting
    // figure.
    const long before = PeakKiB();
    auto start = std::chrono::steady_clock::now();
    dialog.HexToBin(small, "KV-Ostrell-1601-bench.hex", 1);
    std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
    std::printf("HexToBin, 2 MB image:         %.1f ms, peak %ld KiB (before %ld KiB)\n", ms.count(),
                PeakKiB(), before);
    start = std::chrono::steady_clock::now();
    dialog.HexToBankedBin(big, "KV-RUV8668-bench.hex", 1);
    ms = std::chrono::steady_clock::now() - start;
    std::printf("HexToBankedBin, 4 MB image:   %.1f ms, peak %ld KiB\n", ms.count(), PeakKiB());
    dialog.DestroyWindow();
    std::filesystem::remove_all(folder);
    return 0;
}
