// A ZOL-8000 output follows its resolution: the record, "Latest" and every stored preset, or the module
// refits its own and the PC downloads them.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "ctrl_zol/czol_net.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/preset_build.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "platform/clock.h"
#include "presets/preset_layout.h"
#include "presets/zol8000_refit.h"
#include "resolution_io.h"

namespace {

constexpr std::size_t kModeByte = 7; // header byte 3
constexpr std::size_t kBrennicModeByte = 28;
constexpr int kLatestRetries = 5;
// Thresholds for the module's m_BIOSver value, compared as plain numbers.
constexpr DWORD kOwnRefitFrom = 0x20090428, kRefitCommandFrom = 0x20100413, kFullScreenFitBefore = 0x20111110;
constexpr BYTE kFixedResolution = 0x20;
constexpr char kRefitPresets = 34;

bool IsBrennic(const tmodule& m) {
    return m.B_SubType >= 120 && m.B_SubType <= 122;
}

// "Latest" read, and read again after 500 ms at most five more times.
bool ReadLatestWithRetries(int id, int sid, std::vector<BYTE>* out, std::size_t least) {
    // The first try has no delay, so a complete failure costs six reads and 2.5 seconds of sleep.
    // A reply must be longer than `least`, which makes the byte at that index readable for the
    // caller.
    for (int k = 0; k <= kLatestRetries; ++k) {
        if (k > 0) Sleep(500);
        if (ReadFromModule(id, "Latest", sid, out) && out->size() > least) return true;
    }
    return false;
}

void Trace(const char* format, int value) {
    char line[64];
    std::snprintf(line, sizeof line, format, value);
    TraceDataEx(0, line, 0, nullptr, 0);
}

int RecordedCode(const tmodule& m, int sid) {
    // The clamp turns a recorded index outside the table into the nearest valid one.
    return G_OutputModeCode[std::clamp(m.B_OutputMode[sid], 0, kOutputModeCount - 1)];
}

void StoreModeIndex(tmodule& m, int sid, int code) {
    const int x = OutputModeIndexOfCode(code);
    // An unknown code leaves the recorded mode as it was.
    if (x >= 0) m.B_OutputMode[sid] = x;
}

// The module's custom modes (codes 58 to 67) take their sizes from its custom timings.
tsize ModeSize(int id, int code) {
    // Codes 58 to 67 select custom timings 0 to 9.
    if (code >= 58 && code <= 67) return ManualVModeSize(id, code - 58);
    const int x = OutputModeIndexOfCode(code);
    // An unknown code yields 0 by 0, so the size must be tested before it is used as a divisor.
    return x >= 0 ? G_OutputModeSize[x] : tsize{0, 0};
}

std::vector<BYTE> BuiltImage(int link, int id, int sid, void (*build)(int, int, int, BYTE*)) {
    std::vector<BYTE> image(kReplyBufSize, 0);
    build(link, id, sid, image.data());
    // The builder puts the image's length in the first two bytes, high byte first: 0x01 0x2C means
    // 300. The image is cut to it and can never exceed the buffer.
    image.resize(std::min<std::size_t>(image.size(), std::size_t(image[0] << 8 | image[1])));
    return image;
}

void WriteLatest(int id, int sid, const std::string& folder, const std::vector<BYTE>& file) {
    // In simulation neither the PC copy nor the module is written.
    if (G_SimulationMode != 0) return;
    WritePcPreset(folder + "Latest", file);
    WriteToModule(id, "Latest", file, sid);
}

} // namespace

