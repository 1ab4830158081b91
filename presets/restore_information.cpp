// Restore Information: one module put back into the state its backup folder describes: the folder
// checked and copied into the module's mirror, every file converted and uploaded, the flash burned,
// Module.sys and the group names read back, "Latest" reloaded and the module regrouped.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controlwnd/control_window_title.h"
#include "controlwnd/control_wnd.h"
#include "layout/relayout_control_window.h"
#include "moduledb/mirror/file_list.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/default_module_sys.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/clock.h"
#include "platform/user_dialogs.h"
#include "presets/restore_conversions.h"
#include "resolution_io.h"
#include "restore_steps.h"
#include "startup/startup_state.h"

namespace {

// Restores one module output from a backup folder, in the order the numbered steps give. Refusals
// come first, while nothing has been deleted or uploaded; then the backup is copied into the
// mirror, its files are converted and uploaded, and the module's record is read again from the
// mirror. "Latest" is loaded and windows and groups are brought into line after that. The steps
// share m_WorkFolder, the record in G_Module and the current selection in G_V, so their order
// matters.
constexpr size_t kRestoreReadMax = 30720;

std::string Trimmed(std::string name) {
    // Strips separators at both ends, so "Unit/" and "\Unit" compare as equal names.
    while (!name.empty() && (name.back() == '/' || name.back() == '\\'))
        name.pop_back();
    while (!name.empty() && (name.front() == '/' || name.front() == '\\'))
        name.erase(0, 1);
    return name;
}

bool SameFolder(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    // Compares the text of the paths alone, after resolving "." and ".." parts; neither folder has
    // to exist.
    return fs::path(Trimmed(a)).lexically_normal() == fs::path(Trimmed(b)).lexically_normal();
}

bool ReadWhole(const std::string& path, std::vector<BYTE>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(kRestoreReadMax, 0);
    in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(out->size()));
    // Bytes past kRestoreReadMax are dropped. An empty file gives true with an empty vector, so
    // false means only that it did not open.
    out->resize(static_cast<size_t>(in.gcount()));
    return true;
}

bool EndsInGroupExtension(const std::string& name, int group) {
    // The group is zero-based and the name's number one-based: group 2 matches "Show.GP3" and, as
    // the name is upper-cased, "Show.gp3". "Show.GP11" does not match group 0.
    const std::string tail = "GP" + std::to_string(group + 1);
    if (name.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(name[name.size() - tail.size() + i])) != tail[i])
            return false;
    return true;
}

void Refuse(W_ControlWnd* wnd, const char* text, UINT flags) {
    // The progress window goes first, so that it is not left standing when the caller returns.
    wnd->CloseProgress();
    MessageBox(wnd, text, "Error", flags);
}

DWORD Firmware(int link, int id) {
    unsigned long date = 0;
    G_ZOLNet[link].GetBIOSver(id, &date);
    return static_cast<DWORD>(date);
}

} // namespace

