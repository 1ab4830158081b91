// The crop size dialog in safe-area mode and "Set Safe Area" over emulated modules: the percent and
// word scales against Python's single precision, the payload against struct.pack, the frame of each
// module kind, the gaps, "Enable" and the 4:3 box, OK, Cancel and the group OK; the Set Safe Area
// frames, switches and Cancel.
#include <sstream>
#include <string>
#include <vector>

#include "crop_dialog_fixture.h"
#include "moduledb/tables/safe_area_payload.h"
#include "output/crop_size_rules.h"
#include "output/set_safe_area.h"
#include "output/setting_crop_size.h"
#include "startup/detection_state.h"

namespace output_dialogs::safe_area_tests {
namespace {

using D = D_SettingCropSize;
using Bytes = std::vector<uint8_t>;

// The numbers Python prints for a program.
std::vector<long> PythonNumbers(const std::string& program) {
    // The program's output is read as whitespace-separated integers and reading stops at the first
    // token that isn't one. A failed or cut-off run therefore gives a short or empty vector, so
    // callers assert the size before they index it.
    std::istringstream in(PythonOutput(program));
    std::vector<long> out;
    for (long v = 0; in >> v;)
        out.push_back(v);
    return out;
}

// Fixture of the crop size dialog in safe-area mode. A test fills a module with WithSafeArea,
// drives the dialog inside Open's script, then reads the result from two sides: the frames sent
// (SafeFrames) and the words stored in the module (Words).
class SafeArea : public OutputDialogs {
  protected:
    // These globals outlive a test. The in-use switches and the upper board versions are set back
    // to 0 here, or a gate opened by one test would stay open for the next.
    void TearDown() override {
        G_IsSystem_agi = 0;
        G_LinkInUse[kLink] = 0;
        for (auto& d : G_ZOLNet[kLink].m_UBBIOSver)
            d = 0;
        OutputDialogs::TearDown();
    }
    // Module id of that kind with image 0's safe area: flags, parameter 0x11 0x22 0x33, L, R, T, B.
    tmodule& WithSafeArea(Kind kind, BYTE flags, std::vector<short> words, int id = 1,
                          DWORD ub = 0x20080101) {
        // Images 0 to 3 of output 0 get the same key, so a test may open another image or walk the
        // group without filling more. The words are given in the key's own order: L, R, T, B.
        tmodule& m = Module(kind, id);
        G_ZOLNet[kLink].m_UBBIOSver[id] = ub;
        for (int i = 0; i < 4; ++i) {
            tcropkey& k = m.B_Image[0][i].I_CropKey;
            k.Bytes[0] = flags;
            k.Bytes[1] = 0x11, k.Bytes[2] = 0x22, k.Bytes[3] = 0x33;
            for (int e = 0; e < 4; ++e)
                k.Values[e] = words[size_t(e)];
        }
        return m;
    }
    INT_PTR Open(const std::function<void(D&)>& script, int group = 0, int image = 0) {
        D dialog(nullptr, image, 1, static_cast<BYTE>(group));
        return Run<D>(dialog, script);
    }
    // The data of the safe-area frames the modules received, with the module ID in front.
    static std::vector<Bytes> SafeFrames() {
        // The ID in front shifts the data by one: [0] is the module, [1] the 0x6A, [2] the image,
        // [5] the marker, [6] the flags, [7] to [9] the parameter, and the high byte of L is at
        // [10]. The indices in the tests below count this way.
        std::vector<Bytes> out;
        for (const auto& f : Frames())
            if (!f.data.empty() && f.data[0] == 0x6A) {
                Bytes b{static_cast<uint8_t>(f.id)};
                b.insert(b.end(), f.data.begin(), f.data.end());
                out.push_back(b);
            }
        return out;
    }
    static std::vector<std::string> EditTexts(D& d) {
        // The order here is L, T, R, B, while Words gives L, R, T, B. Expected lists for the two
        // can't be copied from one to the other.
        return {d.GetDlgItemText(D::IDC_EDIT_L), d.GetDlgItemText(D::IDC_EDIT_T),
                d.GetDlgItemText(D::IDC_EDIT_R), d.GetDlgItemText(D::IDC_EDIT_B)};
    }
    static std::vector<short> Words(const tmodule& m, int image = 0) {
        const short* v = m.B_Image[0][image].I_CropKey.Values;
        return {v[0], v[1], v[2], v[3]};
    }
};

// ---- the scales and the payload against outside references

TEST(SafeAreaScales, AgreeWithPythonSinglePrecision) {
    // Packing to four bytes and back rounds a Python double to single precision. The factor is
    // rounded first, then the product, and int() cuts after 0.5 is added: 2048 * 0.02442 is about
    // 50.01, so 50.
    const auto percents = PythonNumbers(
        "import struct\nf = lambda x: struct.unpack('f', struct.pack('f', x))[0]\nk = f(0.024420025)\n"
        "print(' '.join(str(int(f(w * k) + 0.5)) for w in range(4096)))");
    // Must be an ASSERT: the loop below indexes percents up to 4095 and would run past the end of
    // a short answer.
    ASSERT_EQ(percents.size(), 4096u) << "no answer from " << DEBIAN_PYTHON;
    for (int w = 0; w < 4096; ++w)
        ASSERT_EQ(SafeAreaPercent(w), percents[size_t(w)]) << w;
    // Only the factor is rounded to single precision here; the product stays a double. It matters
    // near a half: 50 * 40.95 is 2047.5, and with 0.5 added the cut lands on 2048, just at the
    // step from 2047.
    const auto words = PythonNumbers("import struct\nk = struct.unpack('f', struct.pack('f', 40.95))[0]\n"
                                     "print(' '.join(str(int(v * k + 0.5)) for v in range(101)))");
    ASSERT_EQ(words.size(), 101u);
    for (int v = 0; v <= 100; ++v)
        ASSERT_EQ(SafeAreaWord(v), words[size_t(v)]) << v;
    // Fixed points that hold without Python: full scale is 100 percent, and 2048 and 50 percent
    // map onto one another.
    EXPECT_EQ(SafeAreaPercent(4095), 100);
    EXPECT_EQ(SafeAreaPercent(2048), 50);
    EXPECT_EQ(SafeAreaWord(50), 2048);
}

TEST(SafeAreaScales, PayloadIsStructPackOfB3sHHHH) {
    // Three different parameter bytes, so that a swapped or dropped one shows.
    const BYTE param[3] = {0x11, 0x22, 0x33};
    const short values[4] = {205, 3890, 410, 4095};
    BYTE out[12];
    SafeAreaPayload(0x81, param, values, out);
    // The ">" makes the words big-endian and leaves out padding, so the size is 1 + 3 + 4 * 2 = 12
    // bytes, the size of out.
    const auto expected =
        PythonNumbers("import struct\nprint(' '.join(str(b) for b in struct.pack('>B3sHHHH', 0x81, "
                      "bytes([0x11, 0x22, 0x33]), 205, 3890, 410, 4095)))");
    ASSERT_EQ(expected.size(), 12u);
    for (size_t k = 0; k < 12; ++k)
        EXPECT_EQ(out[k], expected[k]) << k;
}

// ---- opening values, by product mode

TEST_F(SafeArea, StoredWordsOpenAsPercentages) {
    // In L, R, T, B order the words are 50, 100, 0 and 50 percent. The edits are read as L, T, R,
    // B, hence "50", "0", "100", "50" below.
    WithSafeArea({15, 0, 0x20080101}, 0x81, {2048, 4095, 0, 2048});
    Open([&](D& d) {
        EXPECT_EQ(d.GetWindowText(), "Safe Area");
        EXPECT_EQ(EditTexts(d), (std::vector<std::string>{"50", "0", "100", "50"}));
        EXPECT_EQ(d.m_Slider[D::kRight].GetRangeMax(), 100);
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_ENABLE), UINT(BST_CHECKED));
        guikit::SaveScreenshot(&d, "setting_crop_size_safe_area");
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_TRUE(SafeFrames().empty()) << "Cancel without a change sends nothing";
}

TEST_F(SafeArea, ProductMode3OpensInTenths) {
    G_ProductMode = 3;
    // In this mode the stored words are tenths of a percent, not parts of 4095: R 900 opens as
    // 90.00. L is 255, and the expected opening is 25.00 with the slider at 250 of 1000, in whole
    // percents.
    WithSafeArea({17, 0x79, 0x20100101}, 1, {255, 900, 100, 800});
    Open([&](D& d) {
        EXPECT_EQ(EditTexts(d), (std::vector<std::string>{"25.00", "10.00", "90.00", "80.00"}));
        EXPECT_EQ(d.m_Slider[D::kLeft].GetRangeMax(), 1000);
        EXPECT_EQ(d.m_Slider[D::kLeft].GetPos(), 250);
        guikit::SaveScreenshot(&d, "setting_crop_size_safe_area_mode3");
        guikit::Click(&d, IDCANCEL);
    });
}

// The gate of the dialog, with dates on both sides; the frame each module kind gets for one Update.
struct KindCase {
    const char* name;
    int type, subType;
    // Versions are dates written as hex digits and compared as plain numbers. The value just below
    // 0x20071030 is 0x2007102F, which is no calendar date but the tightest "before".
    DWORD bios, ub;
    int productMode;
    bool enabled;  // "Enable" checked, the edges editable
    size_t length; // of the frame's data; 0: none sent
};

// One test per KindCase, on top of the SafeArea fixture, so the cases share its setup and
// TearDown.
class SafeAreaKinds : public SafeArea, public ::testing::WithParamInterface<KindCase> {};

TEST_P(SafeAreaKinds, GateAndFrame) {
    const KindCase c = GetParam();
    G_ProductMode = c.productMode;
    // The flags 0x81 have the enable bit set for all kinds. If "Enable" then opens unchecked, it
    // is the gate that closed it and not the stored flags.
    WithSafeArea({c.type, c.subType, c.bios}, 0x81, {205, 3890, 410, 3686}, 1, c.ub);
    Open([&](D& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_ENABLE) == BST_CHECKED, c.enabled);
        EXPECT_EQ(d.GetDlgItem(D::IDC_SLIDER_L)->IsWindowEnabled(), c.enabled);
        // Drops whatever was sent before this point, so the count below is that of the one Update
        // click.
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_UPDATE);
        const auto frames = SafeFrames();
        ASSERT_EQ(frames.size(), c.length ? 1u : 0u);
        if (c.length) {
            // Less one for the module ID that SafeFrames puts in front.
            EXPECT_EQ(frames[0].size() - 1, c.length);
        }
        guikit::Click(&d, IDCANCEL);
    });
}

