// An RUV-8004 output follows another output mode: "Latest" rebuilt from the tables, then every stored
// preset refitted within the image windows' canvas limits.
#include <algorithm>
#include <string>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "layout/relayout_control_window.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_build.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "presets/ruv8004_refit.h"
#include "resolution_io.h"

namespace {

// Moves the presets of one output to a new mode, both on the PC and in the module.
// RetrieveResolution2 first turns the images' canvas limits into output pixels, then sends each
// preset through one refit step that takes the old size from the file's own mode byte. "Latest" is
// rebuilt from the tables before the stored files are read back, so the stored pass starts from
// the current state. The mode argument selects the parts: 0, 2 and 3 rebuild "Latest", 0 and 3
// also reload it at the end.
constexpr std::size_t kModeByte = 8; // header byte 4
constexpr DWORD kNewLabelTableFrom = 0x20070723;

tsize ModeSize(int code) {
    // An unknown code gives 0 x 0, which RefitRuvPreset refuses, so such a file stays as it is.
    const int x = OutputModeIndexOfCode(code);
    return x >= 0 ? G_OutputModeSize[x] : tsize{0, 0};
}

} // namespace

void W_ControlWnd::RetrieveResolution2(int id, int subID, int mode, int modeCode) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || subID < 0 || subID >= kOutputs)
        return;
    tmodule& m = G_Module[link][id];
    // The images' limits in output pixels, from their canvas limits and the drawing area.
    RECT area{};
    GetClientRect(&area);
    const tsize out = m.B_OutputSize[subID];
    const int windows = std::clamp<int>(m.B_ImageCount[subID], 0, kImagesPerOutput);
    std::vector<RuvWindowLimits> limits(static_cast<std::size_t>(windows));
    const int areaW = area.right - area.left, areaH = area.bottom - area.top;
    for (int i = 0; i < windows; ++i) {
        const tinputsize& s = m.B_Image[subID][i].I_InputSize;
        RuvWindowLimits& l = limits[std::size_t(i)];
        // With an output 1920 wide and a drawing area of 800, a canvas limit of 300 becomes 720
        // pixels.
        l.maxW = CanvasToOutput(s.I_WD2, out.width, areaW);
        l.maxH = CanvasToOutput(s.I_HD2, out.height, areaH);
        l.minW = CanvasToOutput(s.I_MinWD, out.width, areaW);
        l.minH = CanvasToOutput(s.I_MinHD, out.height, areaH);
        l.family15 = (m.I_Style & 0x7F) == 15;
        l.audioOptP = m.B_BoardOption[7] == 1;
        l.newLabelTable = l.family15 && ModuleOSDDate(link, id) >= kNewLabelTableFrom;
    }
    // Without a drawing area the limits come out as 0 and would squeeze the windows to nothing, so
    // no refit is tried.
    const bool areaKnown = areaW > 0 && areaH > 0;
    auto refit = [&](std::vector<BYTE>& file, const std::string& name) {
        // The mode byte is read unchecked here; both callers first make sure that the file is
        // longer than kModeByte.
        const tsize from = ModeSize(file[kModeByte]), to = ModeSize(modeCode);
        if (areaKnown && RefitRuvPreset(file, static_cast<BYTE>(modeCode), from.width, from.height, to.width,
                                        to.height, limits))
            return true;
        TraceDataEx(0, ("RUV-8004 refit: " + name + " left as it is").c_str(), 0, nullptr, 0);
        return false;
    };
    // 1.
    D_Progress* progress = OpenProgress(32, "");
    const std::string folder = RefitFolder(id, subID);
    // 2.
    if (mode == 0 || mode == 2 || mode == 3) {
        ShowRefitStatus(progress, "Retrieve the resolution from module!!");
        std::vector<BYTE> latest(kReplyBufSize, 0);
        UpdataSaveIDImageData_C21(link, id, subID, latest.data());
        // The first two bytes hold the length, high byte first: 0x04 0xD2 keeps 1234 bytes. The
        // cap stops resize from growing the buffer.
        latest.resize(std::min<std::size_t>(latest.size(), std::size_t(latest[0] << 8 | latest[1])));
        if (latest.size() > kModeByte && refit(latest, "Latest") && G_SimulationMode == 0) {
            WritePcPreset(folder + "Latest", latest);
            WriteToModule(id, "Latest", latest, subID);
        }
    }
    // 3.
    if (G_SimulationMode == 0 && !DeleteStrayModuleFiles(id, subID)) {
        // Ends before a stored preset is touched; a rebuilt "Latest" may already have been
        // written.
        CloseProgress();
        return;
    }
    // 4.
    const std::vector<std::string> names = RefitFileNames(id, subID, mode == 3);
    for (const std::string& name : names) {
        std::string path;
        std::vector<BYTE> file;
        if (!MirrorFilePath(folder, name, &path) || !ReadPcPreset(path, &file)) {
            MessageBoxStr((path.empty() ? folder + name : path) + "\nUnable to read file.", "Error",
                          MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        // A file already in the new mode is skipped, so a repeated run does not scale it twice.
        if (file.size() <= kModeByte || file[kModeByte] == modeCode) continue;
        if (!refit(file, name)) continue;
        ShowReflashStatus(progress, name);
        WritePcPreset(path, file);
        WriteToModule(id, name, file, subID);
    }
    // 5.
    if (G_SimulationMode == 0 && (mode == 0 || mode == 3)) {
        if (G_pPresetFileHost) G_pPresetFileHost->LoadPresetFile(folder + "Latest", 0);
        RelayoutControlWindow(this, link, id, 255, 0, 1, subID);
    }
    // 6.
    CloseProgress();
}
