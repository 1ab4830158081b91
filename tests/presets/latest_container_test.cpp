// The TEQ-8000 "Latest" container at the emulated module: its bytes as the module stored them, the
// kinds, the repeat of a refused write, the panel's load of kind 2, and the writer for every module.
#include <filesystem>

#include "moduledb/groups/new_group_file.h"
#include "moduledb/mirror/mirror_download.h"
#include "presets/latest_container.h"
#include "presets_fixture.h"

namespace presets_test::latest_container_tests {
namespace {

namespace fs = std::filesystem;

// Expected container bytes: two length bytes, then the files in the order given. The length counts
// only what follows it, so files of 300 and 200 bytes give 500 = 0x01F4 and a prefix of 01 F4.
std::vector<BYTE> Joined(std::initializer_list<std::vector<BYTE>> files) {
    std::vector<BYTE> out(2, 0);
    for (const auto& f : files)
        out.insert(out.end(), f.begin(), f.end());
    // Taken after all files are appended. The two bytes reserved at the front must be subtracted,
    // or the prefix would count itself.
    const size_t n = out.size() - 2;
    out[0] = static_cast<BYTE>(n >> 8);
    out[1] = static_cast<BYTE>(n & 0xFF);
    return out;
}

// A stand-alone file filled with one byte value, which shows in a container which file a stretch
// came from. Unlike the prefix in Joined, its first two bytes hold the whole size including
// themselves: Marked(0xA1, 300) starts 01 2C and goes on with 298 bytes of A1. The size must be at
// least 2, and only its low 16 bits are stored.
std::vector<BYTE> Marked(BYTE mark, size_t size) {
    std::vector<BYTE> file(size, mark);
    file[0] = static_cast<BYTE>(size >> 8);
    file[1] = static_cast<BYTE>(size & 0xFF);
    return file;
}

using LatestContainer = PresetsTest;

// Writes a container from two outputs, compares it with the group files left in the mirror, then
// splits it again to show that both directions agree on the layout. Group index 2 on output 1 is
// what makes its file a GP3, since the extension is the index plus one.
TEST_F(LatestContainer, JoinsTheGroupFilesOfTheOutputsWithMeterWindows) {
    tmodule& m = Module(19, 0x20070101, 2);
    m.B_GroupIndex[1] = 2;
    MeterWindow(0);
    MeterWindow(1);
    Wnd().WriteLatestPreset(kLatestAllMeterOutputs, kLink, kId, 0);

    const auto gp1 = ReadFile(Mirror(0) + "Latest.GP1");
    const auto gp3 = ReadFile(Mirror(1) + "Latest.GP3");
    ASSERT_FALSE(gp1.empty());
    ASSERT_FALSE(gp3.empty());
    // With two equal files a container in the wrong order would still compare equal, so they have
    // to differ.
    EXPECT_NE(gp1, gp3);
    const auto written = link.store->Written(kId, 0, "Latest");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, Joined({gp1, gp3})) << "length high byte first, then sub-ID 0's file and sub-ID 1's";
    EXPECT_EQ(FileOps(*link.emu), (std::vector<std::string>{"8 Latest"}));
    EXPECT_TRUE(answers_.Asked().empty());

