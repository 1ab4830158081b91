/*
 * Sends firmware, picture and logo files to a module through the network object of its link. Each
 * upload checks the link and module numbers first, builds its data in memory and passes it to
 * G_ZOLNet[link]. UpdataEPC1File also translates the file's name through kFlashNames, since the
 * module is addressed by a fixed flash name or slot number rather than by the name on disk. Apart
 * from the BIOS image, the data begins with its byte count. Refused input and files that cannot be
 * opened give 0.
 */
#include "moduledb/mirror/firmware_files.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "moduledb/helpers.h"
#include "moduledb/mirror/transfer_progress.h"
#include "moduledb/tables/globals.h"

namespace {

// One rule of the name table: a file name that begins with one of the prefixes is replaced by
// name, and slot goes along when it is not 0.
struct tflashname {
    std::initializer_list<const char*> prefixes;
    bool anyCase;
    const char* name;
    int slot; // 0: the row sets none
    // The CF1601 rows leave "CF1601H" names to their own rows: without this an "H" file ended under the
    // plain CF1601 name.
    bool notBeforeH = false;
};

// The order of the rows matters, as FlashFileName runs through the whole table and later rows see
// the name an earlier row has set. "KV-RUVLOGO-SCREEN" must stay above "KV-RUVLOGO": it turns into
// "KV-RUV-FLASH-56", which the shorter prefix no longer fits, so slot 56 holds instead of 47.
const tflashname kFlashNames[] = {
    {{"KV-RUV-Clock"}, false, "KV-RUV-FLASH-22", 22},
    {{"KV-RUVLOGO-SCREEN"}, false, "KV-RUV-FLASH-56", 56},
    {{"KV-RUV-8004MB-D"}, false, "KV-RUV-FLASH-1", 1},
    {{"KV-TEQ-8000MB"}, false, "KV-RUV-FLASH-1", 1},
    {{"KV-RUV-8004UB"}, false, "KV-RUV-FLASH-33", 33},
    {{"KV-RUV8000-DATA"}, false, "KV-RUV-FLASH-15", 15},
    {{"KV-TEQ8000-Meter"}, false, "KV-TEQ8000-Meter.OSD", 0},
    {{"KV-RUVLOGO"}, false, "KV-RUV-FLASH-47", 47},
    {{"KV-RUV-8004MB-A"}, false, "KV-RUV-FLASH-65", 65},
    {{"KV-ZOL-8000MB"}, false, "KV-ZOL-8000MB.rbf", 0},
    {{"KV-ZOL-8000UB-B"}, false, "KV-ZOL-8000UB-B.rbf", 0},
    {{"KV-Ostrell2x2v-UBFPGA"}, false, "KV-ZOL-8000UB-B.rbf", 0},
    {{"KV-Ostrell2x2v-UB1601"}, false, "KV-ZOL8000-1601.bin", 0},
    {{"KV-Ostrell2x2v-UB-CF1601"}, false, "KV-ZOL8000-CF1601.bin", 0, true},
    {{"KV-HYD2x2v-UB-CF1601", "KV-HYD2x2V-UB-CF1601"}, false, "KV-ZOL8000-CF1601.bin", 0, true},
    {{"KV-Ostrell2x2v-UB-CF1601H"}, false, "KV-ZOL8000-CF1601H.bin", 0},
    {{"KV-HYD2x2v-UB-CF1601H", "KV-HYD2x2V-UB-CF1601H"}, false, "KV-ZOL8000-CF1601H.bin", 0},
    {{"KV-HYD2x2V-UB-1601"}, true, "KV-HYD2x2V-UB-1601.bin", 0},
    {{"KV-HYD2x2V-UB-FPGA"}, true, "KV-HYD2x2V-UB-FPGA.rbf", 0},
    {{"KV-Halvard-2x2V-UB-1601"}, true, "KV-HYD2x2V-UB-1601.bin", 0},
    {{"KV-Halvard-2x2V-UB-FPGA"}, true, "KV-HYD2x2V-UB-FPGA.rbf", 0},
    {{"KV-Halvard-2H2U-UB-FPGA"}, false, "KV-Halvard-2H2U-UB-FPGA.rbf", 0},
    {{"KV-Ostrell4x1v-UB", "KV-Ostrell4U1v-UB"}, false, "KV-Ostrell-UB.rbf", 0},
    {{"KV-ZOL8000-CF1601"}, false, "KV-ZOL8000-CF1601.bin", 0, true},
    {{"KV-Ostrell4U1v-CPLD"}, false, "KV-Ostrell4U1v-CPLD.jbc", 0},
    {{"KV-Halvard-2x2V-CPLD"}, false, "KV-Halvard-2x2V-CPLD.jbc", 0},
    {{"KV-Halvard-2H2U-CPLD"}, false, "KV-Halvard-2H2U-CPLD.jbc", 0},
    {{"KV-Halvard-4H-CPLD"}, false, "KV-Halvard-4H-CPLD.jbc", 0},
    {{"KV-Halvard-4H-UB-FPGA"}, true, "KV-Halvard-4H-UB-FPGA.rbf", 0},
    {{"KV-Halvard-4H-BACKGROUND"}, true, "KV-Halvard-4H-BACKGROUND.osd", 0},
    {{"KV-Halvard-4H-LOGO"}, true, "KV-Halvard-4H-LOGO.osd", 0},
    {{"KV-ZOL-8000UB-S"}, false, "KV-ZOL-8000UB-S.rbf", 0},
    {{"KV-Brennic-C-HSS-FPGA"}, false, "KV-Brennic-C-HSS-FPGA.pof", 0},
    {{"KV-Brennic-C-SHS-FPGA"}, false, "KV-Brennic-C-SHS-FPGA.pof", 0},
    {{"KV-Brennic-C-A-FPGA"}, false, "KV-Brennic-C-A-FPGA.pof", 0},
    {{"KV-Brennic-C-A-FPF"}, false, "KV-Brennic-C-A-EPF.bin", 0},
};

bool RowMatches(const tflashname& row, const std::string& name) {
    for (const char* prefix : row.prefixes) {
        const std::size_t k = std::strlen(prefix);
        if (name.size() < k) continue;
        const bool same =
            row.anyCase ? strncasecmp(name.c_str(), prefix, k) == 0 : name.compare(0, k, prefix) == 0;
        // name[k] is the character right after the prefix, so the row for "KV-ZOL8000-CF1601"
        // passes over "KV-ZOL8000-CF1601H.bin" but takes "KV-ZOL8000-CF1601.bin".
        if (same && !(row.notBeforeH && name.size() > k && name[k] == 'H')) return true;
    }
    return false;
}

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

void CannotOpen(const std::string& path, bool trace) {
    const std::string text = path + "\nUnable to open file!!";
    if (G_pControlProgress != nullptr) G_pControlProgress->ShowError(text, false);
    if (trace) Trace(text);
}

// Compares whole names, ignoring case. The two 4H names come out of FlashFileName in this form,
// while the 2H2U names have no row in the table and must arrive spelled like this.
bool IsHalvardOSD(const std::string& name) {
    for (const char* osd : {"KV-Halvard-4H-BACKGROUND.osd", "KV-Halvard-4H-LOGO.osd",
                            "KV-Halvard-2H2U-BACKGROUND.osd", "KV-Halvard-2H2U-LOGO.osd"})
        if (strcasecmp(name.c_str(), osd) == 0) return true;
    return false;
}

// Must run before G_ZOLNet is indexed: both numbers are limited to 0 to 14.
bool ValidLink(int link, int moduleId) {
    return link >= 0 && link < 15 && moduleId >= 0 && moduleId < 15;
}

// The upload block: the 32-bit little-endian count, then the bytes.
void PutCount(std::vector<char>& block, std::size_t n) {
    // Lowest byte first: 300 is 0x12C and is stored as 2C 01 00 00. The block must already hold
    // four bytes.
    for (int i = 0; i < 4; ++i)
        block[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
}

} // namespace

std::string FlashFileName(const std::string& name, int* slot) {
    std::string current = name;
    int found = 0;
    for (const tflashname& row : kFlashNames) {
        if (!RowMatches(row, current)) continue;
        current = row.name;
        // Rows with slot 0 leave an earlier slot alone, so a slot once found survives later
        // renames.
        if (row.slot != 0) found = row.slot;
    }
    if (slot != nullptr) *slot = found;
    return current;
}

BOOL UploadBIOSFile(int link, int moduleId, const std::string& path, const std::string& name) {
    if (!ValidLink(link, moduleId) || name.size() > kFlashNameMax) return 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        CannotOpen(path, false);
        return 0;
    }
    // A file longer than kBIOSFileReadMax is cut at that length. The image goes without a count in
    // front and under the name as given.
    std::vector<char> image(kBIOSFileReadMax, 0);
    const std::size_t n = std::fread(image.data(), 1, image.size(), file);
    std::fclose(file);
    std::string text = name;
    return G_ZOLNet[link].PLOX_UploadBIOS(moduleId, text.data(), image.data(), n);
}

