// The module preset dialog's actions: OK (and the save itself), Cancel, Delete and "Load Latest State
// File", which keep the module file list in step with the PC mirror.
#include <strings.h>

#include <cstdio>
#include <filesystem>

#include "imagewnd/image_wnd.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "moduledb/preset/preset_file_image.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/tables/globals.h"
#include "open_save_file_support.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "presets/module/open_save_file.h"
#include "presets/module/preset_preview_data.h"
#include "presets/preset_name_check.h"
#include "startup/detection_state.h"

namespace {

// The limit covers a module's own files plus, on the link's master, the group files.
constexpr int kMaxModuleFiles = 29;

int Warn(CWnd* owner, const std::string& text, UINT buttons = MB_OK) {
    return MessageBox(owner, text, "WARNING", buttons | MB_ICONEXCLAMATION);
}

// Writes the preset image just built into folder + name; a name that is no plain file name writes nothing.
void WriteBuiltPreset(const std::string& folder, const std::string& name, int length) {
    std::string path;
    // A length of zero or less stops before the open, because "wb" would empty a file already
    // there. The build call is an argument, so G_PresetFileImage is filled before this body runs.
    if (length <= 0 || !MirrorFilePath(folder, name, &path)) return;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(G_PresetFileImage, 1, static_cast<std::size_t>(length), file);
    std::fclose(file);
}

} // namespace

// Stores 0 or 1 under the same section and key that OnInitDialog reads, for the types that may
// switch modes.
void D_OpenSaveFile::WriteModeSetting() const {
    if (!(m_nType & 0x80)) return;
    std::string section, key;
    ModeSettingKey(Family(), &section, &key);
    WritePrivateProfileString(section.c_str(), key.c_str(), std::to_string(m_isUseFtp).c_str(),
                              G_InitialDataIni.c_str());
}

// Compares the chosen preset's mode with entry 0 of the output modes of the modules found on the
// link; one mismatch is enough. With no chosen file, no valid module or a link not in use there is
// nothing to compare and the answer is false.
bool D_OpenSaveFile::ResolutionDiffersOnLink() {
    const int link = G_V.G_nCom;
    if (m_strSelectedPath.empty() || !CurrentModuleValid() || G_LinkInUse[link] != 1) return false;
    // The preset the preview shows: decode it again, as a paint may have decoded a thumbnail since.
    DecodeListedPreset(link, G_V.G_nID, m_isUseFtp != 0, Family(), m_strSelectedPath);
    const int mode = G_PresetZOL4.IDData[preset_entry::kMode];
    bool differs = false;
    ForEachFoundModule(link,
                       [&](int id) { differs = differs || G_Module[link][id].B_OutputMode[0] != mode; });
    return differs;
}

// The resolution test comes first, so a refusal leaves nothing written. A refused save also keeps
// the dialog open, but the mode setting has been stored by then.
void D_OpenSaveFile::OnOK() {
    if (ResolutionDiffersOnLink()) {
        Warn(this, "The Resolution is differently for others!!");
        return;
    }
    WriteModeSetting();
    if (m_bSave && !SaveTypedName()) return;
    ReleaseStrip();
    EndDialog(IDOK);
}

