/*
 * Moves preset files between disk, module and the in-memory work areas. Loading reads a file into
 * a zero-padded buffer, compares its CRC and then either converts it to the older form or spreads
 * header and window records over the global work area of the module's type. Saving goes the other
 * way: a builder chosen by type fills an image, which is written to the mirror folder and,
 * depending on the target, sent to the module and loaded again through the host. The module's type
 * in G_Module also decides the byte order used when loading.
 */
#include "moduledb/preset/preset_file_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "moduledb/helpers.h"
#include "moduledb/mirror/module_listing.h"
#include "moduledb/mirror/path_names.h"
#include "moduledb/preset/preset_build.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/default_preset_blocks.h"
#include "moduledb/tables/globals.h"
#include "preset_file_support.h"

// May stay null: SavePresetFile tests it and then skips the reload.
PresetFileHost* G_pPresetFileHost = nullptr;

namespace {

// These types store words low byte first. The test is on the full type, so a type with bit 7 set
// reads as big-endian.
bool LittleEndianType(int type) {
    return type == 18 || type == 20;
}

// The loaded file: words and slices read only inside the bytes that were read.
class FileImage {
  public:
    // Keeps the pointer without copying, so the buffer must outlive this object.
    FileImage(const BYTE* bytes, int size, bool little) : p_(bytes), n_(size), le_(little) {}
    // Bytes 01 02 read as 258, or as 513 when little-endian. A word that does not fit inside the
    // file reads as 0.
    int Word(long at) const {
        if (at < 0 || at + 1 >= n_) return 0;
        return le_ ? p_[at] | (p_[at + 1] << 8) : (p_[at] << 8) | p_[at + 1];
    }
    // Copies at most `max` bytes from `at` into `to`, no further than the end of the file.
    void Copy(BYTE* to, long at, long count, long max) const {
        if (at < 0 || at >= n_) return;
        // The smallest of the stored length, the slot and the rest of the file wins. Bytes of the
        // slot beyond that keep what they held, which is why the areas are cleared beforehand.
        const long n = std::min({count, max, n_ - at});
        if (n > 0) std::memcpy(to, p_ + at, static_cast<size_t>(n));
    }

  private:
    const BYTE* p_;
    long n_;
    bool le_;
};

// The stored count drives loops over window slots, so it is limited to the slots one output has.
int WindowCount(const tmodule& m, int sid) {
    return std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
}

// Zeroes the header and the first `windows` records; later records keep their earlier contents.
template <typename Area> void ClearArea(Area& area, int windows) {
    std::memset(area.header, 0, sizeof area.header);
    std::memset(area.window, 0, static_cast<size_t>(windows) * sizeof area.window[0]);
}

// Header, then the window records one after another, each cut to its slot.
template <typename Area>
void CopyWindows(Area& area, const FileImage& file, int h, int headerMax, int windows) {
    file.Copy(area.header, 4, h, headerMax);
    long at = 4 + h;
    for (int i = 0; i < windows; ++i) {
        // A record begins with its own length, which counts the length word too. The step uses
        // that length and not the slot size, so an oversized record is cut but the next one is
        // still found: with h = 100, a first record of 200 bytes puts the second at 304. A length
        // of 0 leaves the remaining slots uncopied.
        const int length = file.Word(at);
        file.Copy(area.window[i], at, length, sizeof area.window[i]);
        at += length;
    }
}

void CopyTEQ(const FileImage& file, int h) {
    file.Copy(G_PresetTEQ8000.header, 4, h, kTEQHeaderSize);
    // The record sizes and counts come from the header just copied, so that copy has to stay
    // first.
    const PresetFields f(G_PresetTEQ8000.header, false);
    const int s = f.U16(2), t = f.U16(4);
    const int meters = std::min(f.U16(9), kTEQMaxWindows);
    const int labels = std::min(f.U16(11), kTEQMaxMeters);
    // Meter records come first and labels follow directly: with h = 60 and two 51-byte meters, the
    // meters are at 64 and 115 and the labels start at 166.
    long at = 4 + h;
    // The work area keeps the 51-byte meter records in its `label` slots, the 17-byte labels in `meter`.
    for (int k = 0; k < meters; ++k, at += s)
        file.Copy(G_PresetTEQ8000.label[k], at, s, kTEQLabelSize);
    for (int k = 0; k < labels; ++k, at += t)
        file.Copy(G_PresetTEQ8000.meter[k], at, t, kTEQMeterSize);
}

} // namespace