    // Split back as the start-up download does, the container gives the files it was made of.
    fs::remove(Mirror(0) + "Latest.GP1");
    fs::remove(Mirror(1) + "Latest.GP3");
    // The splitter is given the container without its length prefix, so the first two bytes are
    // dropped. Both mirror files were deleted before this, so the reads below find them only if
    // the split wrote them.
    const std::vector<BYTE> payload(written->begin() + 2, written->end());
    ASSERT_TRUE(SplitTEQLatestFile(kLink, kId, 0, payload));
    EXPECT_EQ(ReadFile(Mirror(0) + "Latest.GP1"), gp1);
    EXPECT_EQ(ReadFile(Mirror(1) + "Latest.GP3"), gp3);
}

// Runs one writer over combinations of firmware date, kind and meter windows. Each case names the
// mirror files whose bytes must make up the container and the name it is sent under. The expected
// bytes are read back from the mirror after the call, so the test fixes the choice and order of
// files, not their contents.
TEST_F(LatestContainer, KindsChooseFilesNamesAndSubIds) {
    struct Case {
        const char* what;
        DWORD date;
        int kind, index;
        std::vector<int> meterWindows;
        std::vector<std::pair<int, std::string>> payload; // (sub-ID folder, file)
        const char* sentAs;                               // nullptr: nothing sent
    };
    // The loop below gives output 0 group index 2 and output 1 group index 1, so their group files
    // are Latest.GP3 and Latest.GP2. That is why the first case reads a GP3 from the mirror
    // although it is sent as GP1.
    const Case cases[] = {
        {"before 0x20061030 one file, sent as GP1 whatever its group",
         0x20060101,
         1,
         0,
         {0, 1},
         {{0, "Latest.GP3"}},
         "Latest.GP1"},
        {"after 0x20080101 the output's own Latest", 0x20090101, 1, 1, {0, 1}, {{1, "Latest"}}, "Latest"},
        {"exactly 0x20080101 the group file of the writer's folder",
         0x20080101,
         1,
         1,
         {1},
         {{1, "Latest.GP2"}},
         "Latest"},
        {"an output without meter windows adds nothing",
         0x20070101,
         0,
         0,
         {1},
         {{1, "Latest.GP2"}},
         "Latest"},
        {"a single output without meter windows sends nothing", 0x20090101, 1, 0, {1}, {}, nullptr},
        {"kind 2 without meter windows sends nothing", 0x20090101, 2, 1, {0}, {}, nullptr},
        {"kind 6 rebuilds and sends nothing", 0x20090101, 6, 1, {0, 1}, {}, nullptr},
        {"no output with meter windows sends nothing", 0x20070101, 0, 0, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one module and one emulator. Records, stored files, the mirror folder
        // and meter windows are all cleared, because a file or window left by one case could
        // satisfy the checks of the next.
        link.emu->ClearRecords();
        link.store->ForgetFiles(kId);
        fs::remove_all(G_DataRoot + G_TempFolder);
        for (auto& w : G_pTEQMeterWnd[kLink][kId])
            w[0].reset();
        tmodule& m = Module(19, c.date, 2);
        m.B_GroupIndex[0] = 2;
        m.B_GroupIndex[1] = 1;
        // From 0x20080101 on, that date included, the emulated module keeps a separate set of
        // files for each sub-ID. The choice of storeSid below has to use the same limit.
        link.store->KeepFilesPerSubId(kId, c.date >= 0x20080101);
        for (int s : c.meterWindows)
            MeterWindow(s);
        Wnd().WriteLatestPreset(c.kind, kLink, kId, c.index);
        // This limit excludes 0x20080101 itself, unlike the one for the store. The folder name
        // counts sub-IDs from one, so sub-ID 1 is looked for under Sid2.
        if (c.date > 0x20080101) {
            EXPECT_NE(Mirror(1).find("/TEQJ1_2_3/Sid2/"), std::string::npos) << Mirror(1);
        }

        // Without a name to send under, the check is that no file frame reached the module. There
        // are no container bytes to compare, so the case ends here.
        if (c.sentAs == nullptr) {
            EXPECT_TRUE(FileOps(*link.emu).empty());
            continue;
        }
        // Builds the container by hand from the files listed in the case. An empty read stops the
        // test, because a missing mirror file would otherwise just shorten the expected bytes.
        std::vector<BYTE> expected(2, 0);
        for (const auto& [sid, file] : c.payload) {
            const auto bytes = ReadFile(Mirror(sid) + file);
            ASSERT_FALSE(bytes.empty()) << Mirror(sid) + file;
            expected.insert(expected.end(), bytes.begin(), bytes.end());
        }
        expected[0] = static_cast<BYTE>((expected.size() - 2) >> 8);
        expected[1] = static_cast<BYTE>((expected.size() - 2) & 0xFF);
        // Older modules have one set of files, looked up under sub-ID 0 whichever output was asked
        // for. Index 1 is therefore read from sub-ID 1 with date 0x20090101, but would be read
        // from 0 with 0x20070101.
        const int storeSid = c.date >= 0x20080101 ? c.index : 0;
        // Written gives an optional, and an empty one never equals a vector, so a container that
        // was not stored fails here too.
        EXPECT_EQ(link.store->Written(kId, storeSid, c.sentAs), expected);
        EXPECT_EQ(FileOps(*link.emu), (std::vector<std::string>{std::string("8 ") + c.sentAs}));
    }
    EXPECT_TRUE(answers_.Asked().empty());
}

// Kind 5 joins the files already in the mirror. Of four outputs, 0 and 2 contribute, 1 is skipped
// because it answers on another sub-ID, and 3 has no file, which leaves 300 + 200 bytes behind the
// prefix.
TEST_F(LatestContainer, KindFiveTakesTheOwnOutputsFilesAsTheyAre) {
    tmodule& m = Module(19, 0x20070101, 4);
    m.B_TEQInNSid[1] = 0; // answers on sub-ID 0: not its own
    for (int s = 0; s < 4; ++s)
        MeterWindow(s);
    const auto a = Marked(0xA1, 300), c = Marked(0xC3, 200);
    WriteFile(Mirror(0) + "Latest.GP1", a);
    // This file does exist, so its absence from the container can only come from the sub-ID
    // setting above.
    WriteFile(Mirror(1) + "Latest.GP2", Marked(0xB2, 100));
    WriteFile(Mirror(2) + "Latest.GP3", c);
    // Sub-ID 3's file is missing: nothing for it, no message.
    Wnd().WriteLatestPreset(kLatestOwnOutputs, kLink, kId, 0);
    EXPECT_EQ(link.store->Written(kId, 0, "Latest"), Joined({a, c}));
    EXPECT_EQ(ReadFile(Mirror(0) + "Latest.GP1"), a) << "no PC file is rebuilt";
    EXPECT_TRUE(answers_.Asked().empty());

    // Nothing read: nothing sent.
    link.emu->ClearRecords();
    fs::remove_all(G_DataRoot + G_TempFolder);
    Wnd().WriteLatestPreset(kLatestOwnOutputs, kLink, kId, 0);
    EXPECT_TRUE(FileOps(*link.emu).empty());
    EXPECT_TRUE(answers_.Asked().empty());
}

// A file that would take the container over its limit is left out whole instead of being cut. The
// first three files make 3 * 20480 = 61440 = 0xF000 bytes, so the expected prefix is F0 00.
TEST_F(LatestContainer, AJoinedFileThatWouldNotFitStaysOut) {
    Module(19, 0x20070101, 4);
    for (int s = 0; s < 4; ++s)
        MeterWindow(s);
    const std::vector<std::vector<BYTE>> files{Marked(1, 20480), Marked(2, 20480), Marked(3, 20480),
                                               Marked(4, 20000)};
    for (int s = 0; s < 4; ++s)
        WriteFile(Mirror(s) + "Latest.GP" + std::to_string(s + 1), files[static_cast<size_t>(s)]);
    Wnd().WriteLatestPreset(kLatestOwnOutputs, kLink, kId, 0);
    const auto written = link.store->Written(kId, 0, "Latest");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, Joined({files[0], files[1], files[2]})) << "61440 + 20000 bytes exceed the 65534";
}

// A refused write is tried once more and no further. One refusal costs two frames and stays
// silent, while two refusals also cost two frames but end in the message. The message names the
// file as it was sent, hence Latest.GP1 for the oldest date.
TEST_F(LatestContainer, ARefusedWriteIsRepeatedOnceThenReported) {
    struct Case {
        DWORD date;
        int kind;
        int refusals;
        int frames;
        const char* message; // nullptr: none
    };
    for (const Case& c : {Case{0x20070101, 0, 1, 2, nullptr},
                          Case{0x20070101, 0, 2, 2, "Latest preset file save data failure"},
                          Case{0x20060101, 1, 2, 2, "Latest.GP1 preset file save data failure"},
                          Case{0x20090101, 1, 0, 1, nullptr}}) {
        SCOPED_TRACE(c.message ? c.message : "no message");
        link.emu->ClearRecords();
        // Created anew for each case, so the count of messages below starts at zero.
        guikit::DialogAnswers answers;
        Module(19, c.date, 1);
        MeterWindow(0);
        // No case asks for more refusals than the writer makes attempts, so none is left over for
        // the next case.
        link.store->RefuseStore(c.refusals);
        Wnd().WriteLatestPreset(c.kind, kLink, kId, 0);
        EXPECT_EQ(static_cast<int>(FileOps(*link.emu).size()), c.frames);
        if (c.message == nullptr) {
            EXPECT_TRUE(answers.Asked().empty());
            continue;
        }
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].text, c.message);
        EXPECT_EQ(answers.Asked()[0].caption, "Error");
        EXPECT_EQ(answers.Asked()[0].flags & MB_ICONMASK, MB_ICONHAND);
    }
}

