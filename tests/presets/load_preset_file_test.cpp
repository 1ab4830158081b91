// The panel's preset load: the module's own load of its copy by each rule at the emulated module, the
// fallbacks, the trailer check of older-family files and the two roads in from the preset writers.
#include <cstdio>
#include <cstdlib>

#include "preset_load_fixture.h"
#include "presets/latest_container.h"

namespace presets_test::load_preset_file_tests {
namespace {

// The ways a load can end, as Taken tells them apart and as each RuleCase row expects. With kPC
// the panel sends the settings itself; the three kForm values mean that the module loaded its own
// copy and the panel only follows that up.
enum Road { kFormM, kFormT, kFormB, kPC };

// One load with its surroundings and everything it should produce. The defaults describe the
// common case, so a row states just what differs. The rows use designated initializers, which must
// follow the declaration order, so a new field has to go where the existing rows stay in order.
// Empty texts or loaded are expectations too: no command of that kind may appear.
struct RuleCase {
    const char* name;
    int type;
    int subType;
    DWORD date;
    int saving = 0;
    int broadcast = 1;
    int suppress = 0;
    int mode = 1;
    int simulate = 0;
    bool held = true;   // the module holds the file (ops 7 and 8 acknowledged)
    bool listed = true; // the PC's list of the module's files names it
    bool firstMember = true;
    bool audioOptH = false; // B_AudioOptH of a type-18 module
    const char* file = "A.GP1";
    std::vector<std::string> texts = {};
    std::vector<std::string> loaded = {};
    // The waits expected at the start of the recorded ones. Left empty, it demands no wait at all,
    // unless the road is kPC.
    std::vector<DWORD> sleeps = {};
    Road road = kFormM;
};

class ModuleSideLoad : public PresetLoadTest, public ::testing::WithParamInterface<RuleCase> {
  protected:
    // The simulation mode is a global which Rule4Simulating sets to 1; left on, it would carry
    // over into the tests that follow.
    void TearDown() override {
        G_SimulationMode = 0;
        PresetLoadTest::TearDown();
    }
    // The road the load took: the module-loaded forms by their traces, the PC apply by its commands.
    Road Taken(int type) {
        // The order of the checks matters. The label font step marks form M for whichever type
        // ran, so it is asked first. Type 19 is then told by its TEQ blocks, and just the
        // remaining types are judged by the border command.
        if (LabelFontStepRan()) return kFormM;
        if (type == 19) return link.store->TEQBlocks().empty() ? kFormT : kPC;
        timage& im = G_Module[kLink][kId].B_Image[0][0];
        // The expected command is built from the image record as the load left it, so Taken gives
        // a meaningful answer only after LoadPresetFile. The mask keeps the low six bits of the
        // border value: 0x45 would be looked for as 0x05.
        const int borders = Count([&](CZOL_Net& t) {
            t.RUV_SetBorder(kId, 0, static_cast<char>(im.I_Border & 0x3F), im.I_BorderColor[0],
                            G_Module[kLink][kId].B_BorderSwitch[0], 0);
        });
        return borders > 0 ? kPC : kFormB;
    }
};

// Sets up the module, the PC's copy and, if held, the module's copy, runs one load and compares
// the text commands, the file loads, the waits and the road.
TEST_P(ModuleSideLoad, CommandsWaitsAndTheApplyThatFollows) {
    const RuleCase& c = GetParam();
    // The road alone can't tell the board class, because ClassOneNotHeldGoesToThePC expects kPC.
    // The prefix of the row's name decides there, so renaming such a row would move it to a
    // class-3 board.
    const bool classOne = c.road == kFormB || std::string(c.name).rfind("ClassOne", 0) == 0;
    tmodule& m = Target(c.type, c.date, classOne ? 1 : 3, 3, !classOne);
    m.B_SubType = static_cast<BYTE>(c.subType);
    m.B_BoardOption[kSlotOptH] = c.audioOptH ? 1 : 0;
    // Another id in the first place of the group means that this module no longer speaks for it,
    // so the group command must not be sent.
    if (!c.firstMember) G_GroupMember[0][0].id = kId + 1;
    G_UseBroadcastLoadFile = c.broadcast;
    G_SimulationMode = c.simulate;
    Panel().m_bSavingLatest = c.saving;
    Panel().m_bSuppressModuleLoad = c.suppress;
    if (c.listed) List(0, {{c.file, 3}});
    const std::string path = Mirror(0) + c.file;
    WriteFile(path, Envelope(c.type));
    // The PC's copy is written in each case but this one only when held. Without it the module
    // can't load the file, and rows such as Rule1NotHeldGoesToThePC expect the attempt, its wait
    // and then the PC apply.
    if (c.held) link.store->SetFile(kId, c.file, Envelope(c.type));

    Panel().LoadPresetFile(path, c.mode);

    EXPECT_EQ(Texts(), c.texts);
    EXPECT_EQ(Loaded(), c.loaded);
    const std::vector<DWORD> sleeps = Sleeps();
    // This has to be fatal: the next check builds a range as long as the expected waits, which
    // would run past the end if fewer were recorded.
    ASSERT_GE(sleeps.size(), c.sleeps.size());
    EXPECT_EQ(std::vector<DWORD>(sleeps.begin(), sleeps.begin() + static_cast<long>(c.sleeps.size())),
              c.sleeps);
    // A PC apply may pause for reasons of its own, so a row without expected waits demands silence
    // only on the module-loaded roads.
    if (c.sleeps.empty() && c.road != kPC) {
        EXPECT_TRUE(sleeps.empty());
    }
    EXPECT_EQ(Taken(c.type), c.road);
}

// The two commands differ in a single digit, 0101 against 0100, and both quote the file name. Rule
// 5 is the exception that sends the name without quotes, so its row spells the command out.
const std::string kMember = "zp 010100 l \"A.GP1\"", kGroup = "zp 010000 l \"A.GP1\"";
// The dates hold year, month and day as hex digits, so they compare correctly as plain numbers.
// Each picks different rules for family 15: the newest gives rules 3 and 4, the middle one 5 and
// 6, the oldest 7.
constexpr DWORD kNew15 = 0x20070101, kMid15 = 0x20060601, kOld15 = 0x20050101;

// Rows of one rule change one input at a time to show what it decides. When saving, type 17 waits
// 3000 with subtype 5 but 1500 with subtype 0; when not saving, it gets the group text command
// instead. The row's name becomes the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, ModuleSideLoad,
    ::testing::Values(
        RuleCase{.name = "Rule1SavingType17SubType5",
                 .type = 17,
                 .subType = 5,
                 .date = 0,
                 .saving = 1,
                 .loaded = {"GL A.GP1"},
                 .sleeps = {3000}},
        RuleCase{.name = "Rule1SavingType17SubType0",
                 .type = 17,
                 .subType = 0,
                 .date = 0,
                 .saving = 1,
                 .loaded = {"GL A.GP1"},
                 .sleeps = {1500}},
        RuleCase{.name = "Rule1NotHeldGoesToThePC",
                 .type = 17,
                 .subType = 0,
                 .date = 0,
                 .saving = 1,
                 .held = false,
                 .loaded = {"GL A.GP1"},
                 .sleeps = {1500},
                 .road = kPC},
        RuleCase{.name = "Rule2SavingType18",
                 .type = 18,
                 .subType = 0,
                 .date = 0,
                 .saving = 1,
                 .texts = {kMember},
                 .sleeps = {500}},
        RuleCase{.name = "Rule3SavingFamily15",
                 .type = 15,
                 .subType = 0,
                 .date = kNew15,
                 .saving = 1,
                 .loaded = {"CA A.GP1"}},
        RuleCase{
            .name = "Rule4Type17", .type = 17, .subType = 0, .date = 0, .texts = {kGroup}, .sleeps = {3000}},
        RuleCase{.name = "Rule4Halvard4H",
                 .type = 17,
                 .subType = 0x41,
                 .date = 0,
                 .texts = {kGroup},
                 .sleeps = {500}},
        RuleCase{
            .name = "Rule4Type18", .type = 18, .subType = 0, .date = 0, .texts = {kGroup}, .sleeps = {2600}},
        RuleCase{.name = "Rule4Family15", .type = 15, .subType = 0, .date = kNew15, .texts = {kGroup}},
        RuleCase{
            .name = "Rule4Simulating", .type = 17, .subType = 0, .date = 0, .simulate = 1, .texts = {kGroup}},
        RuleCase{.name = "Rule4Mode0LoadsWithoutCommand", .type = 17, .subType = 0, .date = 0, .mode = 0},
        RuleCase{.name = "Rule4NotFirstMemberLoadsWithoutCommand",
                 .type = 17,
                 .subType = 0,
                 .date = 0,
                 .firstMember = false},
        RuleCase{.name = "Rule4UnlistedGoesToThePC",
                 .type = 17,
                 .subType = 0,
                 .date = 0,
                 .listed = false,
                 .road = kPC},
        RuleCase{.name = "Rule4AudioLatest",
                 .type = 19,
                 .subType = 0,
                 .date = 0,
                 .file = "Latest",
                 .texts = {"zp 010100 l \"Latest\""},
                 .road = kFormT},
        RuleCase{.name = "Rule4Type18LatestWithAudioOptH",
                 .type = 18,
                 .subType = 0,
                 .date = 0,
                 .audioOptH = true,
                 .file = "Latest",
                 .sleeps = {2600}},
        RuleCase{.name = "Rule4RefusedNameGoesToThePC",
                 .type = 17,
                 .subType = 0,
                 .date = 0,
                 .file = "A\"B.GP1",
                 .road = kPC},
        RuleCase{.name = "Rule5Family15",
                 .type = 15,
                 .subType = 0,
                 .date = kMid15,
                 .texts = {"zp 010000 l A.GP1"}},
        RuleCase{.name = "Rule6Family15",
                 .type = 15,
                 .subType = 0,
                 .date = kMid15,
                 .broadcast = 0,
                 .texts = {kMember},
                 .sleeps = {500}},
        RuleCase{.name = "Rule6SuppressedKeepsItsPause",
                 .type = 15,
                 .subType = 0,
                 .date = kMid15,
                 .broadcast = 0,
                 .suppress = 1,
                 .sleeps = {500}},
        RuleCase{.name = "Rule6Type20",
                 .type = 20,
                 .subType = 0,
                 .date = 0,
                 .broadcast = 0,
                 .texts = {kMember},
                 .sleeps = {500}},
        RuleCase{.name = "Rule7PCConnectedModule",
                 .type = 15,
                 .subType = 0,
                 .date = kOld15,
                 .loaded = {"CA A.GP1"}},
        RuleCase{.name = "ClassOneOp8GivesFormB",
                 .type = 17,
                 .subType = 0,
                 .date = 0,
                 .loaded = {"CA A.GP1"},
                 .road = kFormB},
        RuleCase{.name = "ClassOneNotHeldGoesToThePC",
                 .type = 17,
                 .subType = 0,
                 .date = 0,
                 .held = false,
                 .loaded = {"CA A.GP1"},
                 .road = kPC}),
    [](const auto& p) { return std::string(p.param.name); });

// The same module and date as Rule7PCConnectedModule; only the last argument of Target differs.
// That alone turns the expected load from "CA A.GP1" into "GL A.GP1".
TEST_F(PresetLoadTest, Rule8AModuleBehindThePCConnectedOneLoadsWithOp7) {
    Target(15, kOld15, 3, 3, false);
    List(0, {{"A.GP1", 3}});
    WriteFile(Mirror(0) + "A.GP1", Envelope(15));
    link.store->SetFile(kId, "A.GP1", Envelope(15));
    Panel().LoadPresetFile(Mirror(0) + "A.GP1", 1);
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"GL A.GP1"}));
    EXPECT_TRUE(LabelFontStepRan()) << "form M";
}