void LoadPresetImage(int link, int id, int sid, const BYTE* image, int size, int apply,
                     const std::string& path) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return;
    const tmodule& m = G_Module[link][id];
    const int type = m.I_Style;
    const bool little = LittleEndianType(type);
    // The buffer has its full size whatever the file's, so the header bytes below and the
    // converter can read past a short file and find zeros.
    std::vector<BYTE> buffer(kPresetLoadBufferSize, 0);
    const int n = std::clamp(size, 0, kPresetLoadBufferSize);
    if (n > 0) std::memcpy(buffer.data(), image, static_cast<size_t>(n));

    // Bytes 2..3 hold the CRC of everything from byte 4. Little-endian types store it swapped, so
    // 0x1234 is expected as 34 12. A mismatch shows a message and loading continues.
    WORD crc = n > 4 ? CRC16(buffer.data() + 4, n - 4) : 0;
    if (little) crc = static_cast<WORD>((crc >> 8) | (crc << 8));
    if (buffer[2] != (crc >> 8) || buffer[3] != (crc & 0xFF))
        ShowPresetMessage("Error", path + " preset file data -- CRC 16 failure\n", kPresetMbIconHand);

    if (apply == 0) {
        ConvertPresetToZOL4(link, id, buffer.data());
        return;
    }
    const FileImage file(buffer.data(), n, little);
    const int windows = WindowCount(m, sid);
    const int family = type & 0x7F;
    // The product mode is tested before the type. Here the first word is taken as the length of
    // the whole file, which is copied from byte 0 with its length and CRC words.
    if (G_ProductMode == 3) {
        std::memset(G_PresetBrennic, 0, sizeof G_PresetBrennic);
        file.Copy(G_PresetBrennic, 0, file.Word(0), sizeof G_PresetBrennic);
    } else if (type == 17) {
        ClearArea(G_PresetZOL8000, windows);
        // The order is clear, defaults, file: the file's bytes go in last and so win over anything
        // set before.
        SetDefaultWindowBlocks_ZOL8000(m.B_SubType, 0);
        CopyWindows(G_PresetZOL8000, file, file.Word(4), kZOL8000HeaderSize, windows);
    } else if (type == 18) {
        ClearArea(G_PresetOstrell, windows);
        SetDefaultInputBlocks_Ostrell(m.B_SubType);
        CopyWindows(G_PresetOstrell, file, file.Word(4), kOstrellHeaderSize, windows);
    } else if (family == 19) {
        std::memset(&G_PresetTEQ8000, 0, sizeof G_PresetTEQ8000);
        CopyTEQ(file, file.Word(4));
    } else if (type == 20) {
        ClearArea(G_PresetRUV8001, windows);
        CopyWindows(G_PresetRUV8001, file, file.Word(4), 17, windows);
    } else {
        // The remaining types clear all four windows, even when the module has fewer, and copy no
        // more than four.
        ClearArea(G_PresetRUV8004, 4);
        SetDefaultWindowBlocks_RUV8004();
        CopyWindows(G_PresetRUV8004, file, file.Word(4), kRUV8004HeaderSize, std::min(windows, 4));
    }
}

// Returns 0 when the file cannot be opened. A CRC mismatch or rejected indices still return 1, so
// the result does not tell whether the data was good.
BOOL LoadPresetFile(int link, int id, int sid, const std::string& path, int apply) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return 0;
    std::vector<BYTE> buffer(kPresetLoadBufferSize, 0);
    const auto n = static_cast<int>(std::fread(buffer.data(), 1, buffer.size(), in));
    std::fclose(in);
    LoadPresetImage(link, id, sid, buffer.data(), n, apply, path);
    return 1;
}

// Targets 1 to 3 also send the preset to the module, and 2 then loads it back through the host;
// other values stop at the PC file. Returns 1 when the PC file was written whole and any transfer
// succeeded.
BOOL SavePresetFile(int link, int id, int sid, int target, const std::string& name) {
    target &= 0xFF;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return 0;
    // The name becomes a file of the mirror folder: one path component, as for the older export.
    if (!IsSafePathComponent(name)) return 0;
    const tmodule& m = G_Module[link][id];
    const int type = m.I_Style;
    std::vector<BYTE> image(kPresetSaveBufferSize, 0);
    switch (type) {
    case 18:
        UpdataSaveIDImageData_Ostrell(link, id, sid, image.data(), target);
        break;
    case 17:
        UpdataSaveIDImageData_ZOL8000(link, id, sid, image.data());
        break;
    case 19:
        UpdataSaveIDImageData_TEQ8000(link, id, sid, image.data());
        break;
    case 20:
        UpdataSaveIDImageData_RUV8001(link, id, sid, image.data());
        break;
    default:
        UpdataSaveIDImageData_C21(link, id, sid, image.data());
        break;
    }
    const std::string folder = PresetMirrorFolder(link, id, sid);
    MakePresetFolders(folder);
    // The length is derived from the finished image, so this has to follow the builder; the cap
    // keeps later reads inside the buffer.
    const int length = std::min(PresetImageLength(type, image.data()), kPresetSaveBufferSize);
    // A PC file that could not be written is a failure, whatever the module then takes.
    const bool written = WritePresetFile(folder + name, image.data(), length);

    if (target >= 1 && target <= 3) {
        CZOL_Net& net = G_ZOLNet[link];
        std::vector<char> fileName(name.begin(), name.end());
        fileName.push_back('\0');
        // Each call takes a fresh copy and length, so a second attempt sends the same bytes as the
        // first.
        auto send = [&] {
            std::vector<BYTE> copy(image.begin(), image.begin() + length); // the transfer may write into it
            int n = length;
            return net.PLOX_ReadWriteFile(id, 0, fileName.data(), reinterpret_cast<char*>(copy.data()), &n,
                                          static_cast<unsigned char>(sid)) != 0;
        };
        if (!send()) {
            // Type 17 gets a wait before the single retry; the others retry at once.
            if (type == 17) WaitForZOL8000Module(link, id);
            if (!send()) {
                char text[64];
                // Numbers are shown from 1, so id 4 and sid 0 read "ID 5 Sid 1".
                if (type == 19 || type == 20)
                    std::snprintf(text, sizeof text, "ID %d Sid %d ", id + 1, sid + 1);
                else
                    std::snprintf(text, sizeof text, "ID %d ", id + 1);
                ShowPresetMessage("Error", text + name + " preset file save failure", kPresetMbIconHand);
                // The PC file written above stays in place, but the host is not asked to load it.
                return 0;
            }
        }
    }
    if (target == 2 && G_pPresetFileHost != nullptr) G_pPresetFileHost->LoadPresetFile(folder + name, 1);
    return written ? 1 : 0;
}