// A family 15 frame is 5 bytes of head, with the 12-byte payload added when both versions are late
// enough: 17. A closed gate still sends the 5. Type 20 sends 18 on both sides of its date, so
// there the gate shows only in the controls. "OtherType17" has its controls enabled and yet sends
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Gate, SafeAreaKinds,
    ::testing::Values(KindCase{"Family15After", 15, 0, 0x20071031, 0x20071029, 0, true, 17},
                      // The dialog opens at 0x20071030, the library adds the area only after it.
                      KindCase{"Family15At20071030", 15, 0, 0x20071030, 0x20071029, 0, true, 5},
                      KindCase{"Family15Before", 15, 0, 0x2007102F, 0x20071029, 0, false, 5},
                      KindCase{"Family15UpperBoardBefore", 15, 0, 0x20071031, 0x20071028, 0, false, 5},
                      KindCase{"Type20After", 20, 0, 0x20080220, 0, 0, true, 18},
                      KindCase{"Type20Before", 20, 0, 0x2008021F, 0, 0, false, 18},
                      KindCase{"BrennicX", 17, 0x78, 0x20100101, 0, 3, true, 12},
                      KindCase{"BrennicY", 17, 0x79, 0x20100101, 0, 3, true, 12},
                      KindCase{"OtherType17", 17, 0, 0x20120101, 0, 3, true, 0},
                      KindCase{"Family13", 13, 0, 0x20120101, 0, 0, false, 5}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SafeArea, ThePayloadOfAFamily15Frame) {
    // The stored flags are 0x01 and the frame carries 0x81, which shows that the 0x80 is added on
    // sending. The words split as 3890 = 0x0F32, 410 = 0x019A and 3686 = 0x0E66.
    WithSafeArea({15, 0, 0x20080101}, 0x01, {205, 3890, 410, 3686});
    Open([&](D& d) {
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_UPDATE);
        // 6A, image, 0, 0, marker, then flags OR 0x80, the parameter, L, R, T, B big-endian.
        EXPECT_EQ(SafeFrames(), (std::vector<Bytes>{{1, 0x6A, 0, 0, 0, 0, 0x81, 0x11, 0x22, 0x33, 0x00, 205,
                                                     0x0F, 0x32, 0x01, 0x9A, 0x0E, 0x66}}));
        guikit::Click(&d, IDCANCEL);
    });
}

