// The Check Module Information dialog: the link's System.agi tags against a backup folder's, the list
// of differing modules, and their restore.
#include "presets/check_module_info.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/model_names.h"
#include "optionpanel/option_panel.h"
#include "params/simulation_folders.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/ddx.h"
#include "platform/user_dialogs.h"
#include "resolution_io.h"

namespace {

// Compares the link's System.agi tags with those of a backup folder and restores the modules that
// differ. Members turns the group table into a flat list, and Slot gives each entry its place in
// the tag arrays. The majority tag on the link side picks the backup sub-folder, and the one on
// the backup side decides which files count. CheckBackup lists the outcome and sets the buttons.
// OnRestore repeats the comparison itself instead of using the list's results, then sends the
// files and ends the dialog.
constexpr const char* kAgiReadError = "Read Backup System.agi file error!!";

struct Member {
    int group, id, sid;
};

// A group table held apart from the live one (too large for the stack).
struct GroupTable {
    tgroupheader header{};
    tgroupmembers members{};
};

// Four places per id: id 2 with sid 3 gives 11. The 60-entry tag arrays therefore have room for
// ids 0 to 14 with sids 0 to 3.
int Slot(int id, int sid) {
    return id * 4 + sid;
}

// Clamps both counts before indexing and drops entries whose id or sid is out of range, so callers
// may index by id, sid and Slot without checks of their own. Table order is kept, which matters
// where the first match wins.
std::vector<Member> Members(const tgroupheader& header, const tgroupmembers& table) {
    std::vector<Member> out;
    for (int g = 0; g < std::min<int>(header.groupCount, kMaxGroups); ++g)
        for (int e = 0; e < std::clamp<int>(header.memberCount[g], 0, kMaxGroupMembers); ++e) {
            const tgroupmember& m = table[g][e];
            if (m.id < kModuleIDs && m.sid < kOutputs) out.push_back({g, m.id, m.sid});
        }
    return out;
}

// The module System.agi tags of the members, their majority, and the link bytes of the first member
// with the majority tag.
struct ModuleTags {
    WORD tag[60] = {};
    WORD majority = 0;
    std::string linkFolder;
};

ModuleTags ReadModuleTags(const std::vector<Member>& members) {
    ModuleTags t;
    BYTE link[60][6] = {};
    for (const Member& m : members)
        ReadSystemAgiTag(m.id, m.sid, "System.agi", &t.tag[Slot(m.id, m.sid)], link[Slot(m.id, m.sid)]);
    // The whole array goes in, so slots that belong to no member take part with the value 0.
    MostFrequentValue(t.tag, &t.majority);
    for (const Member& m : members) {
        const BYTE* b = link[Slot(m.id, m.sid)];
        if (t.tag[Slot(m.id, m.sid)] != t.majority) continue;
        char text[32];
        // The first link byte selects the form of the name: 1 prints bytes 2 to 5 as a dotted
        // address, anything else prints byte 1 plus one, so a 2 there gives COM_3.
        if (b[0] == 1)
            std::snprintf(text, sizeof text, "IP%d.%d.%d.%d", b[2], b[3], b[4], b[5]);
        else
            std::snprintf(text, sizeof text, "COM_%d", b[1] + 1);
        t.linkFolder = text;
        break;
    }
    // No member agrees: the current link's own folder name.
    if (t.linkFolder.empty()) t.linkFolder = BackupLinkFolderName();
    return t;
}

struct BackupTags {
    WORD tag[60] = {};
    // Keeps a file that could not be read apart from one whose tag happens to be 0.
    bool read[60] = {};
    WORD majority = 0;
};

BackupTags ReadBackupTags(const std::vector<Member>& members, const std::string& root) {
    BackupTags t;
    for (const Member& m : members)
        t.read[Slot(m.id, m.sid)] =
            ReadBackupFileCrc(m.id, m.sid, root, "System.agi", &t.tag[Slot(m.id, m.sid)], false);
    MostFrequentValue(t.tag, &t.majority);
    return t;
}

// Callers append a file name directly to the result, so the folder name has to bring its own
// trailing separator. It must also hold at least one character, because substr(1) throws on an
// empty string.
std::string ModelFolder(int id, int sid) {
    const int link = G_V.G_nCom;
    const tmodule& r = G_Module[link][id];
    unsigned long bios = 0;
    G_ZOLNet[link].GetBIOSver(id, &bios);
    std::string name =
        ModuleTempFolderName(link, r.I_Style, r.B_SubType, r.B_SubIdCount, static_cast<DWORD>(bios), id, sid);
    return name.substr(1); // without the leading '/'
}

enum class AgiRead { Missing, Unreadable, Read };

// A backup System.agi into a scratch table: Missing when it does not open, Unreadable when fewer bytes
// than its length word names can be read.
AgiRead ReadBackupAgi(const std::string& path, int type, tgroupheader* header, tgroupmembers* table) {
    *header = {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return AgiRead::Missing;
    std::vector<BYTE> image(kSystemAgiMaxSize);
    in.read(reinterpret_cast<char*>(image.data()), kSystemAgiMaxSize);
    // A file shorter than the buffer sets the stream's fail state, but gcount still tells how many
    // bytes arrived.
    const auto got = static_cast<int>(in.gcount());
    if (got < 4) return AgiRead::Unreadable;
    const bool little = type == 18 || type == 20;
    // The length word is low byte first for types 18 and 20, high byte first otherwise: bytes 01
    // 2C mean 300 for type 17. The cap keeps the length within the buffer, so a longer file still
    // passes once the buffer is full.
    const int length =
        std::min(little ? image[0] | (image[1] << 8) : (image[0] << 8) | image[1], kSystemAgiMaxSize);
    if (got < length) return AgiRead::Unreadable;
    LoadSystemAgiImage(image.data(), got, header, table, static_cast<BYTE>(type));
    return AgiRead::Read;
}

// The pointer leads into the caller's table, so it holds only until the next ReadBackupAgi call
// refills that table.
const tgroupmember* FirstEntryOf(const tgroupheader& header, const tgroupmembers& table, int id) {
    for (int g = 0; g < std::min<int>(header.groupCount, kMaxGroups); ++g)
        for (int e = 0; e < std::clamp<int>(header.memberCount[g], 0, kMaxGroupMembers); ++e)
            if (table[g][e].id == id) return &table[g][e];
    return nullptr;
}

// Numbers are shown from one and the id is padded to two digits: id 4, sid 1 gives "ID 05 Subid 2
// : " for types 19 and 20, and "ID 05 : " for the others.
std::string Head(int id, int sid) {
    const int type = G_Module[G_V.G_nCom][id].I_Style;
    char text[64];
    if (type == 19 || type == 20)
        std::snprintf(text, sizeof text, "ID %.2d Subid %d : ", id + 1, sid + 1);
    else
        std::snprintf(text, sizeof text, "ID %.2d : ", id + 1);
    std::string model;
    GetModelName(id, sid, &model);
    return text + model;
}

void SendText(int link, const std::string& text) {
    std::vector<char> command(text.begin(), text.end());
    // The closing zero is part of the length sent: the 11 characters of "zf 000000 0" go out as 12
    // bytes.
    command.push_back('\0');
    G_ZOLNet[link].RUV_ASCIICOMM(command.data(), static_cast<int>(command.size()));
}

// Does nothing without a control window or option panel. OnRestore sets the flag early, so every
// later way out of it has to clear the flag again.
void SetPanelBusy(int busy) {
    if (G_pControlWnd && G_pControlWnd->m_pOption) G_pControlWnd->m_pOption->m_PanelBusy = busy;
}

// The sub-folder of `base` named like `name`, compared without case; empty when there is none.
std::string FindSubFolder(const std::string& base, const std::string& name) {
    std::error_code ec;
    // With the error code overload a base folder that cannot be opened gives an empty range, so
    // the result is simply empty.
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
        if (!entry.is_directory(ec)) continue;
        const std::string found = entry.path().filename().string();
        // The sizes must match first, since std::equal reads as many characters from name as found
        // has. The spelling on disk is returned, which keeps the path valid where file names are
        // case-sensitive.
        if (found.size() == name.size() &&
            std::equal(found.begin(), found.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return found;
    }
    return {};
}

} // namespace

D_CheckModuleInfo::D_CheckModuleInfo(CWnd* parent, int mode)
    : CDialog(IDD, parent), m_nMode(static_cast<BYTE>(mode)) {}

const MessageMap* D_CheckModuleInfo::GetMessageMap() const {
    // Built once and chained to the base map. The force box has no entry here; OnCmdMsg catches
    // its click.
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_CheckModuleInfo::OnRestore>(kRestore),
                                    OnCommand<&D_CheckModuleInfo::OnBrowse>(kBrowse),
                                }};
    return &map;
}

