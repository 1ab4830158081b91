// A ZOL-8000 output following its resolution at the emulated module: "Latest" read back, rebuilt and
// written, then the module's own refit downloaded or the PC's refit of each stored preset written.
#include "../controlwnd/trace_capture.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/preset/preset_file_reader.h"
#include "platform/clock.h"
#include "presets/preset_layout.h"
#include "presets_fixture.h"

namespace presets_test::zol8000_resolution_tests {
namespace {

struct Box {
    int x, y, w, h;
};

// Builds the same layout as the module's files: 4 bytes, a 100-byte header whose byte 3 is the
// mode code, and one 112-byte record per window. The clock box is 0, 0, 200, 40 and the aspect
// bytes stay 0. The seal comes last so that it covers the records.
std::vector<BYTE> ZolFile(BYTE code, const std::vector<Box>& windows) {
    std::vector<BYTE> f(4 + 100, 0);
    PutPresetWordAt(f, 4, 100, true);
    f[4 + 3] = code;
    PutPresetWordAt(f, 4 + 24, 200, true);
    PutPresetWordAt(f, 4 + 26, 40, true);
    for (const Box& b : windows) {
        std::vector<BYTE> r(112, 0);
        PutPresetWordAt(r, 0, 112, true);
        PutPresetWordAt(r, 2, b.x, true);
        PutPresetWordAt(r, 4, b.y, true);
        PutPresetWordAt(r, 6, b.w, true);
        PutPresetWordAt(r, 8, b.h, true);
        f.insert(f.end(), r.begin(), r.end());
    }
    SealPresetFile(f, true);
    return f;
}

// The frames to module kId other than file operations and the refit command, as hex of their first bytes.
std::vector<std::string> Others(zolemu::Emulator& emu) {
    std::vector<std::string> out;
    for (const auto& f : emu.Frames()) {
        // Empty frames are dropped here, before the next lines read data[0].
        if (!f.valid || f.rawData || f.id != kId || f.data.empty()) continue;
        if (f.group == 0x0F && f.data[0] == 0x10) continue;
        if (f.data.size() > 1 && f.data[0] == 0x82 && f.data[1] == 34) continue;
        char text[32];
        // The text is the group, the first data byte and the data size, which is what a failing
        // count prints.
        std::snprintf(text, sizeof text, "%02x:%02x %zu", f.group, f.data[0], f.data.size());
        out.push_back(text);
    }
    return out;
}

// The image placements module kId received.
int Placements(zolemu::Emulator& emu) {
    // Counts whatever Others lets through, so a new kind of frame sent during a refit would count
    // as a placement until it is filtered there.
    return static_cast<int>(Others(emu).size());
}

// Starts from an output at 1024 x 768 whose module reports 1280 x 1024 in "Latest". Each test
// calls RetrieveResolution and then compares three places: the file operations the emulator
// recorded, the PC's mirror folder and the module's store. A test that needs other firmware or
// options calls Zol again.
class ZolResolution : public PresetsTest {
  protected:
    void SetUp() override {
        PresetsTest::SetUp();
        Zol(0x20080101);
        link.store->SetFile(kId, "Latest", latest_);
        link.store->SetFile(kId, "P", stored_);
        // Not on the list below, so the runs in which the PC does the refit are expected to remove
        // it.
        link.store->SetFile(kId, "Stray", {0x01});
        WriteFile(Mirror(0) + "P", stored_);
        List(0, {{"P", 0}});
        // Drops what the setup itself recorded, so that Ops shows only the work of the refit.
        link.emu->ClearRecords();
        // The flag is back at 0 when RetrieveResolution returns, so its value has to be caught at
        // the moment of the load.
        loads_.onLoad = [this] { flagAtLoad_.push_back(Wnd().m_KeepModuleResolution); };
    }
    // The firmware date and the option bits decide who refits: 0x20090428 refits by itself,
    // 0x20100413 with option 0x20 is told to, and the default 0x20080101 leaves it to the PC.
    tmodule& Zol(DWORD date, BYTE options = 0, int subType = 0) {
        tmodule& m = Module(17, date);
        m.B_ImageCount[0] = 2;
        m.B_OutputMode[0] = 0; // code 2, 1024 x 768
        m.B_OutputSize[0] = {1280, 1024};
        m.B_OutputAspect[0] = {5, 4};
        m.B_SubType = static_cast<BYTE>(subType);
        m.BrennicOptions() = options;
        // Emptied so that RelaidOut can tell a new layout from an old one; a test that loops over
        // cases relies on this at each call.
        m.B_CanvasRect[0] = RECT{};
        G_V = {kLink, kId, 0};
        return m;
    }
    // Keeps the operations whose first character is in kinds, in their order: 1 is a read from the
    // module, 0 a write to it, and 2 shows up here only for the unlisted "Stray".
    std::vector<std::string> Ops(const char* kinds) {
        std::vector<std::string> out;
        for (const std::string& op : FileOps(*link.emu))
            if (std::string(kinds).find(op[0]) != std::string::npos) out.push_back(op);
        return out;
    }
    static std::string Geometry(const std::vector<BYTE>& f, int k) {
        const auto read = preset_file_reader::Read(f, "zol8000");
        const std::string rec = read.at("rec" + std::to_string(k));
        const auto at = rec.find("geo ") + 4;
        return rec.substr(at, rec.find(" crop") - at);
    }
    // Also expects a good checksum and a matching size, so every test that asks for the mode
    // checks the file's integrity as well.
    static std::string Mode(const std::vector<BYTE>& f) {
        const auto read = preset_file_reader::Read(f, "zol8000");
        EXPECT_EQ(read.at("crc"), "ok");
        EXPECT_EQ(read.at("size"), read.at("length"));
        const std::string h = read.at("header");
        // Takes the text between "mode " and " fs"; the 5 is the length of "mode ".
        return h.substr(h.find("mode ") + 5, h.find(" fs") - h.find("mode ") - 5);
    }
    // True only if a layout ran since the last call of Zol, which empties the rectangle.
    bool RelaidOut() const { return G_Module[kLink][kId].B_CanvasRect[0].right > 0; }

