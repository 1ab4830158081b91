// The panel's load of a group preset: the kind of the file, the member walk and the link walk against
// the emulated modules, the fallback to the group's resolution and the windows after a member walk.
#include <cstring>
#include <filesystem>

#include "guikit/mouse.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_preset_files.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "platform/user_dialogs.h"
#include "preset_load_fixture.h"
#include "presets/group/group_load_steps.h"

namespace presets_test::load_group_file_tests {
namespace {

// One message the load put up. The panel's state is copied while the message is being answered,
// because it has changed again by the time the load returns.
struct Box {
    std::string caption, text;
    int panelBusy = -1; // the panel's state while the box was up
};

// Fixture for loads that walk several modules. Member builds a module on the link, Hold gives it a
// preset, and the SentTo helpers count what the emulator received. Much of this state is global,
// so SetUp and TearDown both reset it to keep tests independent of their order.
class GroupLoad : public PresetLoadTest {
  protected:
    void SetUp() override {
        PresetLoadTest::SetUp();
        // Selects the walk over group members. Tests of the link walk set it to 0 themselves,
        // after their Member calls.
        G_IsSystem_agi = 1;
        std::memset(G_GroupFullScreen, 0, sizeof G_GroupFullScreen);
        // Member appends at this count, so it must be zero for the found list to hold only this
        // test's modules.
        G_FoundCount[kLink] = 0;
        G_ModuleCount = 0;
        for (int id = 0; id < kModuleIDs; ++id)
            link.store->ForgetFiles(id);
        boxes_.clear();
        // Answers every message with OK at once, so the load runs through without a user, and
        // notes whether the panel was disabled at that moment.
        SetUserDialogAnswerer([this](const UserDialogRequest& r) {
            boxes_.push_back({r.caption, r.text, Panel().m_PanelBusy});
            UserDialogAnswer a;
            a.result = IDOK;
            return a;
        });
    }
    void TearDown() override {
        // Tests create image windows with new and keep no pointer, so they are deleted here
        // through the global table. Deleting a null entry does nothing, and clearing each entry
        // keeps later code from reaching a freed window.
        for (int id = 0; id < kModuleIDs; ++id)
            for (int i = 0; i < kImagesPerOutput; ++i) {
                delete G_pImageWnd[kLink][id][0][i];
                G_pImageWnd[kLink][id][0][i] = nullptr;
            }
        guikit::ProcessEvents();
        for (int id = 0; id < kModuleIDs; ++id) {
            G_ZOLNet[kLink].m_Style[id] = 0;
            G_ZOLNet[kLink].m_MBDBIOSver[id] = 0;
        }
        std::memset(G_GroupFullScreen, 0, sizeof G_GroupFullScreen);
        std::memset(G_GroupLayoutFullScreen, 0, sizeof G_GroupLayoutFullScreen);
        std::memset(G_ModuleFileCount, 0, sizeof G_ModuleFileCount);
        G_IsSystem_agi = 0;
        PresetLoadTest::TearDown();
    }