// ---- typed values, the gaps, Update and OK

TEST_F(SafeArea, TypedEdgesKeepTheirGapOnUpdateAndOK) {
    // The words stand for 5, 95, 10 and 90 percent. SafeAreaWord gives the same words back for
    // those percents, so T and B can be expected unchanged after OK.
    tmodule& m = WithSafeArea({15, 0, 0x20080101}, 0x81, {205, 3890, 410, 3686});
    Open([&](D& d) {
        // Left 97 and right 96 cross. The expected answer moves both: right goes to its end at 100
        // and left to 95, which leaves the gap of 5.
        Type(d, D::IDC_EDIT_L, "97");
        Type(d, D::IDC_EDIT_R, "96");
        guikit::Click(&d, D::IDC_UPDATE);
        EXPECT_EQ(EditTexts(d)[0], "95");
        EXPECT_EQ(EditTexts(d)[2], "100");
        EXPECT_EQ(Words(m)[0], 205) << "Update stores no words";
        // Update has replaced the typed texts with 95 and 100. They are typed again so that OK has
        // to settle the crossed pair by itself.
        Type(d, D::IDC_EDIT_L, "97");
        Type(d, D::IDC_EDIT_R, "96");
        guikit::Click(&d, IDOK);
    });
    // L is 95 percent: 95 * 40.95 = 3890.25, stored as 3890. R is 100 percent, stored as 4095.
    EXPECT_EQ(Words(m), (std::vector<short>{3890, 4095, 410, 3686}));
    EXPECT_EQ(m.B_Image[0][0].I_CropKey.Bytes[0], 0x81);
    const auto frames = SafeFrames();
    ASSERT_FALSE(frames.empty());
    // The last frame must carry the settled left edge and not the typed 97; [10] is the high byte
    // of L, here 15.
    EXPECT_EQ(frames.back()[10], 3890 >> 8);
}