    // "Latest" of the module says 1280 x 1024 (code 9); the stored preset is for 1024 x 768 (code 2).
    std::vector<BYTE> latest_ = ZolFile(9, {{0, 0, 640, 512}, {640, 512, 640, 512}});
    std::vector<BYTE> stored_ = ZolFile(2, {{0, 0, 512, 384}, {512, 384, 512, 384}});
    std::vector<int> flagAtLoad_;
};

TEST_F(ZolResolution, AModuleThatRefitsItselfHasEveryListedFileAndLatestDownloaded) {
    tmodule& m = Zol(0x20090428);
    EXPECT_TRUE(Wnd().RetrieveResolution(kId, 0, 0, 0, 0));
    // "Latest" is read and written back first; then come the listed file and "Latest" again, now
    // as the module has them. "Stray" is left alone on this path.
    EXPECT_EQ(Ops("012"), (std::vector<std::string>{"1 Latest", "0 Latest", "1 P", "1 Latest"}));
    EXPECT_EQ(m.B_OutputMode[0], 1) << "code 9";
    // Window 1 of "Latest" starts at 640 of 1280, which is 0.5, and ends at 512 + 512 = 1024 of
    // 1024, which is 1.0.
    EXPECT_DOUBLE_EQ(m.B_Image[0][1].I_CropGoalLeftRate, 0.5);
    EXPECT_DOUBLE_EQ(m.B_Image[0][1].I_CropGoalBottomRate, 1.0);
    const std::vector<BYTE> pcLatest = ReadFile(Mirror(0) + "Latest");
    EXPECT_EQ(link.store->File(kId, "Latest"), pcLatest);
    EXPECT_EQ(Mode(pcLatest), "9");
    EXPECT_EQ(Geometry(pcLatest, 1), "640 512 640 512");
    EXPECT_EQ(ReadFile(Mirror(0) + "P"), stored_) << "the module's copy, no PC rescale";
    EXPECT_EQ(loads_.loads, (std::vector<std::string>{Mirror(0) + "Latest 0"}));
    EXPECT_EQ(flagAtLoad_, std::vector<int>{1});
    EXPECT_EQ(Wnd().m_KeepModuleResolution, 0);
    EXPECT_TRUE(RelaidOut());
    EXPECT_EQ(Wnd().m_pProgress, nullptr);
}

TEST_F(ZolResolution, AFixedResolutionModuleIsToldToRefitThenDownloaded) {
    Zol(0x20100413, 0x20);
    // Taken before the call, so the test looks for exactly one more code whatever the store
    // already holds.
    const std::vector<uint8_t> before = link.store->RefitCodes();
    EXPECT_TRUE(Wnd().RetrieveResolution(kId, 0, 3, 9, 0));
    const std::vector<uint8_t> after = link.store->RefitCodes();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), 9) << "the header's V_MODE";
    EXPECT_EQ(Ops("012"), (std::vector<std::string>{"1 Latest", "0 Latest", "1 P", "1 Latest"}));
    const std::vector<BYTE> p = ReadFile(Mirror(0) + "P");
    EXPECT_EQ(Mode(p), "9");
    // This tells the two refits apart: the PC would have scaled the window to 640 512 640 512.
    EXPECT_EQ(Geometry(p, 1), "512 384 512 384") << "the module's refit keeps the windows";
    EXPECT_EQ(flagAtLoad_, std::vector<int>{1});
}