    // Module id of this type on link 1 and at the emulator, found once, its output sid a member of group
    // `group`; the link's PC-connected board is kId's.
    tmodule& Member(int id, int type, int sid, int group, DWORD date, int boardClass, bool join = true) {
        // The emulator gets the type without its top bit, while I_Style below keeps the value as
        // passed.
        link.Module(id, type & 0x7F);
        tmodule& m = G_Module[kLink][id];
        m.I_Style = type;
        // The count only grows, so a later call for a lower output does not drop a higher one.
        // Output 1 needs at least two sub-IDs, and a count of 2 gives the mask (1 << 2) - 1 = 3.
        m.B_SubIdCount = std::max<BYTE>(m.B_SubIdCount, static_cast<BYTE>(sid + 1));
        m.B_SubIdMask = static_cast<BYTE>((1 << m.B_SubIdCount) - 1);
        m.B_GroupIndex[sid] = static_cast<BYTE>(group);
        // Resets the output tables to plain values: each output on its own sub-ID, one image,
        // 1920x1080 and no full-screen image. This touches all outputs, so a test has to make its
        // own changes after the call.
        for (int s = 0; s < kOutputs; ++s) {
            m.B_TEQInNSid[s] = static_cast<BYTE>(s);
            m.B_ImageCount[s] = 1;
            m.B_OutputSize[s] = {1920, 1080};
            m.B_FullScreenImage[s] = kNoFullScreenImage;
        }
        G_ZOLNet[kLink].m_BIOSver[id] = date;
        G_ZOLNet[kLink].m_BoardClass[id] = static_cast<BYTE>(boardClass);
        G_MasterID[kLink] = kId;
        // An id is listed and counted once, even if Member is called for it again. A duplicate
        // entry would make a walk over the found list visit the module twice.
        if (std::find(G_FoundID[kLink], G_FoundID[kLink] + G_FoundCount[kLink], id) ==
            G_FoundID[kLink] + G_FoundCount[kLink]) {
            G_FoundID[kLink][G_FoundCount[kLink]++] = id;
            ++G_ModuleCount;
        }
        if (join)
            AppendGroupMember(static_cast<BYTE>(group), static_cast<BYTE>(id), static_cast<BYTE>(sid), kLink);
        G_CurGroup.current = 0;
        // Notes how many records the store holds once the module is set up. The last Member call
        // sets the mark, so it belongs before the load under test.
        textsBefore_ = link.store->Texts().size();
        loadedBefore_ = link.store->Loaded().size();
        return m;
    }

    // The path depends on the module's I_Style, so Member must have run for this id first. Sub-ID
    // 0 is assumed when none is given.
    static std::string Folder(int id, int sid = 0) {
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(G_Module[kLink][id].I_Style), static_cast<BYTE>(id),
                            static_cast<BYTE>(sid), &folder);
        return folder;
    }

    // A preset of the family whose output mode is mode index `mode` (header byte 3 of the 8000 line).
    static std::vector<BYTE> Preset(int type, int mode) {
        // Builds 64 bytes: size in bytes 0-1, checksum in 2-3, header length in 4-5 and mode code
        // in 7. Types 18 and 20 store the low byte first, so their size reads 40 00, while the
        // others have 00 40.
        std::vector<BYTE> b(64, 0);
        const bool little = type == 18 || type == 20;
        b[little ? 4 : 5] = 16; // header length
        b[7] = static_cast<BYTE>(G_OutputModeCode[mode]);
        // The checksum covers the 60 bytes from offset 4 to the end, so the header length and the
        // mode code must be in place before it is taken.
        const int crc = CRC16(b.data() + 4, static_cast<int>(b.size()) - 4);
        b[0] = static_cast<BYTE>(little ? b.size() & 0xFF : b.size() >> 8);
        b[1] = static_cast<BYTE>(little ? b.size() >> 8 : b.size() & 0xFF);
        b[2] = static_cast<BYTE>(little ? crc & 0xFF : crc >> 8);
        b[3] = static_cast<BYTE>(little ? crc >> 8 : crc & 0xFF);
        return b;
    }
    // The member's file in its mirror folder, on the module and in the PC's list of its files.
    static void Hold(int id, int sid, const std::string& name, const std::vector<BYTE>& bytes) {
        WriteFile(Folder(id, sid) + name, bytes);
        link.store->SetFile(id, name, bytes);
        // The old count is the index of the new entry, and the count of the module's files becomes
        // one more. The first file of an output goes to index 0 and leaves a count of 1. The names
        // and paths share that index, so they must be filled together.
        const int n = Imbeded_nFile[kLink][id][sid]++;
        G_PresetFileNames[kLink][id][sid][n] = name;
        G_ModuleFileNames[kLink][id][sid][n] = name;
        G_PresetFilePaths[kLink][id][sid][n] = Folder(id, sid) + name;
        G_ModuleFileCount[kLink][id][sid] = n + 1;
    }

