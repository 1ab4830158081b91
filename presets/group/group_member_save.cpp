// Saving a group preset as module-side presets: one ".GP%d" file per member of the group, written into
// the member's mirror folder and list, and to its module where the module keeps its own presets.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "controlwnd/control_wnd.h"
#include "moduledb/groups/group_files.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/mirror/transfer_progress.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/clock.h"
#include "platform/user_dialogs.h"
#include "presets/group/member_selection.h"
#include "presets/group/open_save_group_file.h"

namespace {

// The limit counts the four system files and the new one. With 25 files held, 25 + 4 = 29 passes
// and the new file makes 30; with 26 the save is refused.
constexpr int kModuleFileLimit = 30; // the four system files included
// By the same count, four held files pass (4 + 4 + 1 = 9) and five are refused.
constexpr int kRuv8001FileLimit = 9; // the same on a RUV-8001 module
constexpr DWORD kTEQOwnSubIDs = 0x20080101;
constexpr DWORD kSaveSettingFirst = 0x20080204;
constexpr WORD kSaveSettingBoard = 0x6730;
constexpr DWORD kExistingFilePause = 50;

// An id of -1 marks a member whose link, ID or output is out of range. It stays in the list so
// that positions still match the member count.
struct tmemberfile {
    int link = 0, id = 0, sid = 0; // the member on its own link
    std::string name;              // name + ".GP%d" of the member's group
    int row = -1;                  // its row in the member's list; -1 new
};

// Names are compared without regard to case, so a file differing only in case is overwritten
// rather than listed twice. The clamp keeps the search within the table.
int FindRow(int link, int id, int sid, const std::string& name) {
    const int count = std::clamp(Imbeded_nFile[link][id][sid], 0, kPresetFileRows);
    for (int j = 0; j < count; ++j)
        if (strcasecmp(G_PresetFileNames[link][id][sid][j].c_str(), name.c_str()) == 0) return j;
    return -1;
}

// Gives null without a main window, so MemberSelection is handed a null panel in that case.
D_Option* Panel() {
    return G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
}

// The main window's progress window while the members are written.
class MemberProgress {
  public:
    explicit MemberProgress(int members) {
        if (!G_pControlWnd) return;
        D_Progress* window = G_pControlWnd->OpenProgress(12, "");
        window->ShowWindow(SW_SHOW);
        window->BringWindowToTop();
        if (TransferProgress* p = G_pControlProgress) {
            p->SetRange(0, members);
            p->SetPos(0);
            p->Repaint();
        }
    }
    ~MemberProgress() {
        if (G_pControlWnd) G_pControlWnd->CloseProgress();
    }
    MemberProgress(const MemberProgress&) = delete;
    MemberProgress& operator=(const MemberProgress&) = delete;

    void Lines(const std::string& status, const std::string& file) {
        if (TransferProgress* p = G_pControlProgress) {
            p->SetStatusText(status);
            p->SetFileText(file);
            p->Repaint();
        }
    }
    void Pos(int pos) {
        if (TransferProgress* p = G_pControlProgress) {
            p->SetPos(pos);
            p->Repaint();
        }
    }
};

// IDs and sub IDs are shown counted from 1. Only types 19 and 20 name the sub ID.
std::string StatusLine(int type, int id, int sid) {
    char text[96];
    if ((type & 0x7F) == 15)
        std::snprintf(text, sizeof text, "Update BMP Label to Flash, Preset file to CB RAM/ ID:%d ", id + 1);
    else if (type == 19)
        std::snprintf(text, sizeof text, "Update Preset file to Flash / ID:%d Sid:%d", id + 1, sid + 1);
    else if (type == 20)
        std::snprintf(text, sizeof text, "Update Preset file to CB RAM/ ID:%d Sid:%d", id + 1, sid + 1);
    else
        std::snprintf(text, sizeof text, "Update Preset file to CB RAM/ ID:%d ", id + 1);
    return text;
}

bool OlderFamily(int type) {
    const int family = type & 0x7F;
    return family == 8 || family == 9 || family == 11;
}

// The full-screen image of an older-family output; null when the output shows none.
timage* FullScreenImage(tmodule& m, int sid) {
    if (!OlderFamily(m.I_Style) || !m.B_FullScreen[sid]) return nullptr;
    const int image = m.B_FullScreenImage[sid];
    return image >= 0 && image < kImagesPerOutput ? &m.B_Image[sid][image] : nullptr;
}

// The call takes a writable character pointer, so the name is copied into a local string first. A
// result of 0 is treated as failure for family 15.
char SendSaveSetting(int link, int id, const std::string& name) {
    std::string text = name;
    return G_ZOLNet[link].PLOX_ReadWriteFile(id, 9, text.data(), nullptr, nullptr, 0);
}

} // namespace

