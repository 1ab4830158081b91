// An Ostrell module that detects its display resolution: every listed preset follows the output mode.
#include <algorithm>
#include <string>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "layout/relayout_control_window.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "presets/ostrell_preset_refit.h"
#include "presets/preset_layout.h"
#include "resolution_io.h"

namespace {

constexpr std::size_t kModeByte = 7; // header byte 3

// A recorded mode outside the table gives code 0 instead of a read beyond it.
int RecordedModeCode(const tmodule& m, int sid) {
    const int x = m.B_OutputMode[sid];
    return x >= 0 && x < kOutputModeCount ? G_OutputModeCode[x] : 0;
}

} // namespace

// Finds the mode code, clears strays, then rewrites each listed preset on the PC and the module.
// The steps build on each other: the code decides which files are skipped, and its table entry
// gives the size for the new layout.
void W_ControlWnd::RefitOstrellPresets(int id, int subID, int mode, int modeCode) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || subID < 0 || subID >= kOutputs)
        return;
    tmodule& m = G_Module[link][id];
    // 1.
    D_Progress* progress = OpenProgress(32, "");
    const std::string folder = RefitFolder(id, subID);
    // 2.
    int code = modeCode;
    // With mode 1 the caller's code stands. Otherwise the recorded mode is the fallback, replaced
    // by the code in the module's own Latest file when that can be read; in simulation the
    // fallback stays.
    if (mode != 1) {
        ShowRefitStatus(progress, "Retrieve the resolution from module!!");
        std::vector<BYTE> latest;
        code = RecordedModeCode(m, subID);
        if (ReadFromModule(id, "Latest", subID, &latest) && latest.size() > kModeByte) {
            if (G_SimulationMode == 0) {
                code = latest[kModeByte];
                // The bytes the file's own length names, at most those read.
                const auto n = std::min<std::size_t>(latest.size(), PresetWordAt(latest, 0, false));
                // Refreshes the PC copy of Latest, which the last step loads when mode is 0.
                WritePcPreset(folder + "Latest", {latest.begin(), latest.begin() + static_cast<long>(n)});
            }
        }
    }
    // A negative index for an unknown code is raised to 0, so the size lookup below stays inside
    // its table.
    const int x = std::max(OutputModeIndexOfCode(code), 0);
    // 3.
    if (G_SimulationMode == 0 && !DeleteStrayModuleFiles(id, subID)) {
        CloseProgress();
        return;
    }
    // 4.
    const int windows = std::clamp<int>(m.B_ImageCount[subID], 0, kImagesPerOutput);
    // Subtype bit 0x40 means records one byte shorter, so the last byte of a 112-byte record is
    // dropped for them.
    const int recordLength = (m.B_SubType & 0x40) ? 111 : 112;
    const tsize size = G_OutputModeSize[x];
    const std::vector<std::string> names = RefitFileNames(id, subID, false);
    for (const std::string& name : names) {
        std::string path;
        std::vector<BYTE> file;
        if (!MirrorFilePath(folder, name, &path) || !ReadPcPreset(path, &file)) {
            MessageBoxStr((path.empty() ? folder + name : path) + "\nUnable to read file.", "Error",
                          MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        // A preset already in this mode is neither rebuilt nor sent again, so a repeated run
        // writes only what differs.
        if (file.size() > kModeByte && file[kModeByte] == code) continue;
        ShowReflashStatus(progress, name);
        // On refusal neither copy is written, and the loop goes on with the next name.
        if (!RefitOstrellPreset(file, static_cast<BYTE>(code), size.width, size.height, windows,
                                recordLength)) {
            TraceDataEx(0, ("Ostrell refit: " + name + " left as it is").c_str(), 0, nullptr, 0);
            continue;
        }
        WritePcPreset(path, file);
        // Sends the same bytes that went to the PC, so both sides hold the same preset once the
        // write succeeds.
        WriteToModule(id, name, file, subID);
    }
    // 5.
    if (G_SimulationMode == 0 && mode == 0) {
        if (G_pPresetFileHost) G_pPresetFileHost->LoadPresetFile(folder + "Latest", 0);
        RelayoutControlWindow(this, link, id, 255, 0, 1, subID);
    }
    // 6.
    CloseProgress();
}