TEST_F(SafeArea, SlidersKeepAGapOf5Or1) {
    for (const int mode : {0, 3}) {
        SCOPED_TRACE(mode);
        G_ProductMode = mode;
        // Right is 2048, so 50 percent in mode 0. In mode 3 the same field counts tenths and is
        // overwritten below with 500, again 50 percent, so both rounds start from one picture.
        WithSafeArea({mode == 3 ? 17 : 15, mode == 3 ? 0x79 : 0, 0x20100101}, 0x81, {0, 2048, 0, 4095});
        if (mode == 3) {
            tcropkey& k = G_Module[kLink][1].B_Image[0][0].I_CropKey;
            k.Values[0] = 0, k.Values[1] = 500;
        }
        Open([&](D& d) {
            // The drag aims at 70 percent, past the right edge at 50, on a slider of 100 or of
            // 1000 steps. Left stops at 50 - 5 = 45, or at 50 - 1 = 49 in mode 3.
            DragSlider(d, D::IDC_SLIDER_L, {mode == 3 ? 700 : 70});
            EXPECT_DOUBLE_EQ(d.m_dLeft, mode == 3 ? 49 : 45);
            guikit::Click(&d, IDCANCEL);
        });
    }
}

// Mend: in product mode 3 OK keeps the tenths typed.
TEST_F(SafeArea, ProductMode3OKStoresTenths) {
    G_ProductMode = 3;
    tmodule& m = WithSafeArea({17, 0x79, 0x20100101}, 1, {255, 900, 100, 800});
    Open([&](D& d) {
        // A value with a tenth, which the opening text of 25.00 doesn't show. 25.5 must be stored
        // as 255, so the typed text has to reach the word without being cut to a whole percent.
        Type(d, D::IDC_EDIT_L, "25.5");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Words(m)[0], 255);
    // The stored flags stay at 1: OK puts no 0x80 into them in this mode.
    EXPECT_EQ(m.B_Image[0][0].I_CropKey.Bytes[0], 1);
}

// ---- "Enable", the 4:3 box and Cancel

TEST_F(SafeArea, EnableAndMarkersSendAtOnceAndCancelSendsTheOpening) {
    tmodule& m = WithSafeArea({15, 0, 0x20080101}, 0x81, {205, 3890, 410, 3686});
    // The marker must start from a known 0, since the test expects one click to turn it on and
    // Cancel to bring the 0 back.
    m.B_Image[0][0].I_SafeArea.I_Show43 = 0;
    Open([&](D& d) {
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_ENABLE);
        auto frames = SafeFrames();
        ASSERT_EQ(frames.size(), 1u);
        // Only the enable bit goes, 0x81 to 0x80. The edges stay in the frame, but their controls
        // are greyed below.
        EXPECT_EQ(frames[0][6], 0x80) << "bit 0 clear";
        for (UINT id : {D::IDC_SLIDER_L, D::IDC_EDIT_B, D::IDC_L_MINUS, D::IDC_B_PLUS})
            EXPECT_FALSE(d.GetDlgItem(int(id))->IsWindowEnabled()) << id;
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_MARKERS);
        frames = SafeFrames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0][5], 1) << "the marker byte";
        // The marker is written into the module by the click itself, before any OK, so Cancel has
        // to put it back there as well as on the wire.
        EXPECT_EQ(m.B_Image[0][0].I_SafeArea.I_Show43, 1);
        Type(d, D::IDC_EDIT_L, "30");
        // Cleared after the clicks and the typing, so the frame compared below is the one Cancel
        // sends.
        link.emu->ClearRecords();
        guikit::Click(&d, IDCANCEL);
    });
    // Everything is as it was at opening: marker 0, flags 0x81 and L 205 instead of the typed 30.
    EXPECT_EQ(SafeFrames(), (std::vector<Bytes>{{1, 0x6A, 0, 0, 0, 0, 0x81, 0x11, 0x22, 0x33, 0x00, 205, 0x0F,
                                                 0x32, 0x01, 0x9A, 0x0E, 0x66}}));
    EXPECT_EQ(Words(m), (std::vector<short>{205, 3890, 410, 3686}));
    EXPECT_EQ(m.B_Image[0][0].I_SafeArea.I_Show43, 0);
}