BOOL D_CheckModuleInfo::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // The state of the force box changes both the list and the Restore button, so a click runs the
    // whole check again. The test for the list control matters because CheckBackup uses that
    // control without testing it.
    if (id == UINT(kForces) && code == BN_CLICKED && GetDlgItem(kList)) CheckBackup();
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_CheckModuleInfo::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kPath, m_strPath);
}

BOOL D_CheckModuleInfo::OnInitDialog() {
    CDialog::OnInitDialog();
    m_bRestored = 0;
    if (m_nMode == 0) {
        m_strPath = G_DefaultBackupPath;
        SetDlgItemText(kPath, m_strPath);
        CheckBackup();
    } else {
        GetDlgItem(kForces)->EnableWindow(FALSE);
        SetDlgItemText(kRestore, "Copy");
        SetWindowText("Copy Preset File");
    }
    return TRUE;
}

void D_CheckModuleInfo::OnBrowse() {
    if (m_nMode != 0) return;
    D_Simulation simulation(this, 2, &m_strPath);
    if (simulation.DoModal() != IDOK) return;
    // Later code joins m_strPath and a sub-folder name without adding a separator, so a plain
    // folder result gets its slash here.
    m_strPath = simulation.m_bUsePath == 1 ? simulation.m_szResultPath : simulation.m_szResultFolder + "/";
    SetDlgItemText(kPath, m_strPath);
    CheckBackup();
}