// The mode steers the run: 1 skips "Latest" and only refits stored presets to modeCode, 3 imposes
// modeCode on both, and other values follow the module's own mode, or the recorded one in
// simulation. Mode 4 also reloads without a relayout. On the longer path each return must close
// the progress window first.
bool W_ControlWnd::RetrieveResolution(int id, int subID, int mode, int modeCode, int /*extra*/) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || subID < 0 || subID >= kOutputs)
        return false;
    tmodule& m = G_Module[link][id];
    const std::string folder = RefitFolder(id, subID);
    auto reload = [&](int forceSend) {
        // The flag is up only while "Latest" is loaded and is down again before the relayout
        // starts.
        m_KeepModuleResolution = 1;
        if (G_pPresetFileHost) G_pPresetFileHost->LoadPresetFile(folder + "Latest", 0);
        m_KeepModuleResolution = 0;
        if (mode != 4) RelayoutControlWindow(this, link, id, 255, forceSend, 1, subID);
    };
    std::vector<BYTE> latest;
    if (IsBrennic(m)) {
        // 1.
        if (!ReadLatestWithRetries(id, subID, &latest, kBrennicModeByte)) {
            MessageBoxStr("Retrieve resolution failure!!", "Error", MB_OK | MB_ICONHAND);
            return false;
        }
        // 2.
        Trace("SystemSet.VMode :  %d", latest[kBrennicModeByte]);
        StoreModeIndex(m, subID, mode == 3 ? modeCode : latest[kBrennicModeByte]);
        // 3, 4.
        WriteLatest(id, subID, folder, BuiltImage(link, id, subID, UpdataSaveIDImageData_Brennic));
        // Must follow WriteLatest, because the reload takes "Latest" from the PC folder.
        reload(1);
        return true;
    }
    // 1.
    D_Progress* progress = OpenProgress(32, "");
    const DWORD date = G_ZOLNet[link].m_BIOSver[id];
    int target = modeCode;
    bool changed = false;
    if (mode != 1) {
        // 2.
        ShowRefitStatus(progress, "Retrieve the resolution from module!!");
        const auto read = ReadLatestWithRetries(id, subID, &latest, kModeByte)
                              ? ReadPresetLayout(latest, true, 0, 4, 0)
                              : std::nullopt;
        if (!read) {
            CloseProgress();
            MessageBoxStr("Retrieve resolution failure!!", "Error", MB_OK | MB_ICONHAND);
            return false;
        }
        const int vmode = latest[kModeByte];
        Trace("SystemSet.V_MODE :  %d", vmode);
        // Mode 3 uses the requested code, simulation the recorded one, and otherwise the code read
        // from the module decides.
        target = mode == 3 ? modeCode : G_SimulationMode != 0 ? RecordedCode(m, subID) : vmode;
        // Remembered for the loop in step 7c, where it makes "Latest" take part even if its code
        // already equals the target.
        changed = target != vmode;
        StoreModeIndex(m, subID, target);
        const tsize size = ModeSize(id, target);
        // 3. The windows keep their pixel positions in the new output.
        const int images = std::clamp<int>(m.B_ImageCount[subID], 0, kImagesPerOutput);
        const int recordLength = PresetWordAt(latest, read->RecordAt(0), true);
        // The size must be positive because it divides below, and a record needs 10 bytes for its
        // height word at offset 8. Windows beyond the file's end keep their former rates.
        for (int i = 0; size.width > 0 && size.height > 0 && recordLength >= 10 && i < images; ++i) {
            const std::size_t at = read->RecordAt(0) + std::size_t(i) * std::size_t(recordLength);
            if (at + 10 > latest.size()) break;
            const int x = PresetWordAt(latest, at + 2, true), y = PresetWordAt(latest, at + 4, true);
            const int w = PresetWordAt(latest, at + 6, true), h = PresetWordAt(latest, at + 8, true);
            timage& im = m.B_Image[subID][i];
            // Pixels are divided by the new size: x = 480 and width 960 on an output 1920 wide
            // give 0.25 and 0.75.
            im.I_CropGoalLeftRate = double(x) / size.width;
            im.I_CropGoalTopRate = double(y) / size.height;
            im.I_CropGoalRightRate = double(x + w) / size.width;
            im.I_CropGoalBottomRate = double(y + h) / size.height;
        }
        // 4.
        std::vector<BYTE> file = BuiltImage(link, id, subID, UpdataSaveIDImageData_ZOL8000);
        BYTE* header = G_PresetZOL8000.header;
        const int group = m.B_GroupIndex[subID];
        // 0x84 marks a group shown full screen, the same value RefitStoredZol8000Preset tests;
        // otherwise the mode byte is used without its top bit.
        header[2] = group < kMaxGroups && G_GroupLayoutFullScreen[group] == 1 ? 0x84 : BYTE(header[3] & 0x7F);
        // 5.
        const bool counted = header[6] != 0;
        for (int i = 0; i < images; ++i) {
            BYTE* r = G_PresetZOL8000.window[i];
            // The record stores each value in two bytes, high byte first: 0x07 0x80 is 1920.
            WindowRect w{r[2] << 8 | r[3], r[4] << 8 | r[5], r[6] << 8 | r[7], r[8] << 8 | r[9]};
            // Windows without a locked ratio keep their place, as do tiny ones, such as a partner
            // parked at 2 by 1.
            if (!(r[88] & 0x80) || w.width <= 10 || w.height <= 10 || size.width <= 0 || size.height <= 0)
                continue;
            // The border counts on both sides, so a width of 3 takes 6 pixels. Border and label
            // matter only when header byte 6 is set.
            const int border = counted && r[24] == 1 ? 2 * r[25] : 0;
            const int label = counted && (r[44] & 1) ? RefitLabelHeight(r[45] & 0x0F) : 0;
            // Below this version, in product modes 1 and 2, the full-screen window fills the
            // output regardless of its ratio. The two shifts below then bring a positive x or y
            // back to 0.
            if (i == m.B_FullScreenImage[subID] && header[2] == 0x84 && m.B_FullScreen[subID] == 1 &&
                date < kFullScreenFitBefore && (G_ProductMode == 1 || G_ProductMode == 2)) {
                w.width = size.width;
                w.height = size.height;
                if (w.y + w.height > size.height) w.y = size.height - w.height;
                if (w.x + w.width > size.width) w.x = size.width - w.width;
            } else {
                w = FitAspectLockedWindow(w, border, label, (r[88] & 0x0F) != 0, size.width, size.height);
            }
            const int values[4] = {w.x, w.y, w.width, w.height};
            for (int k = 0; k < 4; ++k) {
                // Written back in the same order, high byte first.
                r[2 + 2 * k] = BYTE(values[k] >> 8 & 0xFF);
                r[3 + 2 * k] = BYTE(values[k] & 0xFF);
            }
        }
        // 6.
        const auto built = ReadPresetLayout(file, true, images, 4, images > 0 ? 10 : 0);
        // Each copy is limited by both the length in the file and the size of the work area, so
        // neither is overrun. Sealing comes last because it must cover the changed bytes. If the
        // layout cannot be read, the image is written as built.
        if (built) {
            std::copy_n(header, std::min(built->headerLength, kZOL8000HeaderSize), file.begin() + 4);
            for (int i = 0; i < images; ++i)
                std::copy_n(G_PresetZOL8000.window[i], std::min(built->recordLength, kWindowRecordSize),
                            file.begin() + static_cast<long>(built->RecordAt(i)));
            SealPresetFile(file, true);
        }
        WriteLatest(id, subID, folder, file);
        // 7a, 7b: the module refits its own presets; the PC takes its copies.
        const bool fixed = m.BrennicOptions() & kFixedResolution;
        // A recent enough module without the fixed-resolution option refits its presets by itself.
        bool own = date >= kOwnRefitFrom && !fixed;
        // With that option set, a later version can still do it on command: the new mode byte is
        // sent, and a nonzero result counts as done. Simulation never sends it.
        if (!own && date >= kRefitCommandFrom && fixed && G_SimulationMode == 0)
            own = G_ZOLNet[link].RUV_ANY(id, kRefitPresets, &header[3], 0) != 0;
        // The PC only fetches the results. Returning here is essential, since the loop in step 7c
        // would otherwise work on presets the module has already refitted. A file that cannot be
        // fetched is passed over.
        if (own) {
            for (const std::string& name : RefitFileNames(id, subID, true)) {
                std::string path;
                std::vector<BYTE> copy;
                if (MirrorFilePath(folder, name, &path) && ReadFromModule(id, name, subID, &copy))
                    WritePcPreset(path, copy);
            }
            reload(1);
            CloseProgress();
            Sleep(100);
            return true;
        }
    }
    // 7c.
    if (G_SimulationMode == 0 && !DeleteStrayModuleFiles(id, subID)) {
        CloseProgress();
        return true;
    }
    const tsize targetSize = ModeSize(id, target);
    const std::vector<std::string> names = RefitFileNames(id, subID, mode == 3);
    for (const std::string& name : names) {
        std::string path;
        std::vector<BYTE> file;
        if (!MirrorFilePath(folder, name, &path) || !ReadPcPreset(path, &file)) {
            MessageBoxStr((path.empty() ? folder + name : path) + "\nUnable to read file.", "Error",
                          MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        // The mode byte is at index 7, so at least eight bytes are needed.
        if (file.size() <= kModeByte) continue;
        const int code = file[kModeByte];
        // Files already in the target mode are left alone, which also makes a repeated run cheap.
        if (code == target && !(name == "Latest" && changed)) continue;
        ShowReflashStatus(progress, name);
        // The old size comes from the file's own code, so presets saved under different
        // resolutions are each scaled from their own. An unknown code gives 0 by 0, which the
        // refit refuses.
        const tsize from = ModeSize(id, code);
        StoredPresetRefit refit;
        refit.code = static_cast<BYTE>(target);
        refit.oldW = from.width;
        refit.oldH = from.height;
        refit.newW = targetSize.width;
        refit.newH = targetSize.height;
        refit.windows = std::clamp<int>(m.B_ImageCount[subID], 0, kImagesPerOutput);
        refit.subType = m.B_SubType;
        refit.kind = StoredPresetKindOf(name);
        refit.link = link;
        refit.id = id;
        // On refusal the file in memory is unchanged and nothing is written, so both stored copies
        // stay and the loop goes on with the next name.
        if (!RefitStoredZol8000Preset(file, refit)) {
            TraceDataEx(0, ("ZOL-8000 refit: " + name + " left as it is").c_str(), 0, nullptr, 0);
            continue;
        }
        WritePcPreset(path, file);
        WriteToModule(id, name, file, subID);
    }
    // 8.
    if (G_SimulationMode == 0 && (mode == 0 || mode == 3 || mode == 4)) reload(0);
    CloseProgress();
    return true;
}