// False keeps the dialog open. True lets it close, even when nothing was written because the name
// is empty or no module is valid. A title already listed is replaced in place; any other name
// becomes a new file.
bool D_OpenSaveFile::SaveTypedName() {
    std::error_code ec;
    std::filesystem::create_directories(G_DataRoot + G_DataFolder, ec);
    const std::string name = GetDlgItemText(IDC_FILE_NAME);
    if (!CurrentModuleValid()) return true;
    const int link = G_V.G_nCom, id = G_V.G_nID, family = Family();
    const bool older = family != 13 && family != 15;

    for (int i = 0; i < m_nFileCount; ++i) {
        if (m_isUseFtp && strcasecmp(name.c_str(), "Latest") == 0) {
            Warn(this, "Can't Save To This File!!");
            return false;
        }
        // Case is ignored, and the listed spelling is the one written: typing "scene" while
        // "Scene.N08" is listed replaces "Scene.N08".
        if (strcasecmp(name.c_str(), ListedTitle(i).c_str()) != 0) continue;
        const std::string listed = ListedName(i);
        if (Warn(this, listed + " already exists.\nDo you want to replace it?", MB_OKCANCEL) != IDOK)
            return false;
        if (m_isUseFtp) {
            std::filesystem::create_directories(CurrentMirrorFolder(m_nType), ec);
            // Gives the row the same state value as a newly added row gets below.
            G_PresetFileState[link][id][0][i] = 2;
            if (family == 13)
                SavePresetFile(link, id, 0, 0, listed);
            else
                ExportPresetZOL4(link, id, listed, true);
        } else {
            // On the PC side only the file in the chosen folder is written; the module's tables
            // stay untouched.
            WriteBuiltPreset(m_strDirectory, listed, BuildPresetZOL4(link, id, listed));
        }
        return true;
    }

    if (name.empty()) return true;
    if (static_cast<int>(name.size()) > kFileNameMax) return false;
    if (!CheckPresetName(this, name)) return false;
    // The user types a title only. With the extension ".N08", "Scene" is saved as "Scene.N08".
    const std::string file = name + m_strExt;
    // The whole name is tested, extension included, because it is joined to a folder to form a
    // path further down.
    if (!IsSafeModuleFileName(file)) {
        Warn(this, kInvalidFileNameMessage, MB_OKCANCEL);
        return false;
    }
    if (!m_isUseFtp) {
        WriteBuiltPreset(m_strDirectory, file, BuildPresetZOL4(link, id, file));
        return true;
    }
    // A reference into the table, so the increment at the end changes the module's stored count
    // itself.
    int& count = Imbeded_nFile[link][id][0];
    // On the link's master the group files count too: 20 own files, the new one and 8 group files
    // make 29 and pass, while 9 group files make 30 and are refused. On other modules only their
    // own files count.
    const int after = count + 1 + (id == G_MasterID[link] ? G_GroupFileCount[link] : 0);
    if (after > kMaxModuleFiles || count >= kPresetFileRows) {
        Warn(this, "Maximum Save Files are 29!!", MB_OKCANCEL);
        return false;
    }
    // Needed for an empty list, where the loop above and its own test of this name never run.
    if (name == "Latest") {
        Warn(this, "Can't Save This File!!", MB_OKCANCEL);
        return false;
    }
    const std::string folder = CurrentMirrorFolder(m_nType);
    std::filesystem::create_directories(folder, ec);
    // The new row sits just past the listed ones. Its state, path and name are filled and the file
    // call is made before the count takes it in.
    const int slot = count;
    G_PresetFileState[link][id][0][slot] = 2;
    G_PresetFilePaths[link][id][0][slot] = folder + file;
    G_PresetFileNames[link][id][0][slot] = file;
    if (older)
        ExportPresetZOL4(link, id, file, true);
    else
        SavePresetFile(link, id, 0, 0, file);
    ++count;
    return true;
}

// Cancel drops the file choice but still stores the mode. The current module's image windows are
// then redrawn, skipping empty entries.
void D_OpenSaveFile::OnCancel() {
    WriteModeSetting();
    ReleaseStrip();
    if (CurrentModuleValid())
        for (int i = 0; i < 4; ++i)
            if (W_ImageWnd* w = G_pImageWnd[G_V.G_nCom][G_V.G_nID][0][i]) w->Redraw();
    EndDialog(IDCANCEL);
}

// The name box supplies the checks and the question, while the file removed is the selected one,
// found through m_strSelectedPath and, for the module's table, m_nSelected.
void D_OpenSaveFile::OnDeleteFile() {
    const std::string text = GetDlgItemText(IDC_FILE_NAME);
    if (m_isUseFtp && text.empty()) return;
    if (m_isUseFtp && text == "Latest") {
        Warn(this, "Can't Delete Latest!!");
        return;
    }
    const std::string question = "Are you sure you want to delete '" + text + "'?";
    if (MessageBox(this, question, "File Delete", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    if (m_isUseFtp && !m_strSelectedPath.empty() && CurrentModuleValid()) {
        RemovePresetFileRow(G_V.G_nCom, G_V.G_nID, 0, m_nSelected);
        // The module still holds the file: the next sync of the list removes it there.
        G_FileListDirty[G_V.G_nCom][G_V.G_nID][0] = 1;
    }
    if (!m_strSelectedPath.empty()) {
        // A failed removal is ignored here. In PC mode the refresh reads the folder again, so a
        // file that could not be removed shows up once more.
        std::error_code ec;
        std::filesystem::remove(m_strSelectedPath, ec);
    }
    RefreshFileList();
}

// Chooses a file that has no cell in the strip. Redrawing the grid wipes the selection frame of a
// cell clicked earlier, and the preview follows at the next paint from m_strSelectedPath.
void D_OpenSaveFile::OnLoadLatest() {
    DrawStripGrid();
    CheckDlgButton(IDC_LOAD_LATEST, BST_CHECKED);
    // DrawPreview reads this text back to recognise the "Latest" case, so it has to be exactly
    // this word.
    SetDlgItemText(IDC_FILE_NAME, "Latest");
    m_strFileName = "Latest";
    m_strSelectedPath = CurrentMirrorFolder(m_nType) + "Latest" + LatestStateExtension(Family(), false);
    InvalidateFrame(IDC_PREVIEW);
    InvalidateFrame(IDC_ORDER);
    InvalidateFrame(IDC_STRIP);
}