    // Finds a mode index by its display name, going through G_ModeNameIndex because names are not
    // stored in mode order. Returns -1 for an unknown name, which must not be used as an index.
    static int ModeNamed(const std::string& name) {
        for (int i = 0; i < kOutputModeCount; ++i)
            if (G_ResolutionName[G_ModeNameIndex[i]] == name) return i;
        return -1;
    }
    // How often module id received the first frame of call, made on the twin with the module's type.
    static int SentTo(int id, const std::function<void(CZOL_Net&)>& call) {
        // The twin takes over the module's type and firmware version first, so that it builds the
        // frame the way the real connection would for this module.
        twin.m_Style[id] = G_ZOLNet[kLink].m_Style[id];
        twin.m_BIOSver[id] = G_ZOLNet[kLink].m_BIOSver[id];
        const Frames expected = FramesOf(call), got = Settled(*link.emu);
        // No frame to look for gives -1, which keeps a call that sends nothing apart from a frame
        // that was never received (0).
        if (expected.empty()) return -1;
        return static_cast<int>(std::count(got.begin(), got.end(), expected[0]));
    }
    // The output initialisation of a full kind sets the module's mode to the code of mode index `mode`.
    static int ModeSetTo(int id, int mode) {
        return SentTo(id, [&](CZOL_Net& t) { t.ZOL_Setmode(id, G_OutputModeCode[mode], 0); });
    }
    // Every kind sends the output's colour key.
    static int ColourKeySentTo(int id, int output) {
        // Together with ModeSetTo this tells the initialisations apart: a colour key without a
        // mode frame means the module was initialised in the reduced way, and neither means it was
        // not initialised.
        return SentTo(id, [&](CZOL_Net& t) {
            t.ZOL_SetColorKEY(id, reinterpret_cast<const char*>(G_Module[kLink][id].B_ColorKey[output]), 0);
        });
    }

    std::vector<Box> boxes_;
};

// The kind by the path's end: every unreadable case ends before any module changes.
struct KindCase {
    const char* name;
    const char* path; // "@" stands for kId's mirror folder
    const char* box;  // "Open %s Error!!" with this path ("@" as above), or empty: no message
};

class LoadGroupFileKind : public GroupLoad, public ::testing::WithParamInterface<KindCase> {};

// Each path here must leave the module as it was: mode 7 stays and no load or text is sent. The
// cases differ in whether a message appears and in which path it names.
TEST_P(LoadGroupFileKind, UnreadableFilesEndTheLoad) {
    const KindCase& c = GetParam();
    tmodule& m = Member(kId, 17, 0, 0, 0x20120101, 3);
    m.B_OutputMode[0] = 7;
    G_V = {kLink, kId, 0};
    auto expand = [&](std::string s) {
        // Replaces the first "@" only, since a case uses one at most. The same expansion serves
        // the path and the expected message.
        if (const std::size_t at = s.find('@'); at != std::string::npos) s.replace(at, 1, Folder(kId));
        return s;
    };
    std::string path = expand(c.path);
    // This case needs a file that exists but has no resolution in it, so one is written with just
    // a section header. The folder is created first because ofstream does not create folders. The
    // other cases rely on their file being absent.
    if (path.find("Nothing.N0G") != std::string::npos) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "[Group Info]\n";
    }
    Panel().LoadGroupFile(path);
    if (std::strlen(c.box) == 0) {
        EXPECT_TRUE(boxes_.empty());
    } else {
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].caption, "Error");
        // For group files the folder of the path passed in is dropped: "/pc/elsewhere/A.gp1" is
        // reported as A.gp1 in the selected module's mirror folder.
        EXPECT_EQ(boxes_[0].text, "Open " + expand(c.box) + " Error!!");
        EXPECT_EQ(boxes_[0].panelBusy, 1) << "shown between DisablePanel and RefreshPanel";
        EXPECT_EQ(Panel().m_PanelBusy, 0);
    }
    EXPECT_EQ(m.B_OutputMode[0], 7);
    EXPECT_TRUE(Loaded().empty());
    EXPECT_TRUE(Texts().empty());
}