void D_CheckModuleInfo::CheckBackup() {
    auto* list = Control<CListBox>(kList);
    list->ResetContent();
    // 1.
    const std::vector<Member> members = Members(G_GroupHeader, G_GroupMember);
    const ModuleTags mine = ReadModuleTags(members);
    const std::string linkFolder = FindSubFolder(m_strPath, mine.linkFolder);
    // Without a folder for this link there is nothing to compare, so both controls are switched
    // off until another path is chosen.
    if (linkFolder.empty()) {
        GetDlgItem(kForces)->EnableWindow(FALSE);
        GetDlgItem(kRestore)->EnableWindow(FALSE);
        MessageBox(this, "Module information cannot be found, please specify the correct backup path!!",
                   "Error", MB_ICONHAND);
        return;
    }
    // 2.
    GetDlgItem(kForces)->EnableWindow(TRUE);
    const std::string root = m_strPath + linkFolder + "/";
    const BackupTags backup = ReadBackupTags(members, root);
    // 3.
    enum Outcome { kNone, kNew, kAbnormal, kNormal };
    // One table serves the whole loop and is refilled for each member, so nothing may point into
    // it beyond one pass.
    auto scratchTable = std::make_unique<GroupTable>();
    tgroupheader* scratchHeader = &scratchTable->header;
    tgroupmembers* scratch = &scratchTable->members;
    bool anyNew = false, anyAbnormal = false, anyNormal = false;
    std::vector<std::pair<Member, Outcome>> outcomes;
    std::vector<bool> candidates;
    for (const Member& m : members) {
        const int k = Slot(m.id, m.sid);
        const tmodule& r = G_Module[G_V.G_nCom][m.id];
        // A candidate has a readable backup that differs from the module but agrees with the
        // backup's majority. With module tag 5, backup tag 7 and backup majority 7 it is one; with
        // backup majority 9 it is not.
        const bool candidate =
            backup.read[k] && backup.tag[k] != mine.tag[k] && backup.tag[k] == backup.majority;
        Outcome o = kNone;
        if (!backup.read[k]) {
            o = kNew;
        } else {
            const AgiRead read = ReadBackupAgi(root + ModelFolder(m.id, m.sid) + "System.agi", r.I_Style,
                                               scratchHeader, scratch);
            // The member keeps kNone: it is not listed and influences none of the three flags
            // below.
            if (read == AgiRead::Unreadable) {
                MessageBox(this, kAgiReadError, "Error", MB_OK);
            } else if (candidate) {
                if (read == AgiRead::Missing) {
                    o = kNew;
                } else if (const tgroupmember* hit = FirstEntryOf(*scratchHeader, *scratch, m.id)) {
                    // The entry must either carry a subType equal to its own type or match the
                    // subtype the module reports now. Otherwise the backup describes a different
                    // module, and the member counts as new. An id absent from the table leaves
                    // kNone.
                    o = (hit->subType == hit->type || hit->subType == r.B_SubType) ? kAbnormal : kNew;
                }
            } else {
                // Looks in the member's own group of the backup for the same id with another
                // subtype. A missing file has left the header zeroed, so the loop is skipped and
                // only the tag comparison decides.
                bool other = false;
                if (m.group < scratchHeader->groupCount)
                    for (int e = 0;
                         e < std::clamp<int>(scratchHeader->memberCount[m.group], 0, kMaxGroupMembers); ++e)
                        if ((*scratch)[m.group][e].id == m.id &&
                            (*scratch)[m.group][e].subType != r.B_SubType)
                            other = true;
                o = (backup.tag[k] != backup.majority || other) ? kNew : kNormal;
            }
        }
        // The two vectors grow together, so index i means the same member in both when the list is
        // rebuilt below.
        outcomes.push_back({m, o});
        candidates.push_back(candidate);
        if (o == kNew) list->AddString(Head(m.id, m.sid) + "---------New Module");
        if (o == kAbnormal)
            list->AddString(Head(m.id, m.sid) + "---------Abnormal Infomation(\"System.agi\")");
        anyNew |= o == kNew;
        anyAbnormal |= o == kAbnormal;
        anyNormal |= o == kNormal;
    }
    // 4.
    GetDlgItem(kForces)->EnableWindow(FALSE);
    GetDlgItem(kRestore)->EnableWindow(FALSE);
    // One new module keeps both controls off. Otherwise abnormal members enable both, while a
    // purely normal result enables only the force box.
    if (!anyNew) {
        if (anyNormal && !anyAbnormal) {
            GetDlgItem(kForces)->EnableWindow(TRUE);
            list->AddString("************  All Normal !!  ************");
        }
        if (anyAbnormal) {
            GetDlgItem(kForces)->EnableWindow(TRUE);
            GetDlgItem(kRestore)->EnableWindow(TRUE);
        }
    }
    // 5.
    if (IsDlgButtonChecked(kForces) == BST_CHECKED && !anyNew) {
        GetDlgItem(kRestore)->EnableWindow(TRUE);
        // A forced restore also covers modules whose tags already match, so the list is rebuilt to
        // name those as well as the abnormal ones.
        list->ResetContent();
        for (size_t i = 0; i < outcomes.size(); ++i) {
            const Member& m = outcomes[i].first;
            const int k = Slot(m.id, m.sid);
            if (candidates[i] && outcomes[i].second == kAbnormal)
                list->AddString(Head(m.id, m.sid) + "---------Abnormal Infomation(\"System.agi\")");
            else if (backup.read[k] && backup.tag[k] == mine.tag[k] && backup.tag[k] == backup.majority)
                list->AddString(Head(m.id, m.sid) + "---------Normal Infomation(\"System.agi\")");
        }
    }
}