// The file has the name of a listed preset and differs from it only in its folder. Matching by
// name alone would make the module load its own, possibly different, copy.
TEST_F(PresetLoadTest, AFileOutsideTheMirrorIsNeverNamedToTheModule) {
    Target(17, 0, 3, 3);
    List(0, {{"A.GP1", 3}});
    const std::string path = root_.path() + "/pc/A.GP1";
    WriteFile(path, Envelope(17));
    Panel().LoadPresetFile(path, 1);
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(Loaded().empty());
    EXPECT_FALSE(LabelFontStepRan()) << "applied by the PC";
    timage& im = G_Module[kLink][kId].B_Image[0][0];
    // The border command proves that the settings were really sent; the empty lists above would
    // also pass if the load had done nothing.
    EXPECT_GT(Count([&](CZOL_Net& t) {
                  t.RUV_SetBorder(kId, 0, static_cast<char>(im.I_Border & 0x3F), im.I_BorderColor[0], 0, 0);
              }),
              0);
}

// File, list and mirror are as in a rule 4 load that succeeds. The fourth argument of Target is 0
// here instead of 3, and no command naming the file may go out.
TEST_F(PresetLoadTest, ALinkWithoutAModuleLoadingBoardGoesStraightToThePC) {
    Target(17, 0, 3, 0, false);
    List(0, {{"A.GP1", 3}});
    WriteFile(Mirror(0) + "A.GP1", Envelope(17));
    Panel().LoadPresetFile(Mirror(0) + "A.GP1", 1);
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(Loaded().empty());
}