TEST_F(ZolResolution, ARefusedRefitCommandMeansThePCRefitsEachStoredPreset) {
    Zol(0x20100413, 0x20);
    // The emulator turns down one refit command, and a refused one is not added to RefitCodes.
    link.store->RefuseRefit(1);
    const std::size_t before = link.store->RefitCodes().size();
    EXPECT_TRUE(Wnd().RetrieveResolution(kId, 0, 3, 9, 0));
    EXPECT_EQ(link.store->RefitCodes().size(), before);
    EXPECT_EQ(Ops("02"), (std::vector<std::string>{"0 Latest", "2 Stray", "0 P"}));
    const std::vector<BYTE> p = ReadFile(Mirror(0) + "P");
    // The refitted preset has to be the same in the mirror and on the module.
    EXPECT_EQ(link.store->File(kId, "P"), p);
    EXPECT_EQ(Mode(p), "9");
    EXPECT_EQ(Geometry(p, 0), "0 0 640 512");
    // 512 * 1280 / 1024 = 640 and 384 * 1024 / 768 = 512.
    EXPECT_EQ(Geometry(p, 1), "640 512 640 512");
    EXPECT_EQ(flagAtLoad_, std::vector<int>{1});
    EXPECT_TRUE(RelaidOut());
}

TEST_F(ZolResolution, OlderFirmwareAtTheSameModeRewritesOnlyLatest) {
    // Code 2 is the mode the output already has, so "P" needs no rescale and is not written; the
    // unlisted file still goes.
    link.store->SetFile(kId, "Latest", ZolFile(2, {{0, 0, 512, 384}, {512, 384, 512, 384}}));
    link.emu->ClearRecords();
    EXPECT_TRUE(Wnd().RetrieveResolution(kId, 0, 0, 0, 0));
    EXPECT_EQ(Ops("02"), (std::vector<std::string>{"0 Latest", "2 Stray"}));
    EXPECT_EQ(ReadFile(Mirror(0) + "P"), stored_);
    EXPECT_EQ(Mode(ReadFile(Mirror(0) + "Latest")), "2");
    EXPECT_EQ(flagAtLoad_, std::vector<int>{1});
}

TEST_F(ZolResolution, Mode1RefitsOnlyTheStoredPresetsToACustomModeAndDoesNotReload) {
    BYTE* entry = G_ManualVModeImage[kId] + 4; // custom entry 0: code 58, 1600 x 1000
    entry[0] = 0xFF;
    // The entry stores its sizes high byte first: 1600 is 6 and 64, 1000 is 3 and 232.
    entry[5] = 1600 >> 8;
    entry[6] = 1600 & 0xFF;
    entry[7] = 1000 >> 8;
    entry[8] = 1000 & 0xFF;
    EXPECT_TRUE(Wnd().RetrieveResolution(kId, 0, 1, 58, 0));
    // The table is global, so the custom mode is wiped before later tests can see it.
    std::memset(G_ManualVModeImage[kId], 0, kManualVModeSize);
    // The target mode comes from the argument 58, so "Latest" is not read at all.
    EXPECT_TRUE(Ops("1").empty());
    EXPECT_EQ(Ops("0"), (std::vector<std::string>{"0 P"}));
    const std::vector<BYTE> p = ReadFile(Mirror(0) + "P");
    EXPECT_EQ(Mode(p), "58");
    // 512 * 1600 / 1024 = 800 and 384 * 1000 / 768 = 500.
    EXPECT_EQ(Geometry(p, 0), "0 0 800 500");
    EXPECT_EQ(Geometry(p, 1), "800 500 800 500");
    EXPECT_TRUE(loads_.loads.empty());
    EXPECT_FALSE(RelaidOut());
}