// Returns false for arguments out of range, a refused folder or a failed copy. From the upload on,
// trouble with a single file is reported in a message box and the run continues, so true means
// that the end was reached.
bool W_ControlWnd::RestoreInformation(int id, int sid, const std::string& folder,
                                      const std::string& modelFolderName) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs)
        return false;
    tmodule& m = G_Module[link][id];
    const int type = m.I_Style;
    const int family = type & 0x7F;
    const DWORD fw = Firmware(link, id);

    // 1.
    if (m_pOption) m_pOption->DisablePanel();
    G_CurGroup.current = m.B_GroupIndex[sid];
    std::string backup = folder;
    // The slash lets file names be appended directly; the copy step takes it off again for its
    // source.
    if (backup.empty() || backup.back() != '/') backup += '/';
    OpenProgress(0, "");

    // 2. - 4. Refusals before anything changes.
    const std::string expected = ModuleTempFolderName(link, type, m.B_SubType, m.B_SubIdCount, fw, id, sid);
    if (Trimmed(expected) != Trimmed(modelFolderName)) {
        Refuse(this, "Check folder Error!!", MB_OK);
        return false;
    }
    std::string temp;
    GetModuleTempFolder(static_cast<BYTE>(type), static_cast<BYTE>(id), static_cast<BYTE>(sid), &temp);
    // Step 5 deletes presets in the mirror before it copies, so a backup lying there would lose
    // its own files.
    if (SameFolder(backup, temp)) {
        Refuse(this, "Check folder Error! Can't use Temporary data!", MB_OK);
        return false;
    }
    CFileItemArray files;
    // The list holds the backup's paths, so the upload loop reads the backup itself and not the
    // mirror copy.
    files.Scan(backup, "*.*", false, kSortNameUp, false, nullptr, nullptr);
    if (files.GetSize() == 0) {
        Refuse(this, "Read backup data error!!", MB_ICONHAND);
        return false;
    }

    // 5. The module's other presets go; the backup becomes its mirror. A copy that fails twice
    // leaves an incomplete set: nothing is uploaded (the backup itself is untouched).
    RestoreProgressRange(this, files.GetSize());
    RestoreCaption(this, "Copy Backup Information to Temporary Folder");
    RestoreSubCaption(this, "");
    DeleteUnusedPresetFiles(id, sid);
    m_WorkFolder = temp;
    const std::string source = backup.substr(0, backup.size() - 1);
    // The hook captures this and is taken off right after the copy, before either outcome can
    // leave the method.
    SetFolderCopyProgress([this](int count) { RestoreProgressPosition(this, count); });
    G_CopiedFileCount = 0;
    const std::string target = m_WorkFolder.substr(0, m_WorkFolder.size() - 1);
    MakeFolderPath(target.c_str(), 0);
    int copied = CopyFolderTree(source, m_WorkFolder, modelFolderName, 1);
    if (!copied) {
        Sleep(2000);
        // The second attempt starts its count again from 0, after a pause of two seconds.
        G_CopiedFileCount = 0;
        copied = CopyFolderTree(source, m_WorkFolder, modelFolderName, 1);
    }
    SetFolderCopyProgress(nullptr);
    if (!copied) {
        Refuse(this, "Restore Information Error!! Copy File Error", MB_OK);
        return false;
    }

    // 6. The group the backup's Module.sys names, and the Ostrell reflash flag.
    const RestoreModuleSys sys = ReadRestoreModuleSys(m, sid, backup + "Module.sys");
    if (!sys.opened) MessageBox(this, "\nUnable to read file.", "Error", MB_ICONHAND);
    if (sys.reflash == 1 && (m.B_OutputModeOption & 1) == 0) {
        BYTE one = 1;
        G_ZOLNet[link].RUV_ANY(id, 13, &one, static_cast<BYTE>(sid));
    }

    // 7. Every file to the module.
    const bool grouped = family == 15 || type == 17 || (type == 18 && (m.B_SubType & 0x40));
    const std::string idText = (type == 19 || type == 20) ? " / ID:" + std::to_string(id + 1) +
                                                                " SubID:" + std::to_string(sid + 1) + " "
                                                          : " / ID:" + std::to_string(id + 1) + " ";
    int position = 0;
    for (int i = 0; i < files.GetSize(); ++i) {
        const std::string name = std::filesystem::path(files[i].m_szPath).filename().string();
        RestoreCaption(this, "Upload Module IP: " + G_LinkAddressText[link] + idText + " Preset Files!!");
        // "Latest" itself passes; a longer name such as "Latest.GP1" is left out.
        if (name.rfind("Latest", 0) == 0 && name.size() > 6) continue;
        std::vector<BYTE> data;
        if (!ReadWhole(files[i].m_szPath, &data)) {
            MessageBox(this, "\nUnable to read file.", "Error", MB_ICONHAND);
            continue;
        }
        if (data.empty()) continue;
        RestoreSubCaption(this, name);
        // With group 2 in Module.sys, "Show.GP3" is uploaded and "Show.GP1" skipped. "Latest" and
        // the system files carry no group and are exempt.
        if (grouped && IsRestorePreset(type, name) && name != "Latest" &&
            !EndsInGroupExtension(name, sys.group))
            continue;
        // Converted only after all the skips, since the conversion also changes records and may
        // send to the module.
        data = ConvertRestoreFile(link, id, sid, name, data);
        if (sys.reflash == 1 && name == "Latest") {
            std::vector<BYTE> own;
            ReadFromModule(id, "Latest", sid, &own);
        }
        std::string fileName = name;
        int length = static_cast<int>(data.size());
        char* bytes = reinterpret_cast<char*>(data.data());
        if (!G_ZOLNet[link].PLOX_ReadWriteFile(id, 0, fileName.data(), bytes, &length,
                                               static_cast<BYTE>(sid))) {
            // The length was passed by address, so it is set again before the second attempt.
            length = static_cast<int>(data.size());
            if (!G_ZOLNet[link].PLOX_ReadWriteFile(id, 0, fileName.data(), bytes, &length,
                                                   static_cast<BYTE>(sid)))
                MessageBox(this, name + " preset file save data failure", "Error", MB_ICONHAND);
        }
        RestoreProgressPosition(this, ++position);
    }

    // 8. - 9. The record from the restored files.
    if (m_pOption) {
        m_pOption->SelectModuleID(id + 1);
        m_pOption->SelectSubID(sid, 1);
    }
    // Saved before ParseModuleSys reads the restored groups into the record; RegroupRestoredModule
    // needs both to see what changed.
    BYTE oldGroups[kOutputs];
    std::copy(std::begin(m.B_GroupIndex), std::end(m.B_GroupIndex), oldGroups);
    ParseModuleSys(id, sid);
    ReadSoftwareInf(id, sid);
    const int count = ListModuleFiles(link, id, sid, type, m_WorkFolder);
    Imbeded_nFile[link][id][sid] = count;
    G_ModuleFileCount[link][id][sid] = count;

    // 10. - 11.
    if (sys.reflash == 1 && type == 18 && (m.B_SubType & 0x80) == 0) RefitOstrellPresets(id, sid, 2, 0);
    // Type 19 is left out; LoadTEQLatest issues its own flash write.
    if (type != 19) G_ZOLNet[link].PLOX_WriteTempFileToFlash(id, 1, static_cast<BYTE>(sid));

    // 12. - 14. "Latest" into the records, without the group broadcast load.
    RestoreCaption(this, "Load Latest preset file");
    RestoreSubCaption(this, "");
    // Switched off for the loads only, then put back to the value it had.
    const int broadcast = G_UseBroadcastLoadFile;
    G_UseBroadcastLoadFile = 0;
    bool latestLoaded = false;
    if (type != 19) {
        if (G_pPresetFileHost) G_pPresetFileHost->LoadPresetFile(m_WorkFolder + "Latest", 1);
    } else if (fw < 0x20080101u) {
        // Firmware from 0x20080101 on skips this and leaves latestLoaded false, so
        // LoadTEQLatestAtModule loads the preset instead.
        latestLoaded = LoadTEQLatest(this, link, id);
    }
    G_UseBroadcastLoadFile = broadcast;
    RelayoutControlWindow(this, link, id, 255, 0, 1, sid);

    // 15. - 16.
    RegroupRestoredModule(this, link, id, oldGroups);
    if (type == 19) LoadTEQLatestAtModule(this, link, id, backup, latestLoaded);

    // 17. - 18.
    if (GetSafeHwnd() != nullptr) SetWindowText(ControlWindowTitle());
    RefreshMenuState(link, G_V.G_nID, G_V.G_nSID);
    if (m_pOption) m_pOption->RefreshPanel();
    CloseProgress();
    return true;
}
