// The group preset dialog's file choice: the name field, the delete button and the display resolution.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "moduledb/groups/group_preset_files.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "presets/group/open_save_group_file.h"

namespace {

// Follows the selection in the group preset file list: OnClickFileList fills the name field and
// sets the delete button, then ShowResolution works out the display resolution. A PC group file
// stores the mode as text, newer module files are decoded into global work areas by
// LoadPresetFile, and older ones are read as a single byte. The helpers turn these values into a
// name, with null meaning that the shown text stays.
constexpr int kOlderReadMax = 2048;

// The resolution name of an output mode list position; null outside the table.
const std::string* ResolutionNameOf(int index) {
    // Two lookups, each with its own range check: the position gives an entry number, and that
    // number gives the name. The positions come from files, so they cannot be assumed to fit.
    if (index < 0 || index >= kOutputModeCount) return nullptr;
    const int entry = G_ModeNameIndex[index];
    if (entry < 0 || entry >= static_cast<int>(std::size(G_ResolutionName))) return nullptr;
    return &G_ResolutionName[entry];
}

// An unknown code becomes position 0, so the first list entry is shown for it.
int IndexOfCode(int code) {
    const int index = OutputModeIndexOfCode(code);
    return index < 0 ? 0 : index;
}

// The output mode code a decoded newer-family preset of the current module carries.
int DecodedModeCode(const tmodule& m) {
    // Reads the work areas as they stand, so LoadPresetFile must have succeeded for the same
    // module just before. A module that matches no case yields code 0.
    const int type = m.I_Style, family = type & 0x7F;
    int code = 0;
    if (family == 15) code = G_PresetRUV8004.header[4];
    // The product mode 3 subtypes are tested ahead of type 17 so that they do not read the ZOL8000
    // header. For 121 and 122 ShowResolution takes byte 28 directly.
    if (G_ProductMode == 3 && m.B_SubType == 120)
        code = G_PresetBrennic[28];
    else if (G_ProductMode == 3 && (m.B_SubType == 121 || m.B_SubType == 122))
        ;
    else if (type == 17)
        code = G_PresetZOL8000.header[3];
    if (type == 18) code = G_PresetOstrell.header[3];
    if (type == 19) code = G_PresetTEQ8000.header[6];
    if (type == 20) code = G_PresetRUV8001.header[3];
    return code;
}

// The signed byte at `at` of the first 2048 bytes of a file; false when it cannot be read that far.
bool OlderModeByte(const std::string& path, int at, int* value) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::vector<BYTE> bytes(kOlderReadMax, 0);
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // The offset itself must have been read: offset 37 needs at least 38 bytes.
    if (static_cast<int>(n) <= at) return false;
    *value = static_cast<signed char>(bytes[static_cast<std::size_t>(at)]);
    return true;
}

} // namespace

void D_OpenSaveGroupFile::OnClickFileList(NMHDR*, LRESULT* result) {
    *result = 0;
    const int item = m_FileList.GetNextItem(-1, LVNI_SELECTED);
    const std::string text = item >= 0 ? m_FileList.GetItemText(item, 0) : std::string();
    if (text.empty()) {
        m_strSelectedName.clear();
        SetDlgItemText(IDC_FILE_NAME, "");
        SetDlgItemText(IDC_RESOLUTION, "");
        EnableDlgItem(IDC_DELETE, TRUE);
    } else {
        // The pattern without its leading star is as long as the ending to remove: "*.GP1" gives
        // 4, so "layout1.GP1" becomes "layout1".
        const std::size_t cut = m_strPattern.empty() ? 0 : m_strPattern.size() - 1;
        const std::string title = text.size() > cut ? text.substr(0, text.size() - cut) : std::string();
        SetDlgItemText(IDC_FILE_NAME, title);
        m_strSelectedName = title;
        // The three layout files cannot be deleted from here; the comparison is case-sensitive.
        const bool layout = title == "layout1" || title == "layout2" || title == "layout3";
        EnableDlgItem(IDC_DELETE, layout ? FALSE : TRUE);
        ShowResolution(title);
    }
    InvalidatePreview();
}

// The display resolution of the chosen file; a value outside the tables leaves the text as it was.
void D_OpenSaveGroupFile::ShowResolution(const std::string& title) {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return;
    if (!m_isUseFtp) {
        std::string value;
        if (!ReadGroupResolutionMode(m_strDirectory + title + m_strExt, &value)) return;
        // Text that is not a number makes atoi return 0, which selects the first list position.
        if (const std::string* name = ResolutionNameOf(std::atoi(value.c_str())))
            SetDlgItemText(IDC_RESOLUTION, *name);
        return;
    }
    const std::string path = m_strModuleFolder + title + m_strExt;
    const tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    const std::string* name = nullptr;
    // Declared out here because name may point to it until the last line.
    std::string custom;
    if (family == 13) {
        if (!LoadPresetFile(link, id, 0, path, m_bNewFamily)) return;
        // This field is used as a list position directly, while the newer families store a code
        // that IndexOfCode must convert first.
        name = ResolutionNameOf(G_PresetZOL4.IDData[2]);
    } else if (family >= 15) {
        if (!LoadPresetFile(link, id, sid, path, m_bNewFamily)) return;
        const int boardClass = LinkBoardClass(link);
        if (boardClass == 2 || boardClass == 3) {
            const int index = IndexOfCode(DecodedModeCode(m));
            // Modes 51 to 60 are custom ones, and they are recognised by the module's current
            // output mode, not by the loaded file.
            const int mode = m.B_OutputMode[sid];
            if (mode >= 51 && mode <= 60) {
                custom = CustomModeName(id, mode);
                name = &custom;
            } else if (G_ProductMode == 3 && (m.B_SubType == 121 || m.B_SubType == 122)) {
                name = BrennicModeNameOf(G_PresetBrennic[28]);
            } else if (G_ProductMode == 3 && !(m.BrennicOptions() & 0x20)) {
                custom = "Auto Detect";
                name = &custom;
            } else {
                name = ResolutionNameOf(index);
            }
        } else {
            name = ResolutionNameOf(IndexOfCode(G_PresetRUV8004.header[4]));
        }
    } else {
        const int boardClass = LinkBoardClass(link);
        int index = 0;
        if (!OlderModeByte(path, boardClass == 2 || boardClass == 3 ? 37 : 36, &index)) {
            SetDlgItemText(IDC_RESOLUTION, ""); // no resolution for a file that cannot be read
            return;
        }
        // The byte is signed, so 0xFF arrives as -1, finds no name and leaves the text unchanged.
        name = ResolutionNameOf(index);
    }
    if (name) SetDlgItemText(IDC_RESOLUTION, *name);
}