TEST_F(ZolResolution, Mode4ReloadsWithoutRelayout) {
    EXPECT_TRUE(Wnd().RetrieveResolution(kId, 0, 4, 0, 0));
    EXPECT_EQ(flagAtLoad_, std::vector<int>{1});
    EXPECT_FALSE(RelaidOut());
}

TEST_F(ZolResolution, LatestUnreadableSixTimesFailsWithNothingWritten) {
    FakeClock clock;
    // Six refused reads use up every try. The fake clock keeps the pauses from taking real time.
    link.store->AnswerReads(kId, "Latest", std::vector<bool>(6, false));
    EXPECT_FALSE(Wnd().RetrieveResolution(kId, 0, 0, 0, 0));
    EXPECT_EQ(Ops("01"), std::vector<std::string>(6, "1 Latest"));
    // Five pauses for six tries: there is none after the last failure.
    EXPECT_EQ(clock.Sleeps(), std::vector<DWORD>(5, 500));
    ASSERT_EQ(answers_.Asked().size(), 1u);
    EXPECT_EQ(answers_.Asked()[0].text, "Retrieve resolution failure!!");
    EXPECT_EQ(answers_.Asked()[0].caption, "Error");
    EXPECT_EQ(answers_.Asked()[0].flags & MB_ICONMASK, MB_ICONHAND);
    EXPECT_FALSE(std::filesystem::exists(Mirror(0) + "Latest"));
    EXPECT_TRUE(loads_.loads.empty());
    EXPECT_EQ(Wnd().m_pProgress, nullptr);
}

TEST_F(ZolResolution, ABrennicBlockGivesItsModeFromByte28) {
    // Sub-type 120 stores "Latest" as a 184-byte block without window records, so the mode can't
    // be taken from header byte 3 as in the other files.
    tmodule& m = Zol(0x20120101, 0, 120);
    std::vector<BYTE> block(184, 0);
    PutPresetWordAt(block, 0, 184, true);
    block[28] = 9;
    link.store->SetFile(kId, "Latest", block);
    link.emu->ClearRecords();
    TraceCapture trace;
    EXPECT_TRUE(Wnd().RetrieveResolution(kId, 0, 0, 0, 0));
    EXPECT_TRUE(trace.Has("SystemSet.VMode :  9"));
    EXPECT_EQ(m.B_OutputMode[0], 1);
    // Only "Latest" is exchanged; the listed "P" is neither read nor written.
    EXPECT_EQ(Ops("012"), (std::vector<std::string>{"1 Latest", "0 Latest"}));
    ASSERT_EQ(loads_.loads.size(), 1u);
    const std::string& loaded = loads_.loads[0];
    // A load is recorded as the path, a space and one digit, so dropping two characters leaves the
    // path.
    EXPECT_EQ(link.store->File(kId, "Latest"), ReadFile(loaded.substr(0, loaded.size() - 2)));
    EXPECT_EQ(flagAtLoad_, std::vector<int>{1});
    EXPECT_TRUE(RelaidOut());
}

