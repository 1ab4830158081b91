// The group preset dialog's checks on a name: whether a file's extension fits a module, and whether a
// save would replace the group preset every member already holds.
#include <strings.h>

#include <algorithm>
#include <string>

#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/model_preset_extension.h"
#include "moduledb/tables/globals.h"
#include "platform/user_dialogs.h"
#include "presets/group/open_save_group_file.h"
#include "startup/startup_state.h"

namespace {

constexpr DWORD kBmpLabelDate = 0x20060101;

std::string Tail(const std::string& text, std::size_t n) {
    // Text no longer than n comes back whole, so a short name simply fails the later comparison
    // instead of making substr throw.
    return text.size() > n ? text.substr(text.size() - n) : text;
}

} // namespace

// Link comes from the current selection, while id and sid come from the caller. The result is 1
// for a fit and 0 otherwise, including for an index out of range.
int D_OpenSaveGroupFile::FileFitsModule(int id, int sid, const std::string& fileName) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return 0;
    const tmodule& m = G_Module[link][id];
    // B_GroupIndex counts from 0 and the extension from 1: index 0 gives "GP1", index 9 gives
    // "GP10". The second has four characters, which is why a grouped link cuts the tail to
    // gp.size().
    const std::string gp = "GP" + std::to_string(m.B_GroupIndex[sid] + 1);
    const int boardClass = LinkBoardClass(link);
    const bool grouped = boardClass == 2 || boardClass == 3;
    const std::string ext = Tail(fileName, grouped ? gp.size() : 3);

    // family drops bit 0x80, type keeps it. A style of 0x88 is therefore family 8, but 0x91 does
    // not equal type 17 in the tests below.
    const int type = m.I_Style, family = type & 0x7F;
    if (family == 8 || family == 9 || family == 11) {
        if (grouped && ext == gp) return 1;
        return ext == (family == 8 ? "N08" : family == 9 ? "N09" : "N0B") ? 1 : 0;
    }
    if (type == 17 || type == 19 || type == 20) return ext == gp ? 1 : 0;
    // Module files of these families carry the group extension. With PC files, families 13 and 18
    // go on to the model's own extension, and the others fall through to "N04".
    if ((family == 13 || family >= 15) && m_isUseFtp == 1) return ext == gp ? 1 : 0;
    if (family == 13 || family == 18) {
        const std::string model = GetModelPresetExtension(link, id);
        return !model.empty() && ext == model ? 1 : 0;
    }
    return ext == "N04" ? 1 : 0;
}

// Returns 0 when there is nothing to ask, 1 when the user agrees to replace, 2 when the matches do
// not equal the member count, and 3 on cancel.
int D_OpenSaveGroupFile::ConfirmReplace(const std::string& title) {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return 0;
    const tmodule& current = G_Module[link][id];
    const int group = current.B_GroupIndex[sid];
    const int members =
        group < kMaxGroups ? std::clamp<int>(G_GroupHeader.memberCount[group], 0, kMaxGroupMembers) : 0;
    // Dropping the "*" from the pattern leaves the length of the extension: "*.GP1" gives 4, so
    // "Show.GP1" is compared as "Show".
    const std::size_t cut = m_strPattern.empty() ? 0 : m_strPattern.size() - 1;

    int matches = 0;
    std::string found;
    for (int k = 0; k < members; ++k) {
        const tgroupmember& member = G_GroupMember[group][k];
        const int mlink = member.linkIndex + 1;
        // A member skipped here adds no match but still counts in members, so it weighs against a
        // full match.
        if (mlink < 1 || mlink >= kLinkSlots || member.id >= kModuleIDs || member.sid >= kOutputs) continue;
        const int count = std::clamp(Imbeded_nFile[mlink][member.id][member.sid], 0, kPresetFileRows);
        for (int j = 0; j < count; ++j) {
            const std::string& name = G_PresetFileNames[mlink][member.id][member.sid][j];
            if (name.size() < cut) continue;
            if (strcasecmp(name.substr(0, name.size() - cut).c_str(), title.c_str()) != 0) continue;
            found = name;
            ++matches;
        }
    }
    if (m_isUseFtp != 1 || matches == 0) return 0;
    // With three members and two matches the result is 2: no question is asked, and the caller
    // goes on without treating the save as a replace.
    if (matches != members) return 2;

    // The comparison is strict, so a m_BIOSver equal to kBmpLabelDate does not count as later.
    const bool bmp = G_ZOLNet[link].m_BIOSver[id] > kBmpLabelDate && G_BMPLabelWritten == 1;
    const int type = current.I_Style;
    std::string text = found;
    if (bmp)
        text += " already exists. \nAnd BMP Label will be writing to flash, can't restore!!\nDo you want to "
                "replace it?";
    else if (type == 17 || type == 18 || type == 20)
        text += " already exists. \nDo you want to replace it?";
    else
        text += " already exists.\nAnd BMP Label will be writing to flash!! \nDo you want to replace it?";
    if (MessageBox(this, text, "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL) return 3;
    // Set after the question, so a cancel leaves the flag untouched.
    if (bmp) G_BMPLabelChanged = 1;
    return 1;
}