// Nothing is written to the mirror or listed, so the load has no file to read. Unlike the older
// family on class 0, type 17 shows no box and sends no frame.
TEST_F(PresetLoadTest, AMissingNewFamilyFileEndsSilently) {
    Target(17, 0, 3, 3);
    Panel().LoadPresetFile(Mirror(0) + "Gone.GP1", 1);
    EXPECT_TRUE(Settled(*link.emu).empty());
    EXPECT_TRUE(answers_.Asked().empty());
}

// Older-family files and their trailer, on files made by an independent writer.
struct TrailerCase {
    // The fields from size to extra go to the maker script in this order after the path;
    // boardClass and passes stay with the test.
    const char* name;
    int boardClass;
    int size;
    int version;
    const char* crc; // good, bad or none
    int extra;       // bytes after the trailer
    bool passes;
};

class PresetTrailer : public PresetLoadTest, public ::testing::WithParamInterface<TrailerCase> {};

// A rejected file must leave the module untouched, so the test checks both the message and that no
// frame was sent. A passing file must show no box and must send something.
TEST_P(PresetTrailer, CheckedBeforeAnythingIsSent) {
    const TrailerCase& c = GetParam();
    Target(8, 0, c.boardClass, 0, false);
    const std::string path = Mirror(0) + "A.N08";
    // The maker script is given a bare path and the file doesn't come through WriteFile, so the
    // folder has to exist beforehand.
    std::filesystem::create_directories(Mirror(0));
    const std::string command = std::string("/usr/bin/python3 ") + TRAILER_PRESET_MAKER + " " + path + " " +
                                std::to_string(c.size) + " " + std::to_string(c.version) + " " + c.crc + " " +
                                std::to_string(c.extra);
    // Fatal, because a file that was never made would be rejected as well and could pass for a
    // trailer failure.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> boxes;
    // Stays at -1 if no box opens, so the later comparison with 1 also proves that the answerer
    // ran.
    int busyAtBox = -1;
    SetUserDialogAnswerer([&](const UserDialogRequest& r) {
        boxes.push_back(r.caption + "|" + r.text + "|" + std::to_string(r.flags & MB_ICONMASK));
        // The busy state can be caught only while the box is open; by the time the load returns it
        // is back to 0.
        busyAtBox = Panel().m_PanelBusy;
        return UserDialogAnswer{};
    });
    Panel().LoadPresetFile(path, 1);
    if (c.passes) {
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(Settled(*link.emu).empty()) << "applied";
    } else {
        EXPECT_EQ(boxes, (std::vector<std::string>{"Error|Preset file Data CRC 16 failure|" +
                                                   std::to_string(MB_ICONHAND)}));
        EXPECT_EQ(busyAtBox, 1) << "between DisablePanel and RefreshPanel";
        EXPECT_EQ(Panel().m_PanelBusy, 0);
        EXPECT_TRUE(Settled(*link.emu).empty()) << "nothing sent";
    }
}

