// The custom resolution list against emulated ZOL-8000 modules of the current group: the ten lines of
// the current module's image, Clear's empty image written and burnt on each member that holds manual
// modes (past one whose write fails), and the reset to 1024x768 at 60 Hz from a custom mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/emulator_link.h"
#include "controlwnd/contract_calls.h"
#include "engineering/custom_resolution.h"
#include "engineering/resolution_timing.h"
#include "guikit/gui_kit.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace custom_resolution_tests {

namespace {

using Bytes = std::vector<uint8_t>;
constexpr const char* kFile = "KV-ZOL8000-MANUAL-VMODE.inf";
constexpr const char* kClear =
    "This action will clear custom resolutions from flash memory. Press OK to continue...";

class CustomResolution : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(emu.Start());
        ClearModuleTable();
        std::memset(&G_GroupHeader, 0, sizeof G_GroupHeader);
        std::memset(G_ManualVModeImage, 0, sizeof G_ManualVModeImage);
        G_CurGroup.current = 0;
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[1], emu, 3000));
        // Group 0: ID 2 and ID 4 hold manual modes, ID 3's firmware predates them.
        for (auto [id, date] :
             {std::pair{2, 0x20100122u}, std::pair{3, 0x20100121u}, std::pair{4, 0x20120101u}})
            Member(id, date);
        G_V = {1, 4, 0};
        ContractCalls().clear();
    }
    void TearDown() override {
        DisconnectDataLink(G_ZOLNet[1]);
        emu.Stop();
        std::memset(&G_GroupHeader, 0, sizeof G_GroupHeader);
        G_V = {1, 0, 0};
    }
    void Member(int id, DWORD date) {
        zolemu::ModuleSetup s;
        s.style = 17;
        model.SetModule(id, s);
        store.SetStyle(id, 17);
        G_Module[1][id].I_Style = 17;
        G_ZOLNet[1].m_Style[id] = 17;
        G_ZOLNet[1].m_BIOSver[id] = date;
        const int k = G_GroupHeader.memberCount[0];
        tgroupmember& m = G_GroupMember[0][k];
        m.linkIndex = 0;
        m.id = static_cast<BYTE>(id);
        m.sid = 0;
        m.type = 17;
        G_GroupHeader.memberCount[0] = static_cast<signed char>(k + 1);
        G_GroupHeader.groupCount = 1;
    }
    // Runs the list: `script` inside it; the boxes asked and the list's lines at the end.
    std::vector<std::string> Run(const std::function<void(D_CustomResolution&)>& script,
                                 std::vector<int> answers = {}) {
        guikit::DialogAnswers boxes;
        for (int a : answers)
            boxes.Push(a);
        D_CustomResolution d(nullptr);
        guikit::RunModal(d, [&](CDialog& dlg) {
            auto& c = static_cast<D_CustomResolution&>(dlg);
            script(c);
            lines.clear();
            auto* list = c.Control<CListBox>(D_CustomResolution::IDC_LIST);
            for (int i = 0; i < list->GetCount(); ++i)
                lines.push_back(list->GetText(i));
            guikit::Click(&dlg, IDOK);
        });
        std::vector<std::string> asked;
        for (const auto& a : boxes.Asked())
            asked.push_back(a.text);
        return asked;
    }
    static Bytes Cleared() {
        Bytes image(kManualVModeSize, 0);
        SealVModeImage(image.data());
        return image;
    }
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
    std::vector<std::string> lines;
};