// Works in three passes: collect a file for each member, check the list limits, then write. Only
// the limit check returns false, and it does so before anything is written. An invalid group
// returns true with nothing done, and a failed module transfer is reported by message without
// changing the result.
bool D_OpenSaveGroupFile::SaveGroupMembers(const std::string& name, int group, bool replace) {
    if (group < 0 || group >= kMaxGroups) return true;
    const int count = std::clamp<int>(G_GroupHeader.memberCount[group], 0, kMaxGroupMembers);
    std::vector<tmemberfile> files;
    for (int k = 0; k < count; ++k) {
        const tgroupmember& member = G_GroupMember[group][k];
        tmemberfile f;
        f.link = member.linkIndex + 1;
        f.id = member.id;
        f.sid = member.sid;
        if (f.link < 1 || f.link >= kLinkSlots || f.id >= kModuleIDs || f.sid >= kOutputs) {
            f.id = -1;
            files.push_back(f);
            continue;
        }
        // The number comes from the member output's own group index plus 1: index 2 and the name
        // "Show" give "Show.GP3".
        f.name = name + ".GP" + std::to_string(G_Module[f.link][f.id].B_GroupIndex[f.sid] + 1);
        f.row = FindRow(f.link, f.id, f.sid, f.name);
        files.push_back(f);
    }

    if (!replace) {
        // A single family 20 member brings the lower limit to every member of the group, not just
        // to itself.
        const bool ruv8001 = GroupHasFamily(group, 20) != 0;
        for (const tmemberfile& f : files) {
            // A member that already lists the file is skipped, since overwriting does not lengthen
            // its list.
            if (f.id < 0 || f.row >= 0) continue;
            const int held = Imbeded_nFile[f.link][f.id][f.sid];
            if (held + 4 >= kModuleFileLimit) {
                // The answer is not looked at: OK and Cancel both end the save.
                MessageBox(this,
                           "Some Modules will be saved over 30 files!! \nMaximum Save Files are 30 (include "
                           "System.agi, Module.sys, Latest, Software.inf)!!",
                           "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION);
                return false;
            }
            if (ruv8001 && held + 4 >= kRuv8001FileLimit) {
                MessageBox(this,
                           "Some Modules will be saved over 9 files!! \nMaximum Save Files are 9 (include "
                           "System.agi, Module.sys, Latest, Software.inf)!!",
                           "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION);
                return false;
            }
        }
    }

    int fullLink = 0, fullId = -1, fullSid = 0;
    {
        // The block closes the progress window before the panel selects the final member below.
        MemberProgress progress(count);
        for (int i = 1; i <= count; ++i) {
            tmemberfile& f = files[static_cast<std::size_t>(i - 1)];
            if (f.id < 0) {
                progress.Pos(i);
                continue;
            }
            const int link = f.link;
            tmodule& m = G_Module[link][f.id];
            const int type = m.I_Style, family = type & 0x7F;
            const DWORD date = G_ZOLNet[link].m_BIOSver[f.id];
            // On versions before kTEQOwnSubIDs a TEQ-8000 output is saved only if its B_TEQInNSid
            // entry names itself: output 2 with entry 2 is written, with entry 0 or 0xFF it is
            // skipped.
            if (type == 19 && (m.B_TEQInNSid[f.sid] == 0xFF || m.B_TEQInNSid[f.sid] != f.sid) &&
                date < kTEQOwnSubIDs) {
                progress.Pos(i);
                continue;
            }
            // Held in a named object so that it lasts for the whole pass, including the writes
            // below.
            const MemberSelection selected(Panel(), link, f.id, f.sid);
            // Remembered for the final selection; with several full-screen members the last one
            // wins.
            if (m.B_FullScreen[f.sid]) fullLink = link, fullId = f.id, fullSid = f.sid;
            progress.Lines(StatusLine(type, f.id, f.sid), f.name);

            const std::string folder = LinkModuleTempFolder(
                link, static_cast<BYTE>(type), static_cast<BYTE>(f.id), static_cast<BYTE>(f.sid));
            std::error_code ec;
            // Succeeds when the folder already exists, and with an error_code a failure does not
            // throw.
            std::filesystem::create_directories(folder, ec);
            G_FileListDirty[link][f.id][f.sid] = 1;

            timage* full = FullScreenImage(m, f.sid);
            // The writers below must see the saved crop rates in place of the full-screen image's
            // current goal, so the saved rates are copied over before the file is made.
            if (full) {
                full->I_CropGoalLeftRate = full->I_SavedRate[0];
                full->I_CropGoalTopRate = full->I_SavedRate[1];
                full->I_CropGoalRightRate = full->I_SavedRate[2];
                full->I_CropGoalBottomRate = full->I_SavedRate[3];
            }

            const bool isNew = f.row < 0;
            int row = f.row;
            if (isNew) {
                // A new file goes into the first free row. The count is raised only after the
                // write, so until then the row lies past the list's end.
                row = Imbeded_nFile[link][f.id][f.sid];
                if (row < 0 || row >= kPresetFileRows) {
                    progress.Pos(i);
                    continue; // the list is full
                }
                G_PresetFilePaths[link][f.id][f.sid][row] = folder + f.name;
                G_PresetFileNames[link][f.id][f.sid][row] = f.name;
            }
            int& state = G_PresetFileState[link][f.id][f.sid][row];
            // The state starts at 2 and becomes 3 after the module has been addressed. For family
            // 15 that also requires the module call to succeed; boards outside classes 2 and 3 get
            // an export and, unless family 15, stay at 2.
            state = 2;

            const int own = G_ZOLNet[link].m_BoardClass[f.id];
            if (own != 2 && own != 3) {
                ExportPresetZOL4(link, f.id, G_PresetFileNames[link][f.id][f.sid][row], true);
            } else if (family == 15) {
                SavePresetFile(link, f.id, f.sid, 0, f.name);
            } else {
                // This type sends the save setting before its file is written, while family 15
                // sends it afterwards.
                if (type == 17 && date >= kSaveSettingFirst && m.B_BoardCode == kSaveSettingBoard)
                    SendSaveSetting(link, f.id, f.name);
                SavePresetFile(link, f.id, f.sid, 1, f.name);
                state = 3;
            }
            if (family == 15) {
                if (SendSaveSetting(link, f.id, f.name) == 0)
                    MessageBox(this, f.name + " preset file save data failure", "Error", MB_OK | MB_ICONHAND);
                else
                    state = 3;
            }
            // The rates go back to I_SavedRate, and the goal becomes 0, 0, 1, 1, which spans the
            // full image.
            if (full) {
                full->I_SavedRate[0] = full->I_CropGoalLeftRate;
                full->I_SavedRate[1] = full->I_CropGoalTopRate;
                full->I_SavedRate[2] = full->I_CropGoalRightRate;
                full->I_SavedRate[3] = full->I_CropGoalBottomRate;
                full->I_CropGoalLeftRate = 0;
                full->I_CropGoalTopRate = 0;
                full->I_CropGoalRightRate = 1;
                full->I_CropGoalBottomRate = 1;
            }
            progress.Pos(i);
            if (isNew)
                ++Imbeded_nFile[link][f.id][f.sid];
            else
                Sleep(kExistingFilePause);
        }
    }

    // The panel selects the member when it is on the current link.
    const tgroupmember& first = G_GroupMember[group][0];
    // Prefers the full-screen member while the group is marked full screen; otherwise the first
    // member is selected, if there is one with a valid ID.
    if (G_GroupFullScreen[group] && fullId >= 0)
        MemberSelection(Panel(), fullLink, fullId, fullSid);
    else if (count > 0 && first.id < kModuleIDs)
        MemberSelection(Panel(), first.linkIndex + 1, first.id, first.sid);
    return true;
}
