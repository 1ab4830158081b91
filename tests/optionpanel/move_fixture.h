// The panel of a real control window over link 1, whose data link reaches an emulated module with a
// flash store, for the moves between groups: modules placed in groups, a temporary mirror, scripted
// message boxes and the trace lines.
#pragma once

#include <cstdlib>
#include <cstring>

#include "../presets/presets_fixture.h"
#include "guikit/gui_kit.h"
#include "moduledb/mirror/temp_folder.h"
#include "trace_lines.h"

namespace optionpanel_test {

class MoveTest : public presets_test::PresetsTest {
  protected:
    static constexpr int kLink = presets_test::kLink;
    static constexpr int kId = presets_test::kId;

    void SetUp() override {
        PresetsTest::SetUp();
        G_IsSystem_agi = 1;
        G_LinkInUse[kLink] = 1;
        G_SystemAgiLoaded = 0;
        link.store->ClearFileEvents();
        link.store->ClearTEQBlocks();
        link.store->RefuseDeletes(0);
    }
    void TearDown() override {
        for (auto& id : G_pTEQMeterWnd[kLink])
            for (auto& board : id)
                for (auto& w : board)
                    w.reset();
        std::memset(G_ManualVModeImage, 0, sizeof G_ManualVModeImage);
        std::memset(G_ModuleFileCount, 0, sizeof G_ModuleFileCount);
        for (int id = 0; id < kModuleIDs; ++id)
            G_ZOLNet[kLink].m_Style[id] = 0;
        G_LinkInUse[kLink] = 0;
        G_IsSystem_agi = 0;
        PresetsTest::TearDown();
    }

  public:
    // A further module of this type on the link and at the emulator, in no group yet.
    static tmodule& Other(int id, int type, int outputs = 1, DWORD date = 0x20120101) {
        tmodule& m = G_Module[kLink][id];
        m.I_Style = type;
        m.B_SubIdCount = static_cast<BYTE>(outputs);
        m.B_SubIdMask = static_cast<BYTE>((1 << outputs) - 1);
        for (int s = 0; s < kOutputs; ++s) {
            m.B_GroupIndex[s] = 255;
            m.B_TEQInNSid[s] = static_cast<BYTE>(s);
            m.B_OutputSize[s] = {1920, 1080};
        }
        G_ZOLNet[kLink].m_BIOSver[id] = date;
        G_ZOLNet[kLink].m_BoardClass[id] = 3;
        G_ZOLNet[kLink].m_Style[id] = static_cast<unsigned char>(type & 0x7F);
        link.store->SetStyle(id, static_cast<uint8_t>(type & 0x7F));
        link.store->SetWindowBase(id, 0x10000);
        G_FoundID[kLink][G_FoundCount[kLink]++] = id;
        return m;
    }
    // Appends member (id, sid) to a group and gives the output that group.
    static void Member(int group, int id, int sid) {
        const int k = G_GroupHeader.memberCount[group];
        G_GroupMember[group][k] = MakeGroupMember(BYTE(group), BYTE(id), BYTE(sid), kLink);
        G_GroupHeader.memberCount[group] = static_cast<signed char>(k + 1);
        if (group >= G_GroupHeader.groupCount) G_GroupHeader.groupCount = BYTE(group + 1);
        G_Module[kLink][id].B_GroupIndex[sid] = BYTE(group);
    }

  protected:
    // The panel's menu and combo for the group count, and group `current` current.
    void Groups(int current) {
        Panel().RebuildGroupMenu();
        Panel().FillGroupCombo();
        G_CurGroup.current = static_cast<BYTE>(current);
    }
    void Move(int id, int sid, int g) {
        Panel().m_MoveID = static_cast<BYTE>(id);
        Panel().m_MoveSubID = static_cast<BYTE>(sid);
        Panel().MoveModuleToGroup(g);
        guikit::ProcessEvents();
    }
    // "caption|text" of every message box asked.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const UserDialogRequest& r : answers_.Asked())
            if (r.kind == UserDialogRequest::MessageBox) out.push_back(r.caption + "|" + r.text);
        return out;
    }
    static std::string Folder(int id, int sid) {
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(G_Module[kLink][id].I_Style), BYTE(id), BYTE(sid), &folder);
        return folder;
    }
    // Output of the module file reader over a file.
    static std::string Reader(const std::string& path, const std::string& kind) {
        const std::string command =
            std::string(DEBIAN_PYTHON) + " " + MODULE_FILE_READER + " '" + path + "' " + kind;
        std::string out;
        if (std::FILE* p = popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, p))
                out += buffer;
            pclose(p);
        }
        return out;
    }
    static constexpr char kWarning[] = "WARNING|Configuration had been changed. Please manually update the "
                                       "configuration file(System.agi) to the module flash, and backup all "
                                       "information!!";
};

} // namespace optionpanel_test