// One refusal is enough for the message here, whereas WriteLatestPreset reports only after its
// second attempt has failed too.
TEST_F(LatestContainer, NewGroupFilesReportARefusedContainer) {
    Module(19, 0x20090101, 2);
    link.store->RefuseStore(1);
    CreateNewGroupFile(kLink, kId, 0);
    EXPECT_EQ(HookBoxes(), (std::vector<std::string>{"Error|save failure"}));
}

TEST_F(LatestContainer, KindTwoHasThePanelLoadThePayload) {
    // Dated after 0x20080101 the payload is the output's own "Latest", which stays in the mirror.
    Module(19, 0x20090101, 2);
    MeterWindow(1);
    link.store->KeepFilesPerSubId(kId);
    Wnd().WriteLatestPreset(kLatestOneOutputLoad, kLink, kId, 1);
    const std::string own = Mirror(1) + "Latest";
    ASSERT_EQ(loads_.loads, (std::vector<std::string>{own + " 1"}));
    const auto written = link.store->Written(kId, 1, "Latest");
    ASSERT_TRUE(written.has_value());
    // The panel loads the payload, so the two length bytes of the stored container are skipped in
    // the comparison.
    EXPECT_EQ(loads_.bytes[0], std::vector<BYTE>(written->begin() + 2, written->end()));
    EXPECT_EQ(ReadFile(own), loads_.bytes[0]) << "the mirror keeps the output's Latest";

    // Earlier firmware: a "Latest" beside the group file carries the payload and goes again; a refused
    // write still loads it.
    loads_.loads.clear();
    // Emptied so that index 0 below refers to the second load.
    loads_.bytes.clear();
    Module(19, 0x20070101, 1);
    MeterWindow(0);
    // Two refusals use up the write and its repeat. The load must still take place, and exactly
    // one message is expected.
    link.store->RefuseStore(2);
    guikit::DialogAnswers answers;
    Wnd().WriteLatestPreset(kLatestOneOutputLoad, kLink, kId, 0);
    ASSERT_EQ(loads_.loads, (std::vector<std::string>{Mirror(0) + "Latest 1"}));
    // The bytes come from the record made during the load, because the "Latest" that was loaded is
    // already deleted when the test looks.
    EXPECT_EQ(loads_.bytes[0], ReadFile(Mirror(0) + "Latest.GP1"));
    EXPECT_FALSE(fs::exists(Mirror(0) + "Latest"));
    EXPECT_EQ(answers.Asked().size(), 1u);
}