BOOL UploadEPC1Font(int link, int moduleId, const std::string& name, const BYTE* data, unsigned n,
                    HWND progress) {
    // Null data is accepted only with n = 0. The size limit leaves room for the four count bytes,
    // so the finished block is at most kEPC1FontBlockSize.
    if (!ValidLink(link, moduleId) || name.size() > kFlashNameMax || (data == nullptr && n > 0) ||
        n > kEPC1FontBlockSize - 4)
        return 0;
    std::vector<char> block(static_cast<std::size_t>(n) + 4, 0);
    PutCount(block, n);
    if (n > 0) std::memcpy(block.data() + 4, data, n);
    Trace("Do PLOX_Upload_EPC1_Font " + name);
    std::string text = name;
    if (G_ZOLNet[link].PLOX_Upload_EPC1_Font(moduleId, text.data(), block.data(), n + 4, progress, 0,
                                             65536) == 0) {
        Trace("PLOX_Upload_EPC1_Font Error");
        return 0;
    }
    return 1;
}

BOOL UpdataEPC1File(int link, int moduleId, const std::string& path, const std::string& name, HWND progress,
                    BYTE kind) {
    if (!ValidLink(link, moduleId)) return 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        CannotOpen(path, true);
        return 0;
    }
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    // The C-A files begin with a 20-byte header that the module does not take.
    const long skip = name.size() >= 19 && strncasecmp(name.c_str(), "KV-Brennic-C-A-FPGA", 19) == 0 ? 20 : 0;
    // Reading starts behind the header, so n and not length is the number to send: a C-A file of
    // 1000 bytes gets a block of 1010, delivers 980 and is sent as 984 with its count.
    std::fseek(file, skip, SEEK_SET);
    std::vector<char> block(static_cast<std::size_t>(length > 0 ? length : 0) + 10, 0);
    const std::size_t n = std::fread(block.data() + 4, 1, block.size() - 10, file);
    std::fclose(file);
    PutCount(block, n);

    int slot = 0;
    std::string flashName = FlashFileName(name, &slot);
    // Checked only after the translation, because a long name on disk may become a short flash
    // name.
    if (flashName.size() > kFlashNameMax) {
        Trace("PLOX_Upload_EPC1_Font Error");
        return 0;
    }
    Trace("Do PLOX_Upload_EPC1_Font " + flashName);
    // Starts at 0, so a version that is not filled in counts as old and selects the size 65536.
    unsigned long fw = 0;
    G_ZOLNet[link].GetBIOSver(moduleId, &fw);
    const bool small = IsHalvardOSD(flashName) && fw >= 0x20110520u;
    const char byteArgument = small ? 2 : 0;
    const unsigned long sizeArgument = small ? 1280 : 65536;
    CZOL_Net& net = G_ZOLNet[link];
    // Kind 2 addresses its target by slot and sends no name; the other kinds go by flash name and
    // leave the slot unused.
    const int result = kind == 2
                           ? net.PLOX_Upload_ScreenLogo_Slave(moduleId, block.data(), n + 4, progress, 4096,
                                                              static_cast<unsigned short>(slot), 1)
                           : net.PLOX_Upload_EPC1_Font(moduleId, flashName.data(), block.data(), n + 4,
                                                       progress, byteArgument, sizeArgument);
    if (result == 0) {
        Trace("PLOX_Upload_EPC1_Font Error");
        return 0;
    }
    return 1;
}
