// Restore Information at the emulated module: the refusals before anything changes, the upload of a
// backup folder (what is skipped, what is converted, repeated writes, the burn, the "Latest" reload
// without the group broadcast load) and the regrouping that a restored Module.sys asks for.
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/preset/preset_file_reader.h"
#include "presets/preset_layout.h"
#include "presets_fixture.h"
#include "startup/startup_state.h"

namespace presets_test::restore_information_tests {
namespace {

namespace fs = std::filesystem;

// A sealed big-endian file of n bytes: length, CRC-16/ARC of bytes 4.., the filler.
std::vector<BYTE> Sealed(size_t n, BYTE filler) {
    std::vector<BYTE> f(n, filler);
    PutPresetWordAt(f, 0, static_cast<int>(n), true);
    PutPresetWordAt(f, 2, CRC16(f.data() + 4, static_cast<int>(n - 4)), true);
    return f;
}

// A family-15 preset of the current layout with two images.
std::vector<BYTE> RuvPreset() {
    std::vector<BYTE> f(139 + 2 * 184, 0x11);
    PutPresetWordAt(f, 4, 135, true);
    PutPresetWordAt(f, 139, 184, true);
    PutPresetWordAt(f, 139 + 184, 184, true);
    PutPresetWordAt(f, 0, static_cast<int>(f.size()), true);
    PutPresetWordAt(f, 2, CRC16(f.data() + 4, static_cast<int>(f.size() - 4)), true);
    return f;
}

class RestoreInformationTest : public PresetsTest {
  protected:
    void SetUp() override {
        PresetsTest::SetUp();
        G_TempFolder = "/Korvane_ZOL/Temporary";
        G_LinkIP[kLink] = 0x7F000001;
        G_LinkAddressText[kLink] = "127.0.0.1";
        G_UseBroadcastLoadFile = 1;
        backup_ = root_.path() + "/Backup/IP127.0.0.1";
    }
    void TearDown() override {
        ClearApprovedFolders();
        PresetsTest::TearDown();
    }
    // Module kId in group `group` (sub-ID 0) of the table.
    tmodule& Member(int type, int subType, int group = 0) {
        tmodule& m = Module(type, 0x20100101);
        m.B_SubType = static_cast<BYTE>(subType);
        m.B_ImageCount[0] = 2;
        m.B_GroupIndex[0] = static_cast<BYTE>(group);
        G_GroupHeader.groupCount = static_cast<BYTE>(std::max<int>(G_GroupHeader.groupCount, group + 1));
        SetGroupMember(static_cast<BYTE>(group), kId, 0, kLink);
        return m;
    }
    std::string Temp(const std::string& model) const {
        return root_.path() + G_TempFolder + "/" + model + "/";
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& r : answers_.Asked())
            out.push_back(r.caption + "|" + r.text);
        return out;
    }
    std::vector<std::string> Events(zolemu::FileEvent::Kind kind) {
        std::vector<std::string> out;
        for (const auto& e : link.store->FileEvents())
            if (e.kind == kind) out.push_back(e.name);
        return out;
    }
    std::string backup_;
};

// Refusals: another model's folder, the module's own mirror, an empty folder. Nothing reaches the
// module, nothing of the mirror is deleted, the panel stays disabled for the caller.
TEST_F(RestoreInformationTest, RefusedFoldersChangeNothing) {
    struct Case {
        int subType;
        const char* model; // the folder name offered
        bool mirror;       // the folder offered is the module's mirror
        const char* message;
        UINT flags;
    };
    const Case cases[] = {
        {120, "ZOLH1_3", false, "Check folder Error!!", MB_OK},
        {0, "ZOLH1_3", true, "Check folder Error! Can't use Temporary data!", MB_OK},
        {0, "ZOLH1_3", false, "Read backup data error!!", MB_ICONHAND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Member(17, c.subType);
        const std::string model = c.subType == 120 ? "BrennicRX1_3" : "ZOLH1_3";
        WriteFile(Temp(model) + "Show.N08", {1, 2, 3});
        const std::string folder = c.mirror ? Temp(model) : backup_ + "/" + c.model;
        fs::create_directories(folder);
        if (c.subType == 120) WriteFile(folder + "/Latest", Sealed(185, 0x22));
        link.emu->ClearRecords();
        const size_t before = answers_.Asked().size();
        EXPECT_FALSE(Wnd().RestoreInformation(kId, 0, folder, c.model));
        ASSERT_EQ(answers_.Asked().size(), before + 1);
        EXPECT_EQ(Boxes().back(), std::string("Error|") + c.message);
        EXPECT_EQ(answers_.Asked().back().flags, c.flags);
        EXPECT_TRUE(link.emu->Frames().empty());
        EXPECT_TRUE(fs::exists(Temp(model) + "Show.N08"));
        EXPECT_EQ(Panel().m_PanelBusy, 1);
        EXPECT_EQ(Wnd().m_pProgress, nullptr);
        fs::remove_all(root_.path() + "/Backup");
    }
}

// A family-15 module in group 0: "Latest" goes, its group copies and the other groups' presets do not;
// presets are rebuilt and stored by name first, Module.sys is cut to its layout; then the burn and the
// "Latest" reload with the group broadcast load off.
TEST_F(RestoreInformationTest, UploadsTheBackupFolderAndBurnsIt) {
    Member(0x8F, 0);
    const std::string folder = backup_ + "/RUVF1_3";
    std::vector<BYTE> sys = Sealed(263, 0);
    sys[60] = 0; // group 0
    PutPresetWordAt(sys, 2, CRC16(sys.data() + 4, 259), true);
    WriteFile(folder + "/Module.sys", sys);
    for (const char* name : {"Latest", "Show.GP1", "show.gp1", "Show.GP2"})
        WriteFile(folder + "/" + name, RuvPreset());
    WriteFile(folder + "/Latest.GP1", {1, 2, 3});
    WriteFile(folder + "/Latest.N08", {1, 2, 3});
    WriteFile(folder + "/Empty.GP1", {});
    WriteFile(folder + "/System.agi", {0, 8, 0, 0, 1, 2, 3, 4});
    int broadcastAtLoad = -1;
    std::string captionAtLoad;
    loads_.onLoad = [&] {
        broadcastAtLoad = G_UseBroadcastLoadFile;
        if (Wnd().m_pProgress && Wnd().m_pProgress->m_Status)
            captionAtLoad = Wnd().m_pProgress->m_Status->GetWindowText();
    };
    link.store->ClearFileEvents();
    ASSERT_TRUE(Wnd().RestoreInformation(kId, 0, folder, "RUVF1_3"));
    EXPECT_EQ(Events(zolemu::FileEvent::Write),
              (std::vector<std::string>{"Latest", "Module.sys", "Show.GP1", "System.agi", "show.gp1"}));
    EXPECT_EQ(Events(zolemu::FileEvent::StoreSetting),
              (std::vector<std::string>{"Latest", "Show.GP1", "show.gp1"}));
    ASSERT_EQ(Events(zolemu::FileEvent::Burn).size(), 1u);
    EXPECT_EQ(link.store->FileEvents().back().kind, zolemu::FileEvent::Burn);
    const auto latest = preset_file_reader::Read(*link.store->File(kId, "Latest"), "ruv8004");
    EXPECT_EQ(latest.at("crc"), "ok");
    EXPECT_EQ(latest.at("length"), std::to_string(2 * 184 + 139));
    EXPECT_EQ(link.store->File(kId, "Module.sys")->size(), 263u);
    EXPECT_EQ(*link.store->File(kId, "System.agi"), (std::vector<uint8_t>{0, 8, 0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(loads_.loads, std::vector<std::string>{Temp("RUVF1_3") + "Latest 1"});
    EXPECT_EQ(broadcastAtLoad, 0);
    EXPECT_EQ(captionAtLoad, "Load Latest preset file");
    EXPECT_EQ(G_UseBroadcastLoadFile, 1);
    EXPECT_TRUE(fs::exists(Temp("RUVF1_3") + "Show.GP2")); // the mirror is the backup's copy
    EXPECT_EQ(Panel().m_PanelBusy, 0);
    EXPECT_TRUE(Boxes().empty());
}

// A family-15 preset is loaded into the record on its way: images whose label flags are above 1 get
// their bitmap label sent to the module, others none.
TEST_F(RestoreInformationTest, Family15PresetsSendTheirBitmapLabels) {
    for (const BYTE flags : {BYTE(2), BYTE(1)}) {
        SCOPED_TRACE(int(flags));
        ResetGroupTable();
        Member(0x8F, 0);
        const std::string folder = backup_ + "/RUVF1_3";
        std::vector<BYTE> sys = Sealed(263, 0);
        sys[60] = 0;
        PutPresetWordAt(sys, 2, CRC16(sys.data() + 4, 259), true);
        WriteFile(folder + "/Module.sys", sys);
        std::vector<BYTE> preset = RuvPreset();
        preset[139 + 34] = flags; // image 0
        preset[139 + 184 + 34] = 1;
        preset[46] = preset[4 + 46] = 0; // no clock label
        PutPresetWordAt(preset, 2, CRC16(preset.data() + 4, static_cast<int>(preset.size() - 4)), true);
        WriteFile(folder + "/Show.GP1", preset);
        link.store->ClearBmpLabels();
        ASSERT_TRUE(Wnd().RestoreInformation(kId, 0, folder, "RUVF1_3"));
        EXPECT_EQ(link.store->BmpLabels().empty(), flags <= 1);
        fs::remove_all(root_.path() + "/Backup");
    }
}

// A ZOL-8000 preset on its way: with firmware from 0x20080204 and the label board code 0x6730, the
// images whose label flags have bit 1 set get their bitmap label; otherwise no label is sent.
TEST_F(RestoreInformationTest, ZOL8000PresetsSendTheirBitmapLabels) {
    struct Case {
        const char* name;
        DWORD firmware;
        WORD boardCode;
        BYTE flags0, flags1;
        std::vector<int> windows; // the windows whose label glyph table was written
    };
    const Case cases[] = {
        {"bit 1 of image 1", 0x20080204, 0x6730, 0x01, 0x02, {1}},
        {"both images", 0x20100101, 0x6730, 0x03, 0x02, {0, 1}},
        {"no label bit", 0x20100101, 0x6730, 0x01, 0x01, {}},
        {"older firmware", 0x20080203, 0x6730, 0x02, 0x02, {}},
        {"another board code", 0x20100101, 0x6731, 0x02, 0x02, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGroupTable();
        tmodule& m = Member(17, 0);
        G_ZOLNet[kLink].m_BIOSver[kId] = c.firmware;
        m.B_BoardCode = c.boardCode;
        m.PresetHeaderLength = 100;
        m.PresetWindowLength = 112;
        std::vector<BYTE> preset(4 + 100 + 2 * 112, 0); // ZOL-8000 layout: 100-byte header, 112-byte records
        PutPresetWordAt(preset, 4, 100, true);
        for (int k = 0; k < 2; ++k) {
            BYTE* r = preset.data() + 4 + 100 + k * 112;
            r[0] = 0, r[1] = 112;
            r[44] = k == 0 ? c.flags0 : c.flags1;
            r[45] = 3; // label size
            std::memcpy(r + 46, k == 0 ? "CAM A" : "CAM B", 5);
        }
        PutPresetWordAt(preset, 0, static_cast<int>(preset.size()), true);
        PutPresetWordAt(preset, 2, CRC16(preset.data() + 4, static_cast<int>(preset.size() - 4)), true);
        const std::string folder = backup_ + "/ZOLH1_3";
        WriteFile(folder + "/Module.sys", Sealed(164, 0)); // group 0 (byte 18)
        WriteFile(folder + "/Show.GP1", preset);
        link.store->ClearBmpLabels();
        ASSERT_TRUE(Wnd().RestoreInformation(kId, 0, folder, "ZOLH1_3"));
        std::vector<int> windows;
        for (const auto& label : link.store->BmpLabels())
            if (label.chip == 0xFD) windows.push_back(label.page); // the window's glyph table
        EXPECT_EQ(windows, c.windows);
        fs::remove_all(root_.path() + "/Backup");
    }
}

// A write refused once is repeated silently; refused twice, the file is named in an error.
TEST_F(RestoreInformationTest, AFailedWriteIsRepeatedOnce) {
    for (const int refusals : {1, 2}) {
        SCOPED_TRACE(refusals);
        Member(0x8F, 0);
        const std::string folder = backup_ + "/RUVF1_3";
        WriteFile(folder + "/Module.sys", Sealed(263, 0)); // the first file written
        WriteFile(folder + "/System.agi", {0, 8, 0, 0, 1, 2, 3, 4});
        link.store->ForgetFiles(kId);
        link.store->RefuseWriteData(refusals);
        const size_t before = answers_.Asked().size();
        ASSERT_TRUE(Wnd().RestoreInformation(kId, 0, folder, "RUVF1_3"));
        if (refusals == 1) {
            EXPECT_EQ(answers_.Asked().size(), before);
            EXPECT_TRUE(link.store->File(kId, "Module.sys").has_value());
        } else {
            ASSERT_EQ(answers_.Asked().size(), before + 1);
            EXPECT_EQ(Boxes().back(), "Error|Module.sys preset file save data failure");
            EXPECT_TRUE(link.store->File(kId, "System.agi").has_value()) << "the next file goes on";
            EXPECT_EQ(answers_.Asked().back().flags, static_cast<UINT>(MB_ICONHAND));
        }
        link.store->RefuseWriteData(0);
    }
}

// A copy into the mirror that fails twice stops before anything is uploaded.
TEST_F(RestoreInformationTest, AFailedCopyStopsBeforeTheUpload) {
    Member(0x8F, 0);
    const std::string folder = backup_ + "/RUVF1_3";
    WriteFile(folder + "/System.agi", {0, 8, 0, 0, 1, 2, 3, 4});
    fs::create_directories(root_.path() + G_TempFolder);
    WriteFile(root_.path() + G_TempFolder + "/RUVF1_3", {1}); // a file where the mirror folder goes
    link.store->ClearFileEvents();
    EXPECT_FALSE(Wnd().RestoreInformation(kId, 0, folder, "RUVF1_3"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error|Restore Information Error!! Copy File Error"});
    EXPECT_TRUE(Events(zolemu::FileEvent::Write).empty());
    EXPECT_TRUE(Events(zolemu::FileEvent::Burn).empty());
    EXPECT_TRUE(fs::exists(folder + "/System.agi"));
}

// A restored Module.sys naming group 3 for a member of group 0: it leaves group 0 for group 3 and the
// selection moves to the first member left in group 0.
TEST_F(RestoreInformationTest, TheModuleMovesIntoTheGroupItsModuleSysNames) {
    tmodule& other = G_Module[kLink][0];
    other.I_Style = 17;
    other.B_GroupIndex[0] = 0;
    SetGroupMember(0, 0, 0, kLink);
    Member(17, 0, 0);
    G_GroupHeader.groupCount = 4;
    G_V.G_nID = kId;
    const std::string folder = backup_ + "/ZOLH1_3";
    std::vector<BYTE> sys = Sealed(164, 0);
    sys[8] = 2;  // images
    sys[18] = 3; // group
    PutPresetWordAt(sys, 2, CRC16(sys.data() + 4, 160), true);
    WriteFile(folder + "/Module.sys", sys);
    ASSERT_TRUE(Wnd().RestoreInformation(kId, 0, folder, "ZOLH1_3/"));
    EXPECT_EQ(G_Module[kLink][kId].B_GroupIndex[0], 3);
    EXPECT_EQ(IsInGroup(0, kLink, kId, 0), 0);
    EXPECT_NE(IsInGroup(3, kLink, kId, 0), 0);
    EXPECT_EQ(G_GroupHeader.memberCount[0], 1);
    EXPECT_EQ(G_V.G_nID, 0);
    EXPECT_EQ(G_CurGroup.current, 0);
}

// A restored Module.sys naming group 100 or more, which the group table cannot hold: the member stays
// in its group.
TEST_F(RestoreInformationTest, AGroupOutsideTheTableLeavesTheMemberWhereItIs) {
    for (const BYTE group : {BYTE(100), BYTE(0xFE)}) {
        SCOPED_TRACE(int(group));
        ResetGroupTable();
        tmodule& other = G_Module[kLink][0];
        other.I_Style = 17;
        other.B_GroupIndex[0] = 0;
        SetGroupMember(0, 0, 0, kLink);
        Member(17, 0, 0);
        G_V.G_nID = kId;
        const std::string folder = backup_ + "/ZOLH1_3";
        std::vector<BYTE> sys = Sealed(164, 0);
        sys[8] = 2;
        sys[18] = group;
        PutPresetWordAt(sys, 2, CRC16(sys.data() + 4, 160), true);
        WriteFile(folder + "/Module.sys", sys);
        ASSERT_TRUE(Wnd().RestoreInformation(kId, 0, folder, "ZOLH1_3"));
        EXPECT_NE(IsInGroup(0, kLink, kId, 0), 0);
        EXPECT_EQ(G_GroupHeader.memberCount[0], 2);
        EXPECT_EQ(G_GroupHeader.groupCount, 1);
        fs::remove_all(root_.path() + "/Backup");
    }
}

// The moved member's image windows are hidden and the panel follows the new selection: the first
// member left in the old group, or, with the old group emptied, the first member of the group that
// sub-ID 0 now names.
TEST_F(RestoreInformationTest, TheMovedMembersWindowsHideAndThePanelFollowsTheSelection) {
    struct Case {
        const char* name;
        bool otherInOldGroup;
        int id, group; // the selection after the move
    };
    const Case cases[] = {{"old group keeps a member", true, 0, 0}, {"old group emptied", false, kId, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGroupTable();
        tmodule& other = G_Module[kLink][0];
        other.I_Style = 17;
        other.B_GroupIndex[0] = c.otherInOldGroup ? 0 : 1;
        Member(17, 0, 0);
        SetGroupMember(other.B_GroupIndex[0], 0, 0, kLink);
        G_GroupHeader.groupCount = 4;
        Panel().FillGroupCombo();
        G_V.G_nID = kId;
        for (int i = 0; i < 2; ++i)
            (new W_ImageWnd(G_pControlWnd, kLink, kId, 0, i))->ShowWindow(SW_SHOW);
        guikit::ProcessEvents();
        const std::string folder = backup_ + "/ZOLH1_3";
        std::vector<BYTE> sys = Sealed(164, 0);
        sys[8] = 2;  // images
        sys[18] = 3; // group
        PutPresetWordAt(sys, 2, CRC16(sys.data() + 4, 160), true);
        WriteFile(folder + "/Module.sys", sys);
        ASSERT_TRUE(Wnd().RestoreInformation(kId, 0, folder, "ZOLH1_3/"));
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE(G_pImageWnd[kLink][kId][0][i]->IsWindowVisible()) << i;
        EXPECT_EQ(G_V.G_nID, c.id);
        EXPECT_EQ(G_V.G_nSID, 0);
        EXPECT_EQ(G_CurGroup.current, c.group);
        EXPECT_EQ(Panel().m_GroupCombo.GetCurSel(), c.group);
        EXPECT_EQ(Panel().GetCheckedRadioButton(1001, 1015), 1001 + c.id);
        EXPECT_EQ(Panel().GetCheckedRadioButton(1700, 1703), 1700);
        for (int i = 0; i < 2; ++i) {
            delete G_pImageWnd[kLink][kId][0][i];
            G_pImageWnd[kLink][kId][0][i] = nullptr;
        }
        fs::remove_all(root_.path() + "/Backup");
    }
}

// TEQ-8000: below firmware 0x20080101 two sub-IDs of one group answer through the first, "Latest" is
// written and burned and the group loads it; later firmware loads it at the member's position, and a
// module outside its group gets no load command.
TEST_F(RestoreInformationTest, TEQ8000LoadsLatestByItsFirmware) {
    struct Case {
        DWORD date;
        bool member;
        const char* model;
        const char* text; // the load command, empty for none
    };
    const Case cases[] = {
        {0x20070101, true, "TEQJ1_3", "zp 010000 l \"Latest\""},        // group 1
        {0x20090101, true, "TEQJ1_2_3/Sid1", "zp 010200 l \"Latest\""}, // group 1, member 2
        {0x20090101, false, "TEQJ1_2_3/Sid1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model + std::string(c.member ? "" : " outside its group"));
        ResetGroupTable();
        tmodule& m = Module(19, c.date, 2);
        m.B_GroupIndex[0] = m.B_GroupIndex[1] = 0;
        G_GroupHeader.groupCount = 1;
        G_Module[kLink][0].I_Style = 17;
        SetGroupMember(0, 0, 0, kLink);
        if (c.member) {
            SetGroupMember(0, kId, 0, kLink);
            SetGroupMember(0, kId, 1, kLink);
        }
        const std::string folder = backup_ + "/" + c.model;
        WriteFile(folder + "/Module.sys", Sealed(121, 0));
        WriteFile(folder + "/Latest.GP1", Sealed(160, 0));
        WriteFile(folder + "/Latest", Sealed(160, 0));
        link.emu->ClearRecords();
        const size_t before = link.store->Texts().size();
        ASSERT_TRUE(Wnd().RestoreInformation(kId, 0, folder, c.model));
        std::vector<std::string> loads;
        const std::vector<std::string> texts = link.store->Texts();
        for (size_t i = before; i < texts.size(); ++i)
            if (texts[i].rfind("zp ", 0) == 0) loads.push_back(texts[i]);
        EXPECT_EQ(loads, *c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{});
        if (c.date < 0x20080101) {
            EXPECT_EQ(std::vector<BYTE>(m.B_TEQInNSid, m.B_TEQInNSid + 4),
                      (std::vector<BYTE>{0, 0, 0xFF, 0xFF}));
        }
        fs::remove_all(root_.path() + "/Backup");
    }
}

// TEQ-8000 below firmware 0x20080101: the rebuilt "Latest" goes by the container kind of its date.
// From 0x20061030 kind 5 joins the files of the sub-IDs that answer for themselves (here the restored
// "Latest.GP1" of sub-ID 0) into one container "Latest"; below it kind 1 sends sub-ID 0's rebuilt file
// as "Latest.GP1".
TEST_F(RestoreInformationTest, TEQ8000WritesItsLatestContainerByTheKindOfItsDate) {
    const std::vector<BYTE> groupLatest = Sealed(160, 0x5A);
    for (const DWORD date : {DWORD(0x20070101), DWORD(0x20060101)}) {
        SCOPED_TRACE(date);
        ResetGroupTable();
        tmodule& m = Module(19, date, 2);
        m.B_GroupIndex[0] = m.B_GroupIndex[1] = 0;
        G_GroupHeader.groupCount = 1;
        SetGroupMember(0, kId, 0, kLink);
        SetGroupMember(0, kId, 1, kLink);
        const std::string folder = backup_ + "/TEQJ1_3";
        WriteFile(folder + "/Module.sys", Sealed(121, 0));
        WriteFile(folder + "/Latest.GP1", groupLatest);
        WriteFile(folder + "/Latest", Sealed(160, 0));
        link.emu->ClearRecords();
        ASSERT_TRUE(Wnd().RestoreInformation(kId, 0, folder, "TEQJ1_3"));
        // An audio module stores what it was sent from memory (op 8): the uploaded "Latest" first,
        // then the container.
        const std::vector<std::string> ops = FileOps(*link.emu);
        const auto stored = link.store->Written(kId, 0, "Latest");
        ASSERT_TRUE(stored.has_value());
        const std::vector<BYTE> last(stored->begin(), stored->end());
        std::vector<BYTE> container(groupLatest);
        container.insert(container.begin(), {BYTE(groupLatest.size() >> 8), BYTE(groupLatest.size())});
        const bool kind5 = date >= 0x20061030;
        EXPECT_EQ(std::count(ops.begin(), ops.end(), "8 Latest"), kind5 ? 2 : 1)
            << testing::PrintToString(ops);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), "8 Latest.GP1"), kind5 ? 0 : 1);
        if (kind5) {
            EXPECT_EQ(last, container);
        }
        fs::remove_all(root_.path() + "/Backup");
    }
}

// An Ostrell whose backup Module.sys carries the reflash flag: RUV_ANY 13 with 1 (unless the option bit
// says it is done), the module's own "Latest" read before the backup's goes, then the presets refitted
// from the module's "Latest" (mode 2).
TEST_F(RestoreInformationTest, OstrellReflashFlagAsksForTheRefit) {
    for (const int option : {0, 1}) {
        SCOPED_TRACE(option);
        tmodule& m = Member(18, 0);
        m.B_OutputModeOption = static_cast<BYTE>(option);
        const std::string folder = backup_ + "/Ostrell1_3";
        std::vector<BYTE> sys(330, 0);
        PutPresetWordAt(sys, 0, 330, false);
        sys[46] = 1;
        WriteFile(folder + "/Module.sys", sys);
        WriteFile(folder + "/Show.O01", Sealed(40, 0));
        link.emu->ClearRecords();
        ASSERT_TRUE(Wnd().RestoreInformation(kId, 0, folder, "Ostrell1_3"));
        int any13 = 0;
        for (const auto& f : link.emu->Frames())
            if (f.valid && !f.rawData && f.data.size() >= 3 && f.data[0] == 0x82 && f.data[1] == 13 &&
                f.data[2] == 1)
                ++any13;
        EXPECT_EQ(any13, option == 0 ? 1 : 0);
        const std::vector<std::string> ops = FileOps(*link.emu);
        EXPECT_GE(std::count(ops.begin(), ops.end(), "1 Latest"), 1) << "the refit reads the module's Latest";
        EXPECT_EQ(std::count(ops.begin(), ops.end(), "0 Show.O01"), 1);
        fs::remove_all(root_.path() + "/Backup");
    }
}

} // namespace
} // namespace presets_test::restore_information_tests