// Upper and lower case matter for one family of extensions and not for the other. "Wall.n0g" is an
// unknown kind, reported under its full path, while "A.gp1" is accepted as a group file and looked
// up in the mirror.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LoadGroupFileKind,
    ::testing::Values(KindCase{"PcExtensionInLowerCaseIsUnknown", "/pc/Wall.n0g", "/pc/Wall.n0g"},
                      KindCase{"OtherExtensionIsUnknown", "/pc/Wall.TXT", "/pc/Wall.TXT"},
                      KindCase{"PcFileWithoutResolutionEndsSilently", "@Nothing.N0G", ""},
                      KindCase{"OlderGroupFileMissingEndsSilently", "/pc/Missing.N1G", ""},
                      KindCase{"GroupExtensionInAnyCaseLooksInTheMirror", "/pc/elsewhere/A.gp1", "@A.gp1"},
                      KindCase{"LatestLooksInTheMirror", "/pc/Latest", "@Latest"},
                      KindCase{"PathWithoutFolderIsTakenWhole", "A.GP1", "@A.GP1"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Members 2 and 3 of group 0 on a link of class 3: 2 holds the group's file, 3's carries another mode
// or is missing.
struct MemberCase {
    const char* name;
    bool otherMode; // member 3's file carries another mode; else it has none
};

class MemberWalk : public GroupLoad, public ::testing::WithParamInterface<MemberCase> {};

// Module 2 holds the group's file and loads it. Module 3 has either no file or one with another
// mode, and both cases must end the same way: a warning, then the group's mode applied to it.
TEST_P(MemberWalk, FittingMembersLoadTheRestTakeTheGroupsMode) {
    const int group = ModeNamed("1024x768 (60Hz)"), other = ModeNamed("1280x1024 (60Hz)");
    // An unknown name gives -1, and Preset would then read before the start of the mode code
    // table, so the test stops here instead.
    ASSERT_GE(group, 0);
    ASSERT_GE(other, 0);
    Member(kId, 17, 0, 0, 0x20120101, 3);
    tmodule& third = Member(3, 17, 0, 0, 0x20120101, 3);
    third.B_OutputMode[0] = other;
    // The low bit must outlast the load and the top bit must be cleared, which the check for 0x01
    // below confirms.
    third.B_Image[0][0].B_ImageState = 0x81;
    Hold(kId, 0, "A.GP1", Preset(17, group));
    if (GetParam().otherMode) Hold(3, 0, "A.GP1", Preset(17, other));
    G_V = {kLink, kId, 0};
    // Cleared so that the 1 checked at the end can only come from the load.
    G_LinkInUse[kLink] = 0;

    Panel().LoadGroupFile(Folder(kId) + "A.GP1");

    // One text in all: the load addresses the group, and module 3 gets no load of its own.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"zp 010000 l \"A.GP1\""}))
        << "the first member's group load";
    EXPECT_EQ(third.B_OutputMode[0], group);
    EXPECT_EQ(ModeSetTo(3, group), 1) << "the group's mode applied";
    EXPECT_EQ(third.B_Image[0][0].B_ImageState, 0x01);
    ASSERT_EQ(boxes_.size(), 1u);
    // The message counts modules from one, so module 3 appears in it as ID 4.
    EXPECT_EQ(boxes_[0].caption, "WARNING");
    EXPECT_EQ(boxes_[0].text,
              "Not found about ID 4 module information!! Setting this module to 1024x768 (60Hz)");
    EXPECT_EQ(boxes_[0].panelBusy, 1);
    EXPECT_EQ(Wnd().m_bModeChanging, 0);
    EXPECT_EQ(G_LinkInUse[kLink], 1);
    EXPECT_EQ(G_V.G_nID, kId) << "the noted module selected again";
    EXPECT_EQ(G_Module[kLink][kId].B_LayoutNumber, 8);
}

INSTANTIATE_TEST_SUITE_P(Members, MemberWalk,
                         ::testing::Values(MemberCase{"OtherMode", true}, MemberCase{"Missing", false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Takes pictures of the canvas around a group load and checks that open windows on both members
// are still visible afterwards, although module 3 changes its mode on the way.
TEST_F(GroupLoad, TheCanvasBeforeAndAfterAGroupLoad) {
    const int group = ModeNamed("1024x768 (60Hz)");
    Member(kId, 17, 0, 0, 0x20120101, 3).B_ImageCount[0] = 2;
    tmodule& third = Member(3, 17, 0, 0, 0x20120101, 3);
    third.B_OutputMode[0] = ModeNamed("1280x1024 (60Hz)");
    // Three windows side by side on the canvas of the module layout the fixture gives module 0.
    const double left[] = {0.05, 0.37, 0.69};
    int k = 0;
    for (auto [id, i] : {std::pair{kId, 0}, std::pair{kId, 1}, std::pair{3, 0}}) {
        tmodule& m = G_Module[kLink][id];
        // Both modules get the same canvas rectangle and size limits, so the stored rates place
        // all three windows on one common area.
        m.B_CanvasRect[0] = G_Module[kLink][0].B_CanvasRect[0];
        m.CanvasMinWidth = 400, m.CanvasMaxWidth = 1000, m.CanvasMinHeight = 300, m.CanvasMaxHeight = 700;
        timage& im = m.B_Image[0][i];
        im.I_IsOpen = 1;
        // Each window is 0.26 wide, so the three span 0.05-0.31, 0.37-0.63 and 0.69-0.95 with gaps
        // of 0.06. Each is 0.4 high and starts 0.1 lower than the one before, so none overlap and
        // the steps show in the picture.
        im.I_CropGoalLeftRate = left[k];
        im.I_CropGoalRightRate = left[k] + 0.26;
        im.I_CropGoalTopRate = 0.2 + 0.1 * k;
        im.I_CropGoalBottomRate = 0.6 + 0.1 * k;
        // The pointer is not kept: later checks and TearDown reach the window through G_pImageWnd.
        auto* w = new W_ImageWnd(G_pControlWnd, kLink, id, 0, i);
        w->ShowAtStoredGeometry(kLink, id);
        w->ShowWindow(SW_SHOW);
        ++k;
    }
    Hold(kId, 0, "A.GP1", Preset(17, group));
    G_V = {kLink, kId, 0};
    Wnd().ShowWindow(SW_SHOW);
    guikit::ProcessEvents(50);
    EXPECT_FALSE(guikit::SaveScreenshot(&Wnd(), "group_load_before").empty());

    Panel().LoadGroupFile(Folder(kId) + "A.GP1");
    guikit::ProcessEvents(50);
    EXPECT_FALSE(guikit::SaveScreenshot(&Wnd(), "group_load_after").empty());
    EXPECT_TRUE(G_pImageWnd[kLink][kId][0][1]->IsWindowVisible());
    EXPECT_TRUE(G_pImageWnd[kLink][3][0][0]->IsWindowVisible());
    EXPECT_EQ(third.B_OutputMode[0], group);
}

// Module 3 belongs to the group with output 1 only. It has no file, so it takes the group's mode
// on that output, and output 0 must keep its own.
TEST_F(GroupLoad, MembersOnOtherSubIDsTakeTheModeOfTheirOwnOutput) {
    const int group = ModeNamed("1024x768 (60Hz)");
    Member(kId, 17, 0, 0, 0x20120101, 3);
    tmodule& m = Member(3, 20, 1, 0, 0x20120101, 3);
    // Differs from the group's mode, so both a wrong write to output 0 and a frame with output 0's
    // mode would be noticed.
    m.B_OutputMode[0] = 3;
    Hold(kId, 0, "A.GP1", Preset(17, group));
    G_V = {kLink, kId, 0};

    Panel().LoadGroupFile(Folder(kId) + "A.GP1");

    EXPECT_EQ(m.B_OutputMode[1], group);
    EXPECT_EQ(m.B_OutputMode[0], 3) << "output 0 is no member";
    EXPECT_EQ(ModeSetTo(3, group), 1) << "output 1's mode, not output 0's";
    EXPECT_EQ(ModeSetTo(3, 3), 0);
}

// A family-15 first member without the file: the broadcast load by the firmware date of the group's
// first member.
struct BroadcastCase {
    const char* name;
    DWORD date;
    int broadcast;
    std::vector<std::string> texts;
};

class FirstMemberBroadcast : public GroupLoad, public ::testing::WithParamInterface<BroadcastCase> {};

// The file is loaded from module 3, but module 2 was added first and is the group's first member,
// so its firmware date decides the form of the broadcast. Module 2 has no file and ends up in the
// group's mode in each case.
TEST_P(FirstMemberBroadcast, UnmatchedFileOfTheFirstMember) {
    const BroadcastCase& c = GetParam();
    const int group = ModeNamed("1024x768 (60Hz)");
    Member(kId, 15, 0, 0, c.date, 3);
    Member(3, 17, 0, 0, 0x20120101, 3);
    Hold(3, 0, "A.GP1", Preset(17, group));
    G_UseBroadcastLoadFile = c.broadcast;
    G_V = {kLink, 3, 0};

    Panel().LoadGroupFile(Folder(3) + "A.GP1");

    // Keeps only texts that begin with the broadcast's address. Searching backwards from position
    // 0 can match only at the very start, so this is a plain prefix test.
    std::vector<std::string> texts = Texts();
    // Member 3's own load is no group broadcast of group 1.
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [](const std::string& t) { return t.rfind("zp 010000 ", 0) != 0; }),
                texts.end());
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(G_Module[kLink][kId].B_OutputMode[0], group);
    // Follows the setting and not the text: with date 0x20060501 no broadcast is sent, yet the
    // full initialisation still takes place because the setting is on.
    EXPECT_EQ(ModeSetTo(kId, group), c.broadcast) << "a full initialisation only with the broadcast load";
    // Expected once in each case, which shows that the module is initialised even when its mode is
    // not sent.
    EXPECT_EQ(ColourKeySentTo(kId, 0), 1);
    EXPECT_EQ(Wnd().m_bModeChanging, 0);
}

// The cases sit on the limits, which are exclusive. 0x20060707 gets the quoted name, 0x20060706
// the unquoted one, and 0x20060501 none. The dates are written as year, month and day in hex
// digits, so comparing them as numbers keeps them in date order.
INSTANTIATE_TEST_SUITE_P(
    Dates, FirstMemberBroadcast,
    ::testing::Values(BroadcastCase{"After20060706Form1", 0x20060707, 1, {"zp 010000 l \"A.GP1\""}},
                      BroadcastCase{"After20060501Form0", 0x20060706, 1, {"zp 010000 l A.GP1"}},
                      BroadcastCase{"OlderNone", 0x20060501, 1, {}},
                      BroadcastCase{"BroadcastOffNone", 0x20070101, 0, {}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Mode 99 from the file cannot be used, so the member falls back to the mode it already has. It is
// still reported and initialised, and both the message and the mode frame carry the kept mode.
TEST_F(GroupLoad, AResolutionOutsideTheModeTableKeepsTheMembersMode) {
    const int kept = ModeNamed("1280x1024 (60Hz)");
    tmodule& m = Member(kId, 17, 0, 0, 0x20120101, 3);
    m.B_OutputMode[0] = kept;
    const std::string path = root_.path() + "/Wall.N0G";
    WriteGroupResolutionMode(path, 99);
    G_V = {kLink, kId, 0};

    Panel().LoadGroupFile(path);

    EXPECT_EQ(m.B_OutputMode[0], kept);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text,
              "Not found about ID 3 module information!! Setting this module to 1280x1024 (60Hz)");
    EXPECT_EQ(ModeSetTo(kId, kept), 1);
}

// A link walk (G_IsSystem_agi 0): module 2 of type 17 with the kind-2 file of its group fits by the
// group tag and loads; module 3 lacks it and takes the group's mode without a message.
TEST_F(GroupLoad, LinkWalkLoadsFittingModulesAndSwitchesTheOthersSilently) {
    const int group = ModeNamed("1024x768 (60Hz)");
    Member(kId, 17, 0, 0, 0x20120101, 3);
    // Differs from module 2 in type and board class, and holds no file, so it is the one that only
    // follows the group's mode.
    tmodule& third = Member(3, 13, 0, 0, 0x20120101, 0);
    third.B_OutputMode[0] = 3;
    Hold(kId, 0, "A.GP1", Preset(17, group));
    G_IsSystem_agi = 0;
    G_V = {kLink, kId, 0};

    Panel().LoadGroupFile(Folder(kId) + "A.GP1");

    EXPECT_EQ(Texts(), (std::vector<std::string>{"zp 010000 l \"A.GP1\""}));
    EXPECT_EQ(third.B_OutputMode[0], group);
    // Without a mode frame this alone could also mean that nothing was done. The colour key on the
    // next line shows that the module was initialised.
    EXPECT_EQ(ModeSetTo(3, group), 0) << "a link walk initialises without the mode";
    EXPECT_EQ(ColourKeySentTo(3, 0), 1);
    EXPECT_EQ(Wnd().m_bModeChanging, 0);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(G_V.G_nID, kId);
}

// The module is set up without joining a group, so only a walk over the link can reach it. The
// file carries a resolution but no section for this module, and the walk must end full screen as
// well as set the mode.
TEST_F(GroupLoad, PcGroupFileLinkWalkLeavesFullScreenFirst) {
    const int group = ModeNamed("1024x768 (60Hz)");
    tmodule& m = Member(kId, 13, 0, 0, 0x20120101, 0, false);
    m.B_OutputMode[0] = 3;
    m.B_Image[0][0].I_IsOpen = 1;
    // Full screen is recorded in three places that have to agree: the image's flag, the output's
    // flag and the index of the image shown, here 0.
    m.B_Image[0][0].I_IsFullScreen = 1;
    m.B_FullScreen[0] = 1;
    m.B_FullScreenImage[0] = 0;
    new W_ImageWnd(G_pControlWnd, kLink, kId, 0, 0);
    guikit::ProcessEvents();
    const std::string path = root_.path() + "/Wall.N0G";
    WriteGroupResolutionMode(path, group);
    G_IsSystem_agi = 0;
    G_V = {kLink, kId, 0};

    Panel().LoadGroupFile(path);

    EXPECT_EQ(m.B_Image[0][0].I_IsFullScreen, 0) << "full screen left";
    EXPECT_EQ(m.B_OutputMode[0], group) << "no [ID3]: the group's mode";
    EXPECT_TRUE(boxes_.empty());
}

// The windows after a member walk: members 2 (four images) and 3 (one image) of group 0.
struct WindowCase {
    // The strings have one character for each window, in the order given by Slots, so "00001"
    // refers to the single image of module 3.
    const char* name;
    int groupFullScreen;
    const char *open, *fullScreen, *toBack; // images 0-3 of member 2, then image 0 of member 3
    const char* shown;
    int top = -1; // the window raised last (0-4), -1 unchecked
};

class WindowsAfterLoad : public GroupLoad, public ::testing::WithParamInterface<WindowCase> {
  protected:
    // Turns the visibility of the five windows into a string of the same form as the cases, so
    // that a failure shows at once which window differs.
    std::string Shown() {
        std::string s;
        for (auto [id, i] : Slots())
            s += G_pImageWnd[kLink][id][0][i]->IsWindowVisible() ? '1' : '0';
        return s;
    }
    static std::vector<std::pair<int, int>> Slots() {
        return {{kId, 0}, {kId, 1}, {kId, 2}, {kId, 3}, {3, 0}};
    }
    // Finds which of the test's windows comes first in the stacking order and skips all others.
    // Returns -1 if none of them is in the list.
    int TopSlot() {
        for (CWnd* w : guikit::ZOrder(G_pControlWnd)) {
            int k = 0;
            for (auto [id, i] : Slots()) {
                if (w == G_pImageWnd[kLink][id][0][i]) return k;
                ++k;
            }
        }
        return -1;
    }
};

TEST_P(WindowsAfterLoad, ShownByOpenFullScreenAndToBack) {
    const WindowCase& c = GetParam();
    Member(kId, 13, 0, 0, 0x20120101, 3).B_ImageCount[0] = 4;
    Member(3, 13, 0, 0, 0x20120101, 3);
    int k = 0;
    // Each window starts in the opposite state to the one expected, so a window the code leaves
    // alone fails the check.
    for (auto [id, i] : Slots()) {
        timage& im = G_Module[kLink][id].B_Image[0][i];
        im.I_IsOpen = c.open[k] - '0';
        im.I_IsFullScreen = c.fullScreen[k] - '0';
        im.I_ToBack = c.toBack[k] - '0';
        (new W_ImageWnd(G_pControlWnd, kLink, id, 0, i))->ShowWindow(c.shown[k] == '1' ? SW_HIDE : SW_SHOW);
        ++k;
    }
    guikit::ProcessEvents();
    G_GroupFullScreen[0] = static_cast<BYTE>(c.groupFullScreen);
    G_V = {kLink, kId, 0};

    // Called directly, without loading a file, so the image flags set above are all that decides
    // the outcome.
    group_load::ShowWindowsAfterMemberWalk(Panel(), kLink, 0);

    EXPECT_EQ(Shown(), c.shown);
    if (c.top >= 0) {
        EXPECT_EQ(TopSlot(), c.top);
    }
    EXPECT_EQ(G_Module[kLink][3].B_LayoutNumber, 8);
    EXPECT_EQ(G_LinkInUse[kLink], 1);
    EXPECT_EQ(Panel().m_PanelBusy, c.groupFullScreen) << "a group in full screen leaves the panel off";
}

// To-back makes the difference between the third and fourth cases. In both, image 0 is in full
// screen, but only when it is also to back do the open images 1-3 stay visible, and then the
// full-screen image of module 3 ends on top. In the last case image 0 is closed and still expected
// visible, as its to-back flag is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsAfterLoad,
    ::testing::Values(
        WindowCase{"OpenOnesWithoutFullScreen", 0, "10101", "00000", "00000", "10101"},
        WindowCase{"GroupFullScreenShowsTheFullScreenImage", 1, "11111", "00001", "00000", "00001"},
        WindowCase{"GroupFullScreenHidesOpenImagesOutOfIt", 1, "11111", "10000", "00000", "10000"},
        WindowCase{"ToBackShownFrontFullScreenRaisedLast", 1, "01111", "10001", "10000", "11111", 4},
        WindowCase{"ToBackAndClosedOnesHidden", 0, "00101", "00000", "10000", "10101"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// All five images are open and the group is not in full screen, so image 4 stays hidden because of
// the module's own settings. Image 3 is checked too, to show that only the fifth is held back.
TEST_F(GroupLoad, AnOstrellWithFiveInputsKeepsImage4Hidden) {
    tmodule& m = Member(kId, 18, 0, 0, 0x20120101, 3);
    m.B_ImageCount[0] = 5;
    m.B_SubType = 0x80;
    m.B_DVIFullScreen = 1;
    for (int i = 0; i < 5; ++i) {
        m.B_Image[0][i].I_IsOpen = 1;
        new W_ImageWnd(G_pControlWnd, kLink, kId, 0, i);
    }
    guikit::ProcessEvents();
    G_V = {kLink, kId, 0};
    group_load::ShowWindowsAfterMemberWalk(Panel(), kLink, 0);
    EXPECT_FALSE(G_pImageWnd[kLink][kId][0][4]->IsWindowVisible());
    EXPECT_TRUE(G_pImageWnd[kLink][kId][0][3]->IsWindowVisible());
}

} // namespace
} // namespace presets_test::load_group_file_tests
