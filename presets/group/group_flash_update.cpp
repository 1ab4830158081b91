// "Update to Module Flash": every member of the current group writes its current state as "Latest", then
// its changed preset files are uploaded to the module and burned.
#include <algorithm>
#include <string>

#include "controlwnd/control_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_upload.h"
#include "moduledb/tables/globals.h"
#include "presets/group/open_save_group_file.h"
#include "presets/latest_container.h"

namespace {

// Runs through the members of the current module's group, saves each one's state under the name
// "Latest" and uploads its preset files. How the state is saved depends on the module's type, its
// BIOS version and its own board class. The save has to come before the upload of the same member,
// and the progress window stays open around the whole loop.
constexpr int kUploadCaption = 3; // "Upload Preset Files to Module And Close Program !!"
constexpr DWORD kTEQOwnLatest = 0x20080101;
constexpr DWORD kTEQFirstGroups = 0x20061030;
constexpr DWORD kSettingFirst = 0x20060101;

} // namespace

void D_OpenSaveGroupFile::OnUpdateModuleFlash() {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    const int boardClass = LinkBoardClass(link);
    if ((boardClass != 2 && boardClass != 3) || !G_pControlWnd) return;
    if (id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return;
    const int group = G_Module[link][id].B_GroupIndex[sid];
    // The last early return: once the progress window is open, the code must reach CloseProgress.
    if (group >= kMaxGroups) return;

    D_Progress* progress = G_pControlWnd->OpenProgress(kUploadCaption, "");
    progress->ShowWindow(SW_SHOW);
    progress->BringWindowToTop();
    const int members = std::clamp<int>(G_GroupHeader.memberCount[group], 0, kMaxGroupMembers);
    for (int k = 0; k < members; ++k) {
        const int mid = G_GroupMember[group][k].id, msid = G_GroupMember[group][k].sid;
        if (mid >= kModuleIDs || msid >= kOutputs) continue;
        const tmodule& m = G_Module[link][mid];
        const int type = m.I_Style;
        const DWORD date = G_ZOLNet[link].m_BIOSver[mid];
        // Type 19 has three cases: above the first limit the member's own output is written, below
        // the second output 0 alone, and from the second limit up to and including the first all
        // meter outputs in one call.
        if (type == 19) {
            if (date > kTEQOwnLatest)
                G_pControlWnd->WriteLatestPreset(kLatestOneOutput, link, mid, msid);
            else if (date < kTEQFirstGroups)
                G_pControlWnd->WriteLatestPreset(kLatestOneOutput, link, mid, 0);
            else
                G_pControlWnd->WriteLatestPreset(kLatestAllMeterOutputs, link, mid, 0);
        } else {
            if ((type & 0x7F) == 15 && date > kSettingFirst) {
                char latest[] = "Latest";
                G_ZOLNet[link].PLOX_ReadWriteFile(mid, 9, latest, nullptr, nullptr,
                                                  static_cast<unsigned char>(msid));
            }
            // Uses the member's own board class; the test at the top only looked at the link's.
            const int own = G_ZOLNet[link].m_BoardClass[mid];
            if (own == 2 || own == 3)
                SavePresetFile(link, mid, msid, 1, "Latest");
            else
                ExportPresetZOL4(link, mid, "Latest", true);
        }
        // The file count is read here, after the saving calls, so an entry they added to the list
        // is included.
        UploadModulePresets(link, mid, msid, Imbeded_nFile[link][mid][msid], type, 1, 1, 0);
    }
    G_pControlWnd->CloseProgress();
}