TEST_F(CustomResolution, ListsTheCurrentModulesTenEntries) {
    VModeEntry e = CalcCvtTiming(1920, 1080, 60, true);
    e.refresh = 599;
    PutVModeEntry(G_ManualVModeImage[4], 0, e);
    PutVModeEntry(G_ManualVModeImage[4], 2, CalcCvtTiming(1024, 768, 75, false));
    G_ManualVModeImage[4][4 + 32 * 3] = 0x12; // no kind: empty
    Run([](D_CustomResolution& d) { guikit::SaveScreenshot(&d, "custom_resolution"); });
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Manual Mode 01 : 1920x1080@59Hz") << "the refresh cut down to whole Hz";
    EXPECT_EQ(lines[1], "Manual Mode 02 : Null");
    EXPECT_EQ(lines[2], "Manual Mode 03 : 1024x768@75Hz");
    EXPECT_EQ(lines[3], "Manual Mode 04 : Null");
    EXPECT_EQ(lines[9], "Manual Mode 10 : Null");
}

TEST_F(CustomResolution, ClearWritesAndBurnsTheEmptyImagePastAFailingMember) {
    for (int id : {2, 4})
        PutVModeEntry(G_ManualVModeImage[id], 0, CalcCvtTiming(1280, 720, 60, false));
    const Bytes before2(G_ManualVModeImage[2], G_ManualVModeImage[2] + kManualVModeSize);
    store.RefuseWriteData(1); // the first member's write
    EXPECT_EQ(Run([](D_CustomResolution& d) { guikit::Click(&d, D_CustomResolution::IDC_CLEAR); }, {IDOK}),
              (std::vector<std::string>{kClear, "Update to flash failure!!"}));
    EXPECT_FALSE(store.File(2, kFile)) << "refused";
    EXPECT_FALSE(store.File(3, kFile)) << "firmware too old";
    EXPECT_EQ(store.File(4, kFile), Cleared());
    bool burnt = false;
    for (const auto& f : store.FileEvents())
        burnt = burnt || (f.kind == zolemu::FileEvent::Burn && f.id == 4 && f.done);
    EXPECT_TRUE(burnt);
    EXPECT_EQ(Bytes(G_ManualVModeImage[4], G_ManualVModeImage[4] + kManualVModeSize), Cleared());
    EXPECT_EQ(Bytes(G_ManualVModeImage[2], G_ManualVModeImage[2] + kManualVModeSize), before2);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Manual Mode 01 : Null");
}

TEST_F(CustomResolution, ClearFromACustomModeResetsTheMembersAndCancelWritesNothing) {
    G_Module[1][4].B_OutputMode[0] = 53;
    G_Module[1][2].B_OutputMode[0] = 53;
    EXPECT_EQ(
        Run([](D_CustomResolution& d) { guikit::Click(&d, D_CustomResolution::IDC_CLEAR); }, {IDCANCEL}),
        (std::vector<std::string>{"This action will clear custom resolutions from flash memory. And it will "
                                  "reset default resolution 1024x768@60Hz. Press OK to continue..."}));
    EXPECT_FALSE(store.File(4, kFile));
    EXPECT_EQ(G_Module[1][4].B_OutputMode[0], 53);
    ASSERT_EQ(lines.size(), 10u) << "the list kept";

    Run([](D_CustomResolution& d) { guikit::Click(&d, D_CustomResolution::IDC_CLEAR); }, {IDOK});
    EXPECT_EQ(G_Module[1][4].B_OutputMode[0], 0);
    EXPECT_EQ(G_Module[1][2].B_OutputMode[0], 0);
    EXPECT_EQ(store.File(2, kFile), Cleared());
}

TEST_F(CustomResolution, EditOpensTheTimingEditorOfTheSelectedEntry) {
    Run([](D_CustomResolution& d) {
        guikit::Click(&d, D_CustomResolution::IDC_EDIT);
        EXPECT_TRUE(ContractCalls().empty()) << "no selection";
        guikit::PickRow(&d, D_CustomResolution::IDC_LIST, 3);
        guikit::Click(&d, D_CustomResolution::IDC_EDIT);
        EXPECT_EQ(d.m_bEdited, 1);
    });
    EXPECT_EQ(ContractCalls(), (std::vector<std::string>{"D_ManualResolution"}));
}

} // namespace

} // namespace custom_resolution_tests