// ---- the group OK

TEST_F(SafeArea, GroupOKWritesEveryImageOfTheFamily15And20Members) {
    // Four members, one per rule: the dialog's own with two images, a type 20 with one image, a
    // type 17 that must be passed over, and a family 15 without images, which gives no frame.
    tmodule& self = WithSafeArea({15, 0, 0x20080101}, 0x81, {205, 3890, 410, 3686});
    self.B_ImageCount[0] = 2;
    tmodule& t20 = WithSafeArea({20, 0, 0x20090101}, 0, {0, 0, 0, 0}, 2);
    t20.B_ImageCount[0] = 1;
    tmodule& t17 = WithSafeArea({17, 0x78, 0x20100101}, 0, {0, 0, 0, 0}, 3);
    tmodule& none = WithSafeArea({15, 0, 0x20080101}, 0, {0, 0, 0, 0}, 4);
    none.B_ImageCount[0] = 0;
    G_GroupHeader.memberCount[0] = 4;
    for (int k = 0; k < 4; ++k) {
        G_GroupMember[0][k].linkKind = 1;
        // Links count from 1 in the module tables but from 0 in the group's member entries.
        G_GroupMember[0][k].linkIndex = kLink - 1;
        G_GroupMember[0][k].id = static_cast<BYTE>(k + 1);
        G_GroupMember[0][k].sid = 0;
        G_Module[kLink][k + 1].B_GroupIndex[0] = 0;
    }
    // The round with the switch off has to come first. It expects the type 20 member's words still
    // at 0, and the second round fills them.
    for (const bool inUse : {false, true}) {
        SCOPED_TRACE(inUse);
        G_IsSystem_agi = inUse ? 1 : 0;
        G_LinkInUse[kLink] = 1;
        Open(
            [&](D& d) {
                Type(d, D::IDC_EDIT_T, "20");
                guikit::Click(&d, IDOK);
            },
            1);
        std::vector<std::pair<int, int>> sent; // (module, image)
        // f[0] is the module ID and f[2] the image; f[1] is the 0x6A that SafeFrames selected by.
        for (const Bytes& f : SafeFrames())
            sent.emplace_back(f[0], f[2]);
        if (!inUse) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(Words(t20)[2], 0);
            continue;
        }
        EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {2, 0}}));
        // The type 20 member takes all four edges of the dialog, not just the changed one: its
        // words were 0 before. The typed 20 percent is 20 * 40.95 = 819.
        EXPECT_EQ(Words(t20), (std::vector<short>{205, 3890, 819, 3686}));
        EXPECT_EQ(t20.B_Image[0][0].I_CropKey.Bytes[0], 0x81);
        EXPECT_EQ(Words(self, 1)[2], 819);
        // The type 17 member is in the group and keeps its 0.
        EXPECT_EQ(Words(t17)[2], 0);
    }
}