// The rows come in contrasting pairs. A bad CRC in a version 2 trailer passes on class 0 but fails
// on class 1. A 2048-byte file with 900 bytes behind its trailer passes, while a good trailer in a
// 2200-byte file fails because it lies too far back. A file without a trailer passes at 600 bytes,
// yet one of 4 bytes is refused.
INSTANTIATE_TEST_SUITE_P(
    Files, PresetTrailer,
    ::testing::Values(TrailerCase{"GoodClass0", 0, 600, 1, "good", 0, true},
                      TrailerCase{"GoodClass1", 1, 600, 1, "good", 0, true},
                      TrailerCase{"BadClass0", 0, 600, 1, "bad", 0, false},
                      TrailerCase{"BadClass1", 1, 600, 1, "bad", 0, false},
                      TrailerCase{"Version2UncheckedOnClass0", 0, 600, 2, "bad", 0, true},
                      TrailerCase{"Version2CheckedOnClass1", 1, 600, 2, "bad", 0, false},
                      TrailerCase{"Version2GoodOnClass1", 1, 600, 2, "good", 0, true},
                      TrailerCase{"NoTrailerOnClass0", 0, 600, 0, "none", 0, true},
                      TrailerCase{"JudgedByTheFirst2048", 1, 2048, 1, "good", 900, true},
                      TrailerCase{"TrailerPast2048IsNotSeen", 1, 2200, 1, "good", 0, false},
                      TrailerCase{"ShorterThanFiveBytes", 0, 4, 0, "none", 0, false}),
    [](const auto& p) { return std::string(p.param.name); });