void D_CheckModuleInfo::OnRestore() {
    if (m_nMode != 0) return;
    W_ControlWnd* wnd = G_pControlWnd;
    const int link = G_V.G_nCom;
    // The link number indexes the module tables from here on, so it has to be within 1 to
    // kLinkSlots - 1 first.
    if (wnd == nullptr || link < 1 || link >= kLinkSlots) return;
    // 1.
    SetPanelBusy(1);
    // Sent before anything is read from the modules; the two-second wait blocks this thread.
    if (G_ProductMode != 3) {
        SendText(link, "zf 000000 0");
        Sleep(2000);
    }
    const bool forces = IsDlgButtonChecked(kForces) == BST_CHECKED;
    // 2.
    auto copy = std::make_unique<GroupTable>();
    // The comparison and ReadGroupLatest work on this snapshot; only the clock loop at the end
    // goes back to the live table.
    copy->header = G_GroupHeader;
    std::copy(&G_GroupMember[0][0], &G_GroupMember[0][0] + kMaxGroups * kMaxGroupMembers,
              &copy->members[0][0]);
    tgroupheader* header = &copy->header;
    tgroupmembers* table = &copy->members;
    const std::vector<Member> members = Members(*header, *table);
    const ModuleTags mine = ReadModuleTags(members);
    std::string linkFolder = FindSubFolder(m_strPath, mine.linkFolder);
    // Unlike CheckBackup, a missing folder does not stop the run: the expected name is used, and
    // members without a readable backup are passed over in the loop.
    if (linkFolder.empty()) linkFolder = mine.linkFolder;
    const std::string root = m_strPath + linkFolder + "/";
    TraceDataEx(0, root.c_str(), 0, nullptr, 0);
    const BackupTags backup = ReadBackupTags(members, root);
    // 3. - 4.
    if (!forces) wnd->ReadGroupLatest(0, 0, *header, *table);
    auto scratchTable = std::make_unique<GroupTable>();
    tgroupheader* scratchHeader = &scratchTable->header;
    tgroupmembers* scratch = &scratchTable->members;
    for (const Member& m : members) {
        const int k = Slot(m.id, m.sid);
        if (!backup.read[k]) continue;
        bool check = true;
        if (!forces) {
            // Without force only a differing tag that agrees with the backup's majority is
            // restored. The group table is examined first if that tag is also the link's majority,
            // or if the link's majority is 0. For module tag 9 and backup tag 5, a link majority
            // of 5 gives check true, and 7 gives false.
            if (backup.tag[k] == mine.tag[k] || backup.tag[k] != backup.majority) continue;
            check = backup.tag[k] == mine.majority || mine.majority == 0;
        }
        const std::string model = ModelFolder(m.id, m.sid);
        if (check) {
            const AgiRead read = ReadBackupAgi(root + model + "System.agi", G_Module[link][m.id].I_Style,
                                               scratchHeader, scratch);
            if (read == AgiRead::Unreadable) {
                MessageBox(this, kAgiReadError, "Error", MB_OK);
                continue;
            }
            // A readable table that does not name this id is not sent to the module. A missing
            // System.agi does not stop the restore at this point.
            if (read == AgiRead::Read && FirstEntryOf(*scratchHeader, *scratch, m.id) == nullptr) continue;
        }
        if (wnd->RestoreInformation(m.id, m.sid, root + model, model)) m_bRestored = 1;
    }
    // 5.
    if (!m_bRestored) {
        SetPanelBusy(0);
        return;
    }
    // 6.
    SendText(link, "zp 000000 l \"Latest\"");
    SetPanelBusy(0);
    wnd->WaitForGroupModules();
    const int pc = G_MasterID[link];
    if (pc >= 0 && pc < kModuleIDs) {
        const tmodule& p = G_Module[link][pc];
        unsigned long date = 0;
        G_ZOLNet[link].GetBIOSver(pc, &date);
        if (p.I_Style == 17 && p.B_GroupPerOutput == 1 && date >= 0x20090731u) {
            // At most one member per group is handled: the first with style 17 and one group per
            // output, after which the break moves on to the next group.
            for (int g = 0; g < std::min<int>(scratchHeader->groupCount, kMaxGroups); ++g) {
                for (int e = 0; e < std::clamp<int>(scratchHeader->memberCount[g], 0, kMaxGroupMembers);
                     ++e) {
                    const tgroupmember& s = (*scratch)[g][e];
                    if (s.id >= kModuleIDs || G_Module[link][s.id].I_Style != 17 ||
                        G_Module[link][s.id].B_GroupPerOutput != 1)
                        continue;
                    std::vector<BYTE> sys;
                    // The size test comes first because bytes 2, 3 and 102 are indexed after it.
                    // Bytes 2 and 3 hold the checksum, high byte first, of everything from byte 4
                    // on. The group number and byte 102 go to the master only if bit 0x20 of that
                    // byte is clear.
                    if (ReadFromModule(s.id, "Module.sys", 0, &sys) && sys.size() > 102 &&
                        ((sys[2] << 8) | sys[3]) == CRC16(sys.data() + 4, static_cast<int>(sys.size() - 4)) &&
                        (sys[102] & 0x20) == 0) {
                        BYTE info[2] = {static_cast<BYTE>(g), sys[102]};
                        G_ZOLNet[link].RUV_ANY(pc, 26, info, 0);
                    }
                    wnd->ReadGroupLatest(1, g, *scratchHeader, *scratch);
                    break;
                }
            }
        }
    }
    for (const Member& m : Members(G_GroupHeader, G_GroupMember)) {
        const tmodule& r = G_Module[link][m.id];
        if ((r.I_Style & 0x7F) != 15) continue;
        const DWORD flags = r.B_Clock[m.sid].ClockFlags;
        const bool full = m.group < kMaxGroups && G_GroupFullScreen[m.group] != 0;
        // Flag value 1 shows the clock only while the group is not full screen, 3 shows it in both
        // cases, and 2 alone never does.
        if (((flags & 1) && !full) || ((flags & 3) == 3 && full))
            if (W_ClockWnd* clock = G_pClockWnd[link][m.id][m.sid]) clock->ShowClock(1);
    }
    MessageBox(this,
               "Information restore Successfully, \nPlease\n 1.Reboot Module.\n 2.Restart " + G_ProgramName +
                   ".",
               "WARNING", MB_ICONEXCLAMATION);
    // Has to be IDCANCEL: RunCheckModuleInfo closes the program only for that result together with
    // m_bRestored set to 1.
    EndDialog(IDCANCEL);
}