// ---- Set Safe Area

class SetSafeArea : public SafeArea {
  protected:
    INT_PTR OpenSimple(const std::function<void(D_SetSafeArea&)>& script) {
        D_SetSafeArea dialog(nullptr, kLink, 1, 0);
        return Run<D_SetSafeArea>(dialog, script);
    }
    // (L1, L2, marker) of each Set Safe Area frame.
    static std::vector<std::vector<int>> Sent() {
        std::vector<std::vector<int>> out;
        // Six entries are the ID and the five bytes of the short frame. The longer frames that
        // carry edges are left out, since their L1 and L2 bytes don't belong to this dialog.
        for (const Bytes& f : SafeFrames())
            if (f.size() == 6) out.push_back({f[3], f[4], f[5]});
        return out;
    }
};

TEST_F(SetSafeArea, FramesFollowTheSwitchesAndCancelSendsTheOpening) {
    tmodule& m = Module({13, 0, 0x20120101});
    tsafearea& s = m.B_Image[0][0].I_SafeArea;
    // L1 starts off with a ratio of 40 and L2 on with 60. That way an "off" ratio sent as 0 can be
    // told from one that was lost: 40 returns when L1 is switched on.
    s.I_SafeL1Ratio = 40, s.I_SafeL2Ratio = 60, s.I_SafeL1On = 0, s.I_SafeL2On = 1, s.I_Show43 = 0;
    OpenSimple([&](D_SetSafeArea& d) {
        guikit::SaveScreenshot(&d, "set_safe_area");
        EXPECT_EQ(d.GetDlgItemText(D_SetSafeArea::IDC_L1_LABEL), "L1 Ratio");
        for (UINT id : {D_SetSafeArea::IDC_LIST1, D_SetSafeArea::IDC_LIST2, D_SetSafeArea::IDC_UPDATE,
                        D_SetSafeArea::IDC_SIZE_RATIO, D_SetSafeArea::IDC_L1_BAR})
            EXPECT_FALSE(d.GetDlgItem(int(id))->IsWindowEnabled()) << id;
        // A page step moves the ratio by 2, from 60 to 62, and sends at once.
        ClickScrollBar(d, D_SetSafeArea::IDC_L2_BAR, QStyle::SC_ScrollBarAddPage);
        EXPECT_EQ(Sent(), (std::vector<std::vector<int>>{{0, 62, 0}})) << "L1 off goes out as 0";
        link.emu->ClearRecords();
        // The thumb's release at the position its track already took.
        d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 62),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(D_SetSafeArea::IDC_L2_BAR)->GetSafeHwnd()));
        EXPECT_TRUE(Sent().empty()) << "an equal position sends nothing";
        guikit::Click(&d, D_SetSafeArea::IDC_L1_ENABLE);
        guikit::Click(&d, D_SetSafeArea::IDC_SHOW);
        // One frame per click, with the switches added up: first L1's stored 40 appears, then the
        // marker.
        EXPECT_EQ(Sent(), (std::vector<std::vector<int>>{{40, 62, 0}, {40, 62, 1}}));
        link.emu->ClearRecords();
        guikit::Click(&d, IDCANCEL);
    });
    // The opening state as a frame: L1 off and so 0, L2 back at 60, marker 0. The fields in the
    // module are checked too, because the clicks had changed them.
    EXPECT_EQ(Sent(), (std::vector<std::vector<int>>{{0, 60, 0}}));
    EXPECT_EQ(s.I_SafeL2Ratio, 60);
    EXPECT_EQ(s.I_SafeL1On, 0);
    EXPECT_EQ(s.I_Show43, 0);
    // Nothing is touched in this run, yet one frame is expected. The crop size dialog differs: its
    // Cancel is silent when nothing changed.
    OpenSimple([&](D_SetSafeArea& d) { guikit::Click(&d, IDCANCEL); });
    EXPECT_EQ(Sent().size(), 1u) << "Cancel always sends";
}

} // namespace
} // namespace output_dialogs::safe_area_tests