// The file is never created. Exactly one box is expected, so the CRC message must not follow the
// one about the missing file.
TEST_F(PresetLoadTest, TheTextPreCheckOnClass0StopsAtItsOwnMessage) {
    Target(8, 0, 0, 0, false);
    std::vector<std::string> boxes;
    SetUserDialogAnswerer([&](const UserDialogRequest& r) {
        boxes.push_back(r.caption + "|" + r.text);
        return UserDialogAnswer{};
    });
    const std::string path = Mirror(0) + "Missing.N08";
    Panel().LoadPresetFile(path, 1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Error|" + path + "\nFile not found."}));
    EXPECT_TRUE(Settled(*link.emu).empty());
}

// Both preset writers reach the panel's load through the host it registers.
TEST_F(PresetLoadTest, ThePanelIsTheHostOfBothPresetWriters) {
    Target(17, 0, 3, 3);
    // The fixture puts its own recorder in this place, so the panel has to be set by hand before a
    // writer can reach it.
    G_pPresetFileHost = &Panel();
    List(0, {{"Latest", 3}});
    link.store->SetFile(kId, "Latest", Envelope(17));
    ASSERT_TRUE(SavePresetFile(kLink, kId, 0, 2, "Latest"));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"zp 010000 l \"Latest\""})) << "target 2 loads";
    EXPECT_TRUE(LabelFontStepRan());

    // The audio module's "Latest" container, kind 2.
    link.emu->ClearRecords();
    // The first half left a "Latest" on the module and its command in the records; both have to
    // go, or they could satisfy the checks of the second half.
    link.store->ForgetFiles(kId);
    Target(19, 0x20090101, 3, 3);
    MeterWindow(0);
    Wnd().WriteLatestPreset(kLatestOneOutputLoad, kLink, kId, 0);
    bool named = false;
    // Searched for instead of compared as a whole list, since writing the container may send other
    // texts besides.
    for (const std::string& t : Texts())
        named |= t == "zp 010100 l \"Latest\"";
    EXPECT_TRUE(named) << "kind 2 loads the output's Latest";
}

// The constructor registers the panel and the destructor sets the pointer to null. It doesn't put
// back the host that was there before, so whoever needs the recorder afterwards must register it
// again.
TEST_F(PresetLoadTest, ThePanelRegistersWhileItExists) {
    EXPECT_NE(G_pPresetFileHost, static_cast<PresetFileHost*>(&Panel())) << "the fixture's recorder";
    // Created with new so that the test can choose the moment of destruction and look at the
    // pointer right after it.
    auto* panel = new D_Option;
    EXPECT_EQ(G_pPresetFileHost, static_cast<PresetFileHost*>(panel));
    delete panel;
    EXPECT_EQ(G_pPresetFileHost, nullptr);
}

} // namespace
} // namespace presets_test::load_preset_file_tests
