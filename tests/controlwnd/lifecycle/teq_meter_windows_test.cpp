// TEQ-8000 meter windows made by the control window's construction: from each sub-ID's "Latest"
// through the preset load, the empty preset's window, the default window, the older firmware's
// file naming, and the cut of presets beyond the tables.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "control_wnd_fixture.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/temp_folder.h"
#include "trace_capture.h"

namespace controlwnd_test::teq_meter_windows_tests {
namespace {

namespace fs = std::filesystem;

void PutBE(std::vector<BYTE>& b, size_t at, int v) {
    b[at] = static_cast<BYTE>((v >> 8) & 0xFF);
    b[at + 1] = static_cast<BYTE>(v & 0xFF);
}

// A TEQ preset file: `counts` meters per window; label item w has LabelID w, X 100 w, Y 500 and
// font size 1, meter item j has MeterID j, X 100 w + 16 k, Y 300, W 8, H 150.
std::vector<BYTE> TEQPreset(const std::vector<int>& counts, int windowsField = -1) {
    int total = 0;
    for (int c : counts)
        total += c;
    const int windows = static_cast<int>(counts.size());
    std::vector<BYTE> f(4 + 156 + size_t(windows) * 51 + size_t(total) * 17, 0);
    PutBE(f, 4, 156);
    PutBE(f, 6, 51);
    PutBE(f, 8, 17);
    f[4 + 6] = 2;
    PutBE(f, 4 + 9, windowsField < 0 ? windows : windowsField);
    PutBE(f, 4 + 11, total);
    for (int w = 0; w < windows && 13 + 2 * w < 141; ++w)
        PutBE(f, 4 + 13 + size_t(2 * w), counts[size_t(w)]);
    size_t at = 4 + 156;
    for (int w = 0; w < windows; ++w, at += 51) {
        f[at] = 0x80;
        f[at + 1] = static_cast<BYTE>(w);
        PutBE(f, at + 2, 100 * (w % 16));
        PutBE(f, at + 4, 500);
        PutBE(f, at + 6, 64);
        f[at + 9] = 1;
    }
    int j = 0;
    for (int w = 0; w < windows; ++w)
        for (int k = 0; k < counts[size_t(w)]; ++k, ++j, at += 17) {
            f[at] = 0x80;
            f[at + 1] = static_cast<BYTE>(j);
            PutBE(f, at + 2, 100 * (w % 16) + 16 * k);
            PutBE(f, at + 4, 300);
            PutBE(f, at + 6, 8);
            PutBE(f, at + 8, 150);
        }
    PutBE(f, 0, static_cast<int>(f.size()));
    PutBE(f, 2, CRC16(f.data() + 4, static_cast<int>(f.size()) - 4));
    return f;
}

void Write(const std::string& path, const std::vector<BYTE>& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class TEQWindows : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        G_DataRoot = data.path();
        fs::create_directories(data.path() + G_TempFolder);
    }
    tmodule& TEQ(int id, int outputs, DWORD bios) {
        tmodule& m = Add(id, 19, outputs, 0);
        G_ZOLNet[kLink].m_BIOSver[id] = bios;
        return m;
    }
    static std::string Mirror(int id, int sid) {
        std::string folder;
        GetModuleTempFolder(19, static_cast<BYTE>(id), static_cast<BYTE>(sid), &folder);
        return folder + "/Latest";
    }
    static W_AnalogMeterWnd* W(int id, int sid, int k) {
        return dynamic_cast<W_AnalogMeterWnd*>(G_pTEQMeterWnd[kLink][id][sid][k].get());
    }
    static int Word(const BYTE* p) { return (p[0] << 8) | p[1]; }
    TempDir data;
};

TEST_F(TEQWindows, FromEachSubIDsLatestShownByGroup) {
    tmodule& m = TEQ(4, 2, 0x20120101);
    m.B_GroupIndex[0] = 0;
    m.B_GroupIndex[1] = 1;
    G_V.G_nID = 4;
    Write(Mirror(4, 0), TEQPreset({3, 2}));
    Write(Mirror(4, 1), TEQPreset({1}));
    Make();
    ASSERT_NE(W(4, 0, 0), nullptr);
    ASSERT_NE(W(4, 0, 1), nullptr);
    EXPECT_EQ(W(4, 0, 2), nullptr);
    ASSERT_NE(W(4, 1, 0), nullptr);
    // Window 1 holds meter items 3 and 4 (the counts at header offsets 13 and 15).
    EXPECT_EQ(W(4, 0, 1)->m_MeterInfo[1], 3);
    EXPECT_EQ(W(4, 0, 1)->m_MeterInfo[17 + 1], 4);
    EXPECT_EQ(W(4, 0, 1)->m_MeterInfo[2 * 17], 0);
    // Shown when the sub-ID's group is the current group (0).
    EXPECT_TRUE(W(4, 0, 0)->m_Wnd.IsWindowVisible());
    EXPECT_TRUE(W(4, 0, 1)->m_Wnd.IsWindowVisible());
    EXPECT_FALSE(W(4, 1, 0)->m_Wnd.IsWindowVisible());
    EXPECT_EQ(m.B_TEQInNSid[0], 0);
    EXPECT_EQ(m.B_TEQInNSid[1], 1);
    EXPECT_EQ(m.B_TEQInNSid[2], 0xFF);
    // No image windows for a TEQ module.
    EXPECT_EQ(G_pImageWnd[kLink][4][0][0], nullptr);
}

// The end of the start-up checks raises the meter windows of the current TEQ module's members of
// the current group above the windows made after them.
TEST_F(TEQWindows, StartUpRaisesTheCurrentModulesMemberMeters) {
    tmodule& m = TEQ(4, 2, 0x20120101);
    m.B_GroupIndex[0] = 0;
    m.B_GroupIndex[1] = 1;
    SetGroupMember(0, 4, 0, kLink);
    SetGroupMember(1, 4, 1, kLink);
    G_V.G_nID = 4;
    Write(Mirror(4, 0), TEQPreset({3, 2}));
    Write(Mirror(4, 1), TEQPreset({1}));
    Make();
    const std::vector<CWnd*> order = guikit::ZOrder(G_pControlWnd); // top first
    const auto at = [&](int sid, int k) {
        return std::find(order.begin(), order.end(), &W(4, sid, k)->m_Wnd) - order.begin();
    };
    ASSERT_NE(W(4, 1, 0), nullptr);
    EXPECT_LT(at(0, 0), at(1, 0));
    EXPECT_LT(at(0, 1), at(1, 0));
}

TEST_F(TEQWindows, EmptyPresetGetsAHiddenWindowWithItsHeader) {
    TEQ(0, 1, 0x20120101);
    Write(Mirror(0, 0), TEQPreset({}));
    Make();
    W_AnalogMeterWnd* w = W(0, 0, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->m_Wnd.IsWindowVisible());
    EXPECT_EQ(w->m_PresetHeader[141], 1);
    EXPECT_EQ(Word(&w->m_PresetHeader[2]), 51);
    EXPECT_EQ(Word(&w->m_PresetHeader[4]), 17);
    EXPECT_EQ(w->m_LabelInfo[0], 0);
    EXPECT_EQ(W(0, 0, 1), nullptr);
}

TEST_F(TEQWindows, NoPresetGivesTheShownDefaultWindow) {
    TEQ(0, 2, 0x20120101);
    Make();
    W_AnalogMeterWnd* w = W(0, 0, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->m_Wnd.IsWindowVisible());
    EXPECT_EQ(W(0, 1, 0), nullptr);
    for (int i = 0; i < 64; ++i) {
        const BYTE* item = &w->m_MeterInfo[size_t(i) * 17];
        EXPECT_EQ(item[1], i);
        EXPECT_EQ(Word(item + 6), 4) << i;
        EXPECT_EQ(Word(item + 2), i == 0 ? 0 : 4) << i;
        EXPECT_EQ(item[13], (i / 2) | (i % 2 ? 0x50 : 0)) << i;
    }
    EXPECT_EQ(w->m_MeterInfo[64 * 17 + 1], 0);
}

TEST_F(TEQWindows, FirmwareOf20080101UsesTheGroupFileNaming) {
    tmodule& m = TEQ(2, 2, 0x20080101);
    m.B_GroupIndex[0] = m.B_GroupIndex[1] = 3;
    m.B_OutputMode[0] = 7;
    Write(G_DataRoot + G_TempFolder + "/TEQJ1_3/Latest.GP4", TEQPreset({2}));
    Write(Mirror(2, 0), TEQPreset({1, 1, 1})); // the newer naming is not read
    Make();
    ASSERT_NE(W(2, 0, 0), nullptr);
    EXPECT_EQ(W(2, 0, 1), nullptr);
    // Sub-ID 1 shares sub-ID 0's group: it loads nothing and answers on sub-ID 0.
    EXPECT_EQ(W(2, 1, 0), nullptr);
    EXPECT_EQ(m.B_TEQInNSid[0], 0);
    EXPECT_EQ(m.B_TEQInNSid[1], 0);
    EXPECT_EQ(m.B_OutputMode[1], m.B_OutputMode[0]);
}

// Presets beyond the tables are cut, and the cut is traced: meters beyond the 256 items of the
// buffer, windows beyond 64.
TEST_F(TEQWindows, OversizedPresetsAreCutAndTraced) {
    TraceCapture trace;
    TEQ(0, 1, 0x20120101);
    TEQ(1, 1, 0x20120101);
    Write(Mirror(0, 0), TEQPreset({200, 100}));
    std::vector<int> many(70, 1);
    Write(Mirror(1, 0), TEQPreset(many));
    Make();
    ASSERT_NE(W(0, 0, 1), nullptr);
    EXPECT_EQ(W(0, 0, 1)->m_MeterInfo[1], 200); // window 1 starts after window 0's items
    EXPECT_EQ(W(0, 0, 1)->m_MeterInfo[55 * 17 + 1], 255);
    EXPECT_EQ(W(0, 0, 1)->m_MeterInfo[56 * 17], 0);
    EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has("window 1 meters 100, cut to 56"); }));
    EXPECT_TRUE(trace.Has("70 windows, cut to 64"));
    EXPECT_NE(W(1, 0, 63), nullptr);
}

} // namespace
} // namespace controlwnd_test::teq_meter_windows_tests