// The relayout after the module's own refit (7a, 7b) sends an aspect-fitted image again (forceSend 1);
// the one after the PC's refit (7c) leaves a window within its limits unsent.
TEST_F(ZolResolution, OnlyTheRelayoutAfterTheModulesOwnRefitSendsAspectFittedImagesAgain) {
    const struct {
        const char* what;
        DWORD date;
        BYTE options;
        bool refused;
        bool sent;
    } cases[] = {
        {"7a: the module refits its own", 0x20090428, 0x00, false, true},
        {"7b: told to refit", 0x20100413, 0x20, false, true},
        {"7c: the refit command refused, the PC refits", 0x20100413, 0x20, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tmodule& m = Zol(c.date, c.options);
        m.B_ImageCount[0] = 1;
        // The 640 x 512 window of latest_ lies inside these limits, so the limits give no reason
        // to send it and only a forced relayout does.
        m.CanvasMinWidth = 400;
        m.CanvasMaxWidth = 1000;
        m.CanvasMinHeight = 300;
        m.CanvasMaxHeight = 700;
        timage& im = m.B_Image[0][0];
        im.I_IsOpen = 1;
        im.I_AspectMode = 0x80;
        im.I_AspectX = 4;
        im.I_AspectY = 3;
        im.I_CropGoalLeftRate = 0.25;
        im.I_CropGoalTopRate = 0.25;
        im.I_CropGoalRightRate = 0.5;
        im.I_CropGoalBottomRate = 0.5;
        auto* w = new W_ImageWnd(G_pControlWnd, kLink, kId, 0, 0);
        // Handles the new window's pending events now, so that anything they send is gone with
        // ClearRecords below.
        guikit::ProcessEvents();
        // The case before has rewritten "Latest", so each one starts from the same file.
        link.store->SetFile(kId, "Latest", latest_);
        // 0 cancels any refusal, so a case does not depend on the one before it.
        link.store->RefuseRefit(c.refused ? 1 : 0);
        link.emu->ClearRecords();
        EXPECT_TRUE(Wnd().RetrieveResolution(kId, 0, 3, 9, 0));
        EXPECT_TRUE(RelaidOut());
        EXPECT_EQ(Placements(*link.emu), c.sent ? 1 : 0) << testing::PrintToString(Others(*link.emu));
        delete w;
        // The table must not keep a pointer to the deleted window, as the next case fills the same
        // slot.
        G_pImageWnd[kLink][kId][0][0] = nullptr;
        guikit::ProcessEvents();
    }
}

// The aspect-locked window of the output's full-screen image covers the output when the group shows its
// full-screen image behind the others (header byte 2 = 0x84), the output is in full screen, the firmware
// is older than 0x20111110 and the product mode is 1 or 2; otherwise it is fitted to 4:3.
TEST_F(ZolResolution, TheFullScreenWindowOfAToBackGroupCoversTheOutputOnOlderFirmware) {
    const struct {
        const char* what;
        DWORD date;
        int productMode;
        BYTE toBackGroup, fullScreen;
        const char* byte2;
        const char* window0;
    } cases[] = {
        {"every condition", 0x20111109, 1, 1, 1, "132", "0 0 1280 1024"},
        {"product mode 2", 0x20111109, 2, 1, 1, "132", "0 0 1280 1024"},
        {"firmware 0x20111110", 0x20111110, 1, 1, 1, "132", "0 0 640 480"},
        {"product mode 0", 0x20111109, 0, 1, 1, "132", "0 0 640 480"},
        {"output not in full screen", 0x20111109, 1, 1, 0, "132", "0 0 640 480"},
        {"not a to-back group", 0x20111109, 1, 0, 1, "9", "0 0 640 480"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tmodule& m = Zol(c.date);
        m.B_GroupIndex[0] = 0;
        m.B_FullScreen[0] = c.fullScreen;
        m.B_FullScreenImage[0] = 0;
        m.B_Image[0][0].I_AspectMode = 0x80; // 4:3
        G_GroupLayoutFullScreen[0] = c.toBackGroup;
        G_ProductMode = c.productMode;
        // Window 0 is 640 x 500, neither 4:3 nor full size, so both results differ from the input:
        // 640 * 3 / 4 = 480 when fitted, 1280 x 1024 when covering.
        link.store->SetFile(kId, "Latest", ZolFile(9, {{0, 0, 640, 500}, {640, 512, 640, 512}}));
        EXPECT_TRUE(Wnd().RetrieveResolution(kId, 0, 0, 0, 0));
        // Both globals are reset before the checks, because a failing ASSERT leaves the test at
        // once.
        G_ProductMode = 0;
        G_GroupLayoutFullScreen[0] = 0;
        const std::vector<BYTE> pc = ReadFile(Mirror(0) + "Latest");
        ASSERT_GT(pc.size(), 7u);
        // Header byte 2 lies behind the 4 leading bytes; 132 is 0x84 in decimal.
        EXPECT_EQ(std::to_string(pc[4 + 2]), c.byte2);
        EXPECT_EQ(Geometry(pc, 0), c.window0);
        EXPECT_EQ(link.store->File(kId, "Latest"), pc);
    }
}

} // namespace
} // namespace presets_test::zol8000_resolution_tests