// The module type, firmware date and board class decide which writer runs, and the recorded file
// frames show the choice. The sub-ID passed matters only to some writers: the two older TEQ cases
// pass 1, yet one sends sub-ID 0's file and the other joins both outputs.
TEST_F(LatestContainer, SaveLatestToModuleChoosesTheWriter) {
    struct Case {
        const char* what;
        int type;
        DWORD date;
        int boardClass;
        int sid;
        std::vector<std::string> ops;
    };
    const Case cases[] = {
        {"TEQ after 0x20080101: the output's container", 19, 0x20090101, 3, 1, {"8 Latest"}},
        {"TEQ before 0x20061030: sub-ID 0 as Latest.GP1", 19, 0x20060101, 3, 1, {"8 Latest.GP1"}},
        {"TEQ in between: every output in one", 19, 0x20070101, 3, 1, {"8 Latest"}},
        {"class 3 board: the preset as Latest", 17, 0x20120101, 3, 0, {"0 Latest"}},
        {"class 2 board: the preset as Latest", 15 | 0x80, 0x20120101, 2, 1, {"0 Latest"}},
        {"older board: the older-family file in the mirror only", 13, 0x20120101, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.emu->ClearRecords();
        // The last case is proved only by a file in the mirror, so files from earlier cases have
        // to go first.
        fs::remove_all(G_DataRoot + G_TempFolder);
        for (auto& w : G_pTEQMeterWnd[kLink][kId])
            w[0].reset();
        Module(c.type, c.date, 2, c.boardClass);
        MeterWindow(0);
        MeterWindow(1);
        // The result is 1 even for the older board, where nothing is sent, so it does not tell
        // whether the module received a file.
        EXPECT_EQ(Wnd().SaveLatestToModule(kLink, kId, c.sid), 1);
        EXPECT_EQ(FileOps(*link.emu), c.ops);
        if (c.ops.empty()) {
            EXPECT_TRUE(fs::exists(Mirror(0) + "Latest"));
        }
    }
}

} // namespace
} // namespace presets_test::latest_container_tests
