// The group resolution table read from each group's last member, the group window display and the
// wait for reloaded modules, at the emulated module.
#include "../controlwnd/trace_capture.h"
#include "guikit/mouse.h"
#include "imagewnd/image_wnd.h"
#include "platform/clock.h"
#include "presets/preset_layout.h"
#include "presets_fixture.h"

namespace presets_test::group_output_modes_tests {
namespace {

// Appends to group g, so the order of the calls decides which member is the last one. The group
// count only grows, just far enough to cover g: Member(2, 4, 17) on an empty table makes it 3 and
// leaves groups 0 and 1 without members.
void Member(int g, int id, int type, int subType = 0, int sid = 0) {
    if (G_GroupHeader.groupCount <= g) G_GroupHeader.groupCount = static_cast<BYTE>(g + 1);
    tgroupmember& e = G_GroupMember[g][G_GroupHeader.memberCount[g]++];
    e.linkKind = 1;
    // The table counts links from 0 while the module arrays are indexed by kLink itself. A member
    // on another board needs this field overwritten after the call.
    e.linkIndex = kLink - 1;
    e.group = static_cast<BYTE>(g);
    e.id = static_cast<BYTE>(id);
    e.sid = static_cast<BYTE>(sid);
    e.type = static_cast<BYTE>(type);
    e.subType = static_cast<BYTE>(subType);
}

// Fills the program's own record of a module, not the emulated module and not the group table. The
// sub-type here and the one passed to Member are separate values, and the wait tests rely on
// setting them differently.
tmodule& Record(int id, int type, int subType = 0) {
    tmodule& m = G_Module[kLink][id];
    m.I_Style = type;
    m.B_SubType = static_cast<BYTE>(subType);
    m.B_SubIdCount = 1;
    // One sub-ID, so only bit 0 of the mask is set, in step with the count above.
    m.B_SubIdMask = 1;
    return m;
}

// A big-endian "Latest" whose header byte 3 is the mode code.
std::vector<BYTE> ZolLatest(BYTE code) {
    // Four leading bytes come before the header, so the word 100 goes to offset 4 and header byte
    // 3 is f[4 + 3]. Sealing comes last, when the length and the code are in place.
    std::vector<BYTE> f(4 + 100, 0);
    PutPresetWordAt(f, 4, 100, true);
    f[7] = code;
    SealPresetFile(f, true);
    return f;
}

class GroupLatest : public PresetsTest {
  protected:
    void SetUp() override {
        PresetsTest::SetUp();
        for (int id : {3, 4}) {
            link.Module(id, 17);
            // IDs 3 and 4 start without stored files and only 4 is given a "Latest" below, so the
            // result for group 1 cannot come from a file of module 3.
            link.store->ForgetFiles(id);
        }
        link.Module(kId, 17);
        G_V = {kLink, kId, 0};
        // Group 0 ends with the detecting ZOL-8000 kId, group 1 with a ZOL-8000 without extension
        // settings, group 2 with detecting ID 4, group 3 with an Ostrell.
        Record(1, 13);
        Record(kId, 17).B_GroupPerOutput = 1;
        Record(3, 17).B_GroupPerOutput = 0;
        Record(4, 17).B_GroupPerOutput = 1;
        Record(5, 18);
        // Module 1 goes in first so that kId is the last member of group 0. A lookup that took the
        // first member would find type 13.
        Member(0, 1, 13);
        Member(0, kId, 17);
        Member(1, 3, 17);
        Member(2, 4, 17);
        Member(3, 5, 18);
        link.store->SetFile(kId, "Latest", ZolLatest(0x1A));
        link.store->SetFile(4, "Latest", ZolLatest(0x0C));
        // The setup talks to the emulated module as well; clearing here leaves only the traffic of
        // the call under test in the records.
        link.emu->ClearRecords();
    }
    // One "module ID, mode" pair per group in decimal, so code 0x1A shows as 26 and an untouched
    // entry as "255 255".
    std::vector<std::string> Table(int groups) {
        std::vector<std::string> out;
        for (int g = 0; g < groups; ++g)
            out.push_back(std::to_string(Wnd().m_GroupLatestMode[g][0]) + " " +
                          std::to_string(Wnd().m_GroupLatestMode[g][1]));
        return out;
    }
    // Both bytes of an entry must still be 0xFF, from the given group up to the end of the 128
    // entries.
    bool RestUnset(int from) {
        for (int g = from; g < 128; ++g)
            if (Wnd().m_GroupLatestMode[g][0] != 0xFF || Wnd().m_GroupLatestMode[g][1] != 0xFF) return false;
        return true;
    }
};

TEST_F(GroupLatest, EachGroupsLastMemberGivesItsModeAndOnlyDetectingZOL8000sAreRead) {
    // With 0 as the first argument all groups are read and the second one selects nothing; with 1
    // only the group named by the second is read.
    EXPECT_TRUE(Wnd().ReadGroupLatest(0, 0, G_GroupHeader, G_GroupMember));
    // Groups 1 and 3 get mode 2 without a read: module 3 has its per-output flag off and module 5
    // is type 18. That is why four groups cause just two file reads.
    EXPECT_EQ(Table(4), (std::vector<std::string>{"2 26", "3 2", "4 12", "5 2"}));
    EXPECT_TRUE(RestUnset(4));
    EXPECT_EQ(FileOps(*link.emu), (std::vector<std::string>{"1 Latest", "1 Latest"}));
}

// The steps traced: "0" and "1" on entry, "2" and "3" per group taken, "4" at the end; a failed read
// ends after its own line.
TEST_F(GroupLatest, TheStepsAreTracedZeroToFour) {
    // Keeps the one-character step marks and the failure line, so other trace output does not
    // disturb the comparison.
    auto marks = [](TraceCapture& trace) {
        std::vector<std::string> out;
        for (const std::string& line : trace.Lines())
            if (line.size() == 1 || line.find("Read Latest failure") != std::string::npos)
                out.push_back(line);
        return out;
    };
    {
        TraceCapture trace;
        EXPECT_TRUE(Wnd().ReadGroupLatest(1, 1, G_GroupHeader, G_GroupMember));
        EXPECT_EQ(marks(trace), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    }
    {
        TraceCapture trace;
        EXPECT_TRUE(Wnd().ReadGroupLatest(0, 0, G_GroupHeader, G_GroupMember));
        EXPECT_EQ(marks(trace),
                  (std::vector<std::string>{"0", "1", "2", "3", "2", "3", "2", "3", "2", "3", "4"}));
    }
    // The first group read is the one that fails: its "2" is traced, but neither its "3" nor the
    // closing "4" follows.
    link.store->AnswerReads(kId, "Latest", {false});
    TraceCapture trace;
    EXPECT_FALSE(Wnd().ReadGroupLatest(0, 0, G_GroupHeader, G_GroupMember));
    EXPECT_EQ(marks(trace), (std::vector<std::string>{"0", "1", "2", "ID 2 Read Latest failure"}));
}

TEST_F(GroupLatest, OneGroupTouchesOnlyItsEntry) {
    EXPECT_TRUE(Wnd().ReadGroupLatest(1, 1, G_GroupHeader, G_GroupMember));
    EXPECT_EQ(Table(2), (std::vector<std::string>{"255 255", "3 2"}));
    EXPECT_TRUE(RestUnset(2));
    EXPECT_TRUE(link.emu->Frames().empty()) << "{ID, 2} without any module traffic";

    // Group 1 was filled by the call before and reads "255 255" again afterwards, so each call
    // resets the table first, even when it takes a single group.
    EXPECT_TRUE(Wnd().ReadGroupLatest(1, 2, G_GroupHeader, G_GroupMember));
    EXPECT_EQ(Table(3), (std::vector<std::string>{"255 255", "255 255", "4 12"}));
}

TEST_F(GroupLatest, AFailedReadTracesStopsAndLeavesLaterGroupsUnset) {
    // Groups 0 and 1 are done before module 4 refuses, so their entries stay; group 2 itself
    // remains unset along with those after it.
    link.store->AnswerReads(4, "Latest", {false});
    TraceCapture trace;
    EXPECT_FALSE(Wnd().ReadGroupLatest(0, 0, G_GroupHeader, G_GroupMember));
    EXPECT_EQ(Table(2), (std::vector<std::string>{"2 26", "3 2"}));
    EXPECT_TRUE(RestUnset(2));
    EXPECT_TRUE(trace.Has("ID 4 Read Latest failure"));
}

// A group whose last member lies on the second board, at an ID the first board gives another type:
// its mode comes from its own module's "Latest", read on its own link only.
class GroupLatestTwoLinks : public GroupLatest {
  protected:
    static constexpr int kOther = kLink + 1;
    // This hides the base class's static function of the same name, so the first link has to be
    // started by the explicit call. The teardown stops the two in reverse order.
    static void SetUpTestSuite() {
        GroupLatest::SetUpTestSuite();
        other.Start(kOther);
    }
    static void TearDownTestSuite() {
        other.Stop();
        GroupLatest::TearDownTestSuite();
    }
    static inline emulated_link::Link other;
};

TEST_F(GroupLatestTwoLinks, TheLastMemberIsReadOnItsOwnBoard) {
    // ID 1 on the first board is recorded as type 13. Looking the member up there would give mode
    // 2 without a read instead of code 0x0C, which is 12.
    other.Module(1, 17);
    other.store->ForgetFiles(1);
    other.store->SetFile(1, "Latest", ZolLatest(0x0C));
    tmodule& far = G_Module[kOther][1];
    far.I_Style = 17;
    far.B_SubIdCount = 1;
    far.B_SubIdMask = 1;
    far.B_GroupPerOutput = 1;
    Member(4, 1, 17);
    // Member always enters the first board's link, so the entry is redirected here; group 4 is
    // new, which makes its member number 0.
    G_GroupMember[4][0].linkIndex = kOther - 1;
    other.emu->ClearRecords();
    link.emu->ClearRecords();
    EXPECT_TRUE(Wnd().ReadGroupLatest(1, 4, G_GroupHeader, G_GroupMember));
    EXPECT_EQ(Table(5), (std::vector<std::string>{"255 255", "255 255", "255 255", "255 255", "1 12"}));
    EXPECT_EQ(FileOps(*other.emu), (std::vector<std::string>{"1 Latest"}));
    EXPECT_TRUE(FileOps(*link.emu).empty());
}

// Image windows of module kId's output 0 in group 0, the current group.
class GroupWindows : public PresetsTest {
  protected:
    void TearDown() override {
        // The slots are cleared as well as the windows deleted, since the global table outlives
        // the test and would keep dangling pointers. Deleting an unused, null slot does nothing.
        for (int i = 0; i < kImagesPerOutput; ++i) {
            delete G_pImageWnd[kLink][kId][0][i];
            G_pImageWnd[kLink][kId][0][i] = nullptr;
        }
        guikit::ProcessEvents();
        PresetsTest::TearDown();
    }
    tmodule& Windows(int type, int count, int subType = 0) {
        tmodule& m = Module(type, 0x20120101);
        m.B_SubType = static_cast<BYTE>(subType);
        m.B_ImageCount[0] = static_cast<short>(count);
        m.B_GroupIndex[0] = 0;
        Member(0, kId, type, subType);
        G_CurGroup.current = 0;
        // The pointers are not kept here: each window enters itself in G_pImageWnd, where the
        // helpers below and TearDown find it.
        for (int i = 0; i < count; ++i)
            new W_ImageWnd(G_pControlWnd, kLink, kId, 0, i);
        guikit::ProcessEvents();
        return m;
    }
    // Each string holds one digit per image. The loop ends with the first string, so the other two
    // must be at least as long.
    static void States(tmodule& m, const char* open, const char* fullScreen, const char* toBack) {
        for (int i = 0; open[i]; ++i) {
            m.B_Image[0][i].I_IsOpen = open[i] - '0';
            m.B_Image[0][i].I_IsFullScreen = fullScreen[i] - '0';
            m.B_Image[0][i].I_ToBack = toBack[i] - '0';
        }
    }
    static std::string Shown(int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += G_pImageWnd[kLink][kId][0][i]->IsWindowVisible() ? '1' : '0';
        return s;
    }
    // The z-order lists the topmost window first, so the first match is the answer; -1 means that
    // none of the module's image windows is there.
    static int TopImage() {
        for (CWnd* w : guikit::ZOrder(G_pControlWnd))
            for (int i = 0; i < kImagesPerOutput; ++i)
                if (w == G_pImageWnd[kLink][kId][0][i]) return i;
        return -1;
    }
};

struct ShowCase {
    const char* name;
    int type, productMode, groupFullScreen, backImage;
    const char *open, *fullScreen, *toBack, *shown;
};

class GroupWindowDisplay : public GroupWindows, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(GroupWindowDisplay, ShownByOpenFullScreenAndToBack) {
    const ShowCase& c = GetParam();
    const int count = static_cast<int>(std::strlen(c.open));
    tmodule& m = Windows(c.type, count);
    G_ProductMode = c.productMode;
    G_GroupFullScreen[0] = static_cast<BYTE>(c.groupFullScreen);
    m.B_BackImage = static_cast<BYTE>(c.backImage);
    States(m, c.open, c.fullScreen, c.toBack);
    // Every window starts in the opposite of its expected state, so a window that the call leaves
    // alone fails the comparison.
    for (int i = 0; i < count; ++i)
        G_pImageWnd[kLink][kId][0][i]->ShowWindow(c.shown[i] == '1' ? SW_HIDE : SW_SHOW);
    Wnd().ShowGroupWindows(0);
    // The product mode is global, so it is put back before the checks.
    G_ProductMode = 0;
    EXPECT_EQ(Shown(count), c.shown);
    EXPECT_EQ(m.B_LayoutNumber, 8);
}

// In the strings the leftmost digit is image 0. With image 1 sent to the back and B_BackImage 3,
// mode 1 turns "1111" into "0101": those two images and no other. Mode 3 keeps only the image sent
// to the back, while mode 0 adds it to the open ones, "0101" with image 0 giving "1101".
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupWindowDisplay,
    ::testing::Values(
        ShowCase{"OpenFlagsWithoutGroupFullScreen", 13, 0, 0, 0, "1010", "0000", "0000", "1010"},
        ShowCase{"GroupFullScreenShowsOnlyTheFullScreenImage", 13, 0, 1, 0, "1111", "0010", "0000", "0010"},
        ShowCase{"Family8ShowsAllWhenOneOfTheFirstFourIsFullScreen", 8, 0, 1, 0, "1001", "0100", "0000",
                 "1111"},
        ShowCase{"Family8HidesAllWithoutAFullScreenImage", 8, 0, 1, 0, "1111", "0000", "0000", "0000"},
        ShowCase{"ToBackShowsItAndTheOpenOnesInMode0", 13, 0, 0, 0, "0101", "0000", "1000", "1101"},
        ShowCase{"ToBackInMode1ShowsOnlyTheBackImage", 13, 1, 0, 3, "1111", "0000", "0100", "0101"},
        ShowCase{"ToBackInMode2ShowsTheOpenOnes", 13, 2, 0, 3, "1110", "0000", "0010", "1110"},
        ShowCase{"ToBackInMode3HidesTheOthers", 13, 3, 0, 0, "1111", "0000", "0100", "0100"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(GroupWindows, TheOutputsTopImageIsRaisedAndFullScreenOnesAfterIt) {
    tmodule& m = Windows(13, 4);
    States(m, "1111", "0000", "0100");
    m.B_WndTop_ZOL4x[0] = 2;
    Wnd().ShowGroupWindows(0);
    EXPECT_EQ(TopImage(), 2);

    // B_WndTop_ZOL4x still names image 2, so image 0 can only end on top if the full-screen image
    // is raised after it.
    States(m, "1111", "1000", "0100");
    G_GroupFullScreen[0] = 1;
    Wnd().ShowGroupWindows(0);
    EXPECT_EQ(TopImage(), 0) << "the full-screen image not sent back";
}

TEST_F(GroupWindows, AnOstrellInCascadeModeHidesImage4) {
    tmodule& m = Windows(18, 5, 0x80);
    States(m, "11111", "00000", "00000");
    // The sub-type 0x80 stays the same throughout; switching this flag alone hides image 4 and
    // brings it back.
    m.B_DVIFullScreen = 1;
    Wnd().ShowGroupWindows(0);
    EXPECT_EQ(Shown(5), "11110");
    m.B_DVIFullScreen = 0;
    Wnd().ShowGroupWindows(0);
    EXPECT_EQ(Shown(5), "11111");
}

// The wait after a reload, on the test clock: the emulated modules answer their probes with a kind.
class ModuleWait : public PresetsTest {
  protected:
    // The module answers its first wrongFirst probes with 0x55 and then with kind. 0x55 matches no
    // sub-type used here, neither as a whole byte nor in its low 7 bits, so those answers count as
    // misses. The group entry is left to Member.
    void Answering(int id, int type, int kind, int subType, int wrongFirst = 0) {
        link.Module(id, type);
        Record(id, type, subType);
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(type);
        s.boardState = static_cast<uint8_t>(kind);
        s.probesBeforeState = wrongFirst;
        s.earlyBoardState = 0x55;
        link.model->SetModule(id, s);
    }
    int Probes(int id) { return link.model->BoardStateQueries(id); }
    // Expands runs into single waits: {{2, 500}, {1, 1000}} becomes 500, 500, 1000.
    std::vector<DWORD> Times(std::initializer_list<std::pair<int, DWORD>> runs) {
        std::vector<DWORD> out;
        for (auto [n, ms] : runs)
            out.insert(out.end(), static_cast<std::size_t>(n), ms);
        return out;
    }
    // Records the waits and keeps them for the whole test, so a second WaitForModules in a test is
    // checked against the waits of both calls.
    FakeClock clock_;
};

TEST_F(ModuleWait, Type17ProbesTheLargestSubTypeUntilItsLow7BitsAnswer) {
    Answering(3, 17, 0x85, 5);
    Answering(4, 17, 0x83, 3, 2);
    Answering(5, 17, 0x83, 3);
    // The sub-type in the group entry only picks the module to probe; the answer is compared with
    // the module's record. ID 5 is picked for its 7, and its answer 0x83 matches the recorded 3
    // because 0x83 & 0x7F is 3.
    Member(0, 3, 17, 2);
    Member(0, 4, 17, 7);
    Member(0, 5, 17, 7);
    Member(0, 6, 19, 0);
    Wnd().WaitForModules();
    EXPECT_EQ(Probes(5), 1) << "the later one of the largest sub-type";
    EXPECT_EQ(Probes(3) + Probes(4), 0);
    EXPECT_EQ(clock_.Sleeps(), Times({{1, 1000}}));

    // With ID 5 lowered to 1, ID 4 alone holds the largest sub-type. It misses twice, 500 ms each,
    // and matches on the third probe, which is followed by the 1000 ms wait.
    G_GroupMember[0][2].subType = 1;
    Wnd().WaitForModules();
    EXPECT_EQ(Probes(4), 3);
    EXPECT_EQ(clock_.Sleeps(), Times({{1, 1000}, {2, 500}, {1, 1000}}));
}

// A type-17 probe that misses repaints the open image windows of the current module's group before its
// 500 ms wait; a window of another group is not painted, and an answer at once paints nothing. The
// windows were painted before their images went to full screen, so only a repaint draws the text.
TEST_F(ModuleWait, AMissedType17ProbeRepaintsTheCurrentGroupsOpenWindows) {
    // Pixels of the yellow status text (smoothed: red and green alike and bright, no blue) in the window's
    // drawing.
    auto yellow = [](W_ImageWnd* w) {
        RECT c{};
        w->GetClientRect(&c);
        CDC* dc = w->DrawingDC();
        int n = 0;
        for (int y = 0; y < c.bottom; ++y)
            for (int x = 0; x < c.right; ++x) {
                const COLORREF p = dc->GetPixel(x, y);
                n += GetRValue(p) >= 0x80 && GetRValue(p) == GetGValue(p) && GetBValue(p) == 0;
            }
        return n;
    };
    for (const int misses : {2, 0}) {
        SCOPED_TRACE(misses);
        // The second pass would otherwise append its members to the groups of the first.
        ResetGroupTable();
        Answering(3, 17, 0x83, 3, misses);
        Answering(4, 17, 0x83, 3);
        Member(0, 3, 17, 3);
        Member(1, 4, 17, 3);
        G_Module[kLink][3].B_GroupIndex[0] = 0;
        G_Module[kLink][4].B_GroupIndex[0] = 1;
        G_V = {kLink, 3, 0};
        G_CurGroup.current = 0;
        W_ImageWnd* windows[2] = {};
        for (int k = 0; k < 2; ++k) {
            tmodule& m = G_Module[kLink][3 + k];
            m.B_ImageCount[0] = 1;
            m.B_Image[0][0].I_IsOpen = 1;
            m.B_Image[0][0].I_IsFullScreen = 0;
            windows[k] = new W_ImageWnd(G_pControlWnd, kLink, 3 + k, 0, 0);
            windows[k]->MoveWindow(10, 10, 320, 240, TRUE);
            windows[k]->ShowWindow(SW_SHOW);
        }
        guikit::ProcessEvents(200); // the show's own paints, even on a busy machine
        // The baseline: drawn while no image is in full screen, neither window may contain yellow
        // pixels, or the later count would prove nothing.
        for (W_ImageWnd* w : windows) {
            w->Redraw();
            ASSERT_EQ(yellow(w), 0);
        }
        guikit::ProcessEvents(200); // no paint left pending
        // Only the flags change here and nothing asks for a paint, so the old drawing stays until
        // the wait itself repaints.
        for (int k = 0; k < 2; ++k)
            G_Module[kLink][3 + k].B_Image[0][0].I_IsFullScreen = 1;
        std::vector<std::string> seen;
        // Looks at the drawings during the first wait only. After a miss that is the 500 ms retry,
        // with the repaint already done; with an immediate match it is the closing 1000 ms.
        clock_.OnSleep([&](DWORD ms) {
            if (seen.empty())
                seen.push_back(std::to_string(ms) + " " + (yellow(windows[0]) > 0 ? "painted" : "not") + " " +
                               (yellow(windows[1]) > 0 ? "painted" : "not"));
        });
        Wnd().WaitForModules();
        // The callback refers to locals of this pass and to windows deleted below, so it is
        // removed first.
        clock_.OnSleep({});
        EXPECT_EQ(seen, std::vector<std::string>{misses ? "500 painted not" : "1000 not not"});
        for (int k = 0; k < 2; ++k) {
            delete windows[k];
            G_pImageWnd[kLink][3 + k][0][0] = nullptr;
        }
        guikit::ProcessEvents();
    }
}

TEST_F(ModuleWait, Type17GivesUpAfter20RoundsAndSimulationReturnsAtOnce) {
    // 0x84 leaves 4 in its low 7 bits, which never equals the recorded 3.
    Answering(3, 17, 0x84, 3);
    Member(0, 3, 17, 3);
    G_SimulationMode = 1;
    Wnd().WaitForModules();
    G_SimulationMode = 0;
    EXPECT_EQ(Probes(3), 0);
    EXPECT_TRUE(clock_.Sleeps().empty());
    Wnd().WaitForModules();
    EXPECT_EQ(Probes(3), 20);
    // Twenty misses cost 10 seconds in all, and the 1000 ms that follows a match is left out.
    EXPECT_EQ(clock_.Sleeps(), Times({{20, 500}}));
}

TEST_F(ModuleWait, ATEQGroupWaitsForItsLastTEQMemberOnTheWholeByte) {
    Answering(3, 19, 0x83, 0x83);
    // The low 7 bits of 0x83 would give the recorded 3, as for type 17; comparing the whole byte
    // makes every round a miss.
    Answering(4, 19, 0x83, 3);
    Member(0, 3, 19);
    Member(0, 4, 19);
    Wnd().WaitForModules();
    EXPECT_EQ(Probes(3), 0);
    EXPECT_EQ(Probes(4), 20) << "0x83 is not sub-type 3";
    EXPECT_EQ(clock_.Sleeps(), Times({{20, 500}}));

    // The last entry now names module 3, whose recorded sub-type is 0x83 itself, so the first
    // probe matches.
    G_GroupMember[0][1].id = 3;
    Wnd().WaitForModules();
    EXPECT_EQ(Probes(3), 1);
    EXPECT_EQ(clock_.Sleeps(), Times({{20, 500}, {1, 1000}}));
}

TEST_F(ModuleWait, EachOstrellHasThreeTriesForTwoCountedAnswers) {
    Answering(3, 18, 0x05, 0x05);
    Answering(4, 18, 0x06, 0x06, 2);
    Member(0, 3, 18);
    Member(0, 4, 18);
    Wnd().WaitForModules();
    // ID 3 matches twice and is finished without a wait. ID 4 uses up its tries with two misses
    // and one match, and no 1000 ms wait closes the round.
    EXPECT_EQ(Probes(3), 2);
    EXPECT_EQ(Probes(4), 3);
    EXPECT_EQ(clock_.Sleeps(), Times({{2, 500}})) << "ID 4: two misses, one counted answer";
}

// A group with no member of type 17, 18 or 19 gets one fixed wait.
TEST_F(ModuleWait, OtherGroupsWaitOneAndAHalfSeconds) {
    Record(3, 13);
    Member(0, 3, 13);
    Wnd().WaitForModules();
    EXPECT_EQ(clock_.Sleeps(), Times({{1, 1500}}));
}

} // namespace
} // namespace presets_test::group_output_modes_tests
