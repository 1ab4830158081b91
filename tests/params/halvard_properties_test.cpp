// Halvard Properties against emulated type-17 modules: the opening gates by product mode and main date,
// the colour schemes and lines, the border box, OK's block to the HYD members of every group (compared
// with the library calls on a twin link) with the audio status colours of the Halvard modes, and
// pictures of the dialog in product modes 0 and 2.
#include <gtest/gtest.h>

#include "../audio/dialog_points.h"
#include "../controlwnd/module_params_fixture.h"
#include "params/halvard_properties.h"

namespace halvard_properties_tests {
namespace {

using audio_dialog_points::ClickAt;
using audio_dialog_points::Near;
using controlwnd_test::kLink;

constexpr int kMouse = 2137, kBorder = 2138, kTransfer = 2157, kRemain = 2158, kReturn = 2159, kSwap = 2160,
              kIndicators = 2208, kDisableLabel = 2210, kActiveAudio = 2209, kHideEnter = 2211,
              kPriority = 2212, kWithAudio = 2255, kOn = 2201, kOff = 2202, kAllLines = 1579,
              kSelectColour = 1400, kLine1 = 1374, kScheme1 = 1539, kScheme5 = 1543, kStrip = 1498;

class HalvardProperties : public controlwnd_test::ModuleParams {
  protected:
    void TearDown() override {
        CDialog::SetModalObserver(nullptr);
        ModuleParams::TearDown();
    }
    // The current module: an HYD type-17 module with a known block (pop-up colour 1, 2, 3; byte 3 0xF5:
    // transfer, swap off, HDCP Detection and fade-in 0xF; byte 4 0xE5; byte 5 0xB8: buttons switched,
    // border on, bits 3-5; lines 10 + i).
    tmodule& Current(DWORD bios, int productMode = 0) {
        G_ProductMode = productMode;
        tmodule& m = Module(17, bios);
        Hyd(m);
        Window();
        return m;
    }
    static void Hyd(tmodule& m) {
        m.AudioStateBit7 = 1;
        const BYTE head[6] = {1, 2, 3, 0xF5, 0xE5, 0xB8};
        std::copy_n(head, 6, m.B_ExtOutput);
        for (int i = 6; i < 24; ++i)
            m.B_ExtOutput[i] = static_cast<BYTE>(10 + i);
    }
    // Module `id` of type `type` on link 1 (HYD or not) in group g, dated `bios`, on both links.
    tmodule& Join(int g, int id, int type, DWORD bios, bool hyd = true) {
        tmodule& m = G_Module[kLink][id];
        if (id != 0) {
            m.I_Style = type;
            G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
            G_ZOLNet[kLink].m_BIOSver[id] = twin.m_BIOSver[id] = bios;
            Hyd(m);
            m.B_ExtOutput[3] = 0x08; // its own HDCP Detection, fade-in 0
            m.B_ExtOutput[4] = 0x12; // its own background picture and bit 4
            m.B_ExtOutput[5] = 0x07; // bits 0-2, cleared by OK
            m.AudioStateBit7 = hyd ? 1 : 0;
        }
        const int k = G_GroupHeader.memberCount[g]++;
        G_GroupMember[g][k].linkIndex = kLink - 1;
        G_GroupMember[g][k].id = static_cast<BYTE>(id);
        G_GroupMember[g][k].sid = 0;
        G_GroupHeader.groupCount = std::max<int>(G_GroupHeader.groupCount, g + 1);
        return m;
    }
    template <class F> void Run(D_HalvardProperties& d, F script) {
        guikit::RunModal(d, [&](CDialog&) { script(d); });
    }
    static std::string States(CDialog& d, std::initializer_list<int> ids, bool checked) {
        std::string out;
        for (int id : ids)
            out += (checked ? d.IsDlgButtonChecked(id) != 0 : d.GetDlgItem(id)->IsWindowEnabled() != FALSE)
                       ? "1"
                       : "0";
        return out;
    }
};

struct GateCase {
    const char* name;
    int productMode;
    DWORD bios;
    const char* enabled; // 2137, 2138, 2157, 2208, 2210, 2209, 2211, 2212, 2255, "On"
};

class HalvardGates : public HalvardProperties, public ::testing::WithParamInterface<GateCase> {};

TEST_P(HalvardGates, EnabledByProductModeAndDate) {
    const GateCase& c = GetParam();
    Current(c.bios, c.productMode);
    D_HalvardProperties d(G_pControlWnd);
    Run(d, [&](D_HalvardProperties& s) {
        EXPECT_EQ(s.GetWindowText(),
                  c.productMode == 1 || c.productMode == 2 ? "Halvard Properties" : "HYD Properties");
        EXPECT_EQ(States(s,
                         {kMouse, kBorder, kTransfer, kIndicators, kDisableLabel, kActiveAudio, kHideEnter,
                          kPriority, kWithAudio, kOn},
                         false),
                  c.enabled);
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_TRUE(emu.Frames().empty()) << "Cancel sends nothing";
}

INSTANTIATE_TEST_SUITE_P(Table, HalvardGates,
                         ::testing::Values(GateCase{"Mode0Before20090316", 0, 0x20090315, "0000000000"},
                                           GateCase{"Mode0Border", 0, 0x20090316, "1100000000"},
                                           GateCase{"Mode0Before20090901", 0, 0x20090831, "1100000000"},
                                           GateCase{"Mode0HostMode", 0, 0x20090901, "1110000000"},
                                           GateCase{"Mode0NoAudioOptions", 0, 0x20110908, "1110000000"},
                                           GateCase{"Mode1Before20110425", 1, 0x20110424, "1110000001"},
                                           GateCase{"Mode1Indicators", 1, 0x20110425, "1111000001"},
                                           GateCase{"Mode2IndicatorsAlways", 2, 0x20090901, "1111000001"},
                                           GateCase{"Mode2Before20110620", 2, 0x20110619, "1111000001"},
                                           GateCase{"Mode2DisableLabel", 2, 0x20110620, "1111100001"},
                                           GateCase{"Mode2Before20110908", 2, 0x20110907, "1111100001"},
                                           GateCase{"Mode2ActiveAudio", 2, 0x20110908, "1111110001"},
                                           GateCase{"Mode0Before20121114", 0, 0x20121113, "1110000000"},
                                           GateCase{"Mode0HideEnter", 0, 0x20121114, "1110001000"},
                                           GateCase{"Mode0Before20130610", 0, 0x20130609, "1110001000"},
                                           GateCase{"Mode0Priority", 0, 0x20130610, "1110001100"},
                                           GateCase{"Mode0Before20130917", 0, 0x20130916, "1110001100"},
                                           GateCase{"Mode3WithAudio", 3, 0x20130917, "1110001110"}),
                         [](const ::testing::TestParamInfo<GateCase>& c) {
                             return std::string(c.param.name);
                         });

// The boxes follow the block where their gates open: byte 3 0xF5, byte 4 0xE5, byte 5 0xB8.
TEST_F(HalvardProperties, BoxesFollowTheBlock) {
    Current(0x20130917, 2);
    D_HalvardProperties d(G_pControlWnd);
    Run(d, [&](D_HalvardProperties& s) {
        EXPECT_EQ(States(s,
                         {kMouse, kBorder, kTransfer, kRemain, kReturn, kSwap, kIndicators, kDisableLabel,
                          kActiveAudio, kHideEnter, kPriority, kWithAudio},
                         true),
                  "111100111111");
        guikit::Click(&s, IDCANCEL);
    });
}

// Scheme 5 sets line 1 to 64,240,255 and line 6 to 64,48,51; "All lines" then "Select color" gives all
// six lines the colour; the border box disables and enables the line controls. The preview shows the
// lines as frames.
TEST_F(HalvardProperties, SchemesLinesAndTheBorderBox) {
    Current(0x20130917);
    SetUserDialogAnswerer([this](const UserDialogRequest& r) {
        boxes.push_back(r);
        UserDialogAnswer a;
        a.colour = RGB(10, 20, 30);
        return a;
    });
    D_HalvardProperties d(G_pControlWnd);
    Run(d, [&](D_HalvardProperties& s) {
        guikit::Click(&s, kScheme5);
        EXPECT_EQ(s.LineColour(0), RGB(64, 240, 255));
        EXPECT_EQ(s.LineColour(5), RGB(64, 48, 51));
        guikit::ProcessEvents(30);
        const QImage shot = guikit::Grab(&s);
        const RECT p = s.ItemRect(1164);
        const int y = (p.top + p.bottom) / 2;
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(Near(guikit::PixelAt(shot, p.left + 2 + i, y), s.LineColour(i))) << "frame " << i;
        guikit::Click(&s, kLine1 + 2);
        guikit::Click(&s, kSelectColour);
        EXPECT_EQ(s.LineColour(2), RGB(10, 20, 30));
        EXPECT_EQ(s.LineColour(1), RGB(64, 192, 204)) << "one line only";
        guikit::Click(&s, kAllLines);
        EXPECT_EQ(States(s, {kLine1, kLine1 + 5}, false), "00");
        guikit::Click(&s, kSelectColour);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(s.LineColour(i), RGB(10, 20, 30)) << i;
        guikit::Click(&s, kBorder);
        EXPECT_EQ(States(s, {kSelectColour, kAllLines, kLine1, kScheme1}, false), "0000");
        guikit::Click(&s, kBorder);
        EXPECT_EQ(States(s, {kSelectColour, kAllLines, kScheme1}, false), "111");
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].kind, UserDialogRequest::Colour);
    EXPECT_EQ(G_Module[kLink][0].B_ExtOutput[6], 16) << "Cancel writes nothing";
}

// OK in product mode 0: bytes 3 and 4 written from the boxes, the block to each HYD member entry of
// every group in table order, each keeping its own HDCP Detection, fade-in, background picture and bit
// 4 and its byte-5 bits 3-5; byte 5 bits 6 and 7 by the receiver's own date.
TEST_F(HalvardProperties, OKSendsTheBlockToTheHYDMembers) {
    tmodule& cur = Current(0x20130917);
    Join(0, 0, 17, 0x20130917);
    tmodule& old = Join(0, 1, 17, 0x20090315);
    tmodule& plain = Join(0, 2, 17, 0x20130917, false);
    Join(1, 3, 15, 0x20130917);
    Join(1, 1, 17, 0x20090315); // listed twice: sent twice
    D_HalvardProperties d(G_pControlWnd);
    Run(d, [&](D_HalvardProperties& s) {
        guikit::Click(&s, kTransfer); // off
        guikit::Click(&s, kReturn);
        guikit::Click(&s, kSwap); // on: bit 2 clear
        guikit::Click(&s, kPriority);
        guikit::Click(&s, kMouse);  // off
        guikit::Click(&s, kBorder); // off
        guikit::Click(&s, IDOK);
    });
    // Current: byte 3 = 0xF0 | return; byte 4 0xE5 less priority; byte 5 bits 3-5 and border off.
    const BYTE expectCur[6] = {1, 2, 3, 0xF2, 0xA5, 0x78};
    EXPECT_TRUE(std::equal(expectCur, expectCur + 6, cur.B_ExtOutput))
        << int(cur.B_ExtOutput[3]) << " " << int(cur.B_ExtOutput[4]) << " " << int(cur.B_ExtOutput[5]);
    // The older receiver: its own bits 3-7 of byte 3 and 1, 4 of byte 4; byte 5 bits 6 and 7 cleared.
    const BYTE expectOld[6] = {1, 2, 3, 0x0A, 0xB7, 0x00};
    EXPECT_TRUE(std::equal(expectOld, expectOld + 6, old.B_ExtOutput))
        << int(old.B_ExtOutput[3]) << " " << int(old.B_ExtOutput[4]) << " " << int(old.B_ExtOutput[5]);
    EXPECT_EQ(old.B_ExtOutput[23], 33) << "the line colours";
    EXPECT_EQ(plain.B_ExtOutput[5], 0x07) << "not an HYD model: untouched";
    ExpectSameFrames([&](CZOL_Net& t) {
        t.RUV_ANY(0, 24, cur.B_ExtOutput, 0);
        t.RUV_ANY(1, 24, old.B_ExtOutput, 0);
        t.RUV_ANY(1, 24, old.B_ExtOutput, 0);
    });
}

// A current module dated 0x20090315 shows the border and button boxes disabled: every receiver keeps
// its own byte 5 bits 6-7 while the colours still go out.
TEST_F(HalvardProperties, DisabledBoxesLeaveTheReceiversBorderAndButtons) {
    Current(0x20090315);
    tmodule& newer = Join(0, 1, 17, 0x20130917);
    tmodule& older = Join(0, 2, 17, 0x20090301);
    newer.B_ExtOutput[5] = 0x88; // buttons switched, border on
    older.B_ExtOutput[5] = 0x48; // border off
    D_HalvardProperties d(G_pControlWnd);
    Run(d, [&](D_HalvardProperties& s) {
        EXPECT_FALSE(s.GetDlgItem(kBorder)->IsWindowEnabled());
        EXPECT_FALSE(s.GetDlgItem(kMouse)->IsWindowEnabled());
        guikit::Click(&s, IDOK);
    });
    EXPECT_EQ(newer.B_ExtOutput[5], 0x88);
    EXPECT_EQ(older.B_ExtOutput[5], 0x48);
    EXPECT_EQ(newer.B_ExtOutput[23], 33) << "the line colours";
}

// Product mode 2: the strip's pick goes to the On or Off index; OK stores them as the tally colours of
// sub-ID 0, sends the tally command and then the blocks. A picture in each product mode.
TEST_F(HalvardProperties, AudioStatusColoursInProductMode2) {
    for (const int mode : {0, 2}) {
        tmodule& m = Current(0x20130917, mode);
        m.B_TallyColor[0][0] = 9; // outside the palette: bounded
        m.B_TallyColor[0][1] = 2;
        m.B_TallyColor[0][2] = 5;
        Join(0, 0, 17, 0x20130917);
        D_HalvardProperties d(G_pControlWnd);
        Run(d, [&](D_HalvardProperties& s) {
            guikit::ProcessEvents(30);
            EXPECT_FALSE(
                guikit::SaveScreenshot(&s, mode ? "halvard_properties_mode2" : "hyd_properties_mode0")
                    .empty());
            if (mode == 2) {
                EXPECT_EQ(s.m_OnIndex, 1);
                const RECT strip = s.ItemRect(kStrip);
                const int w = (strip.right - strip.left) / 8, y = (strip.top + strip.bottom) / 2;
                guikit::Click(&s, kOff);
                ClickAt(s, strip.left + 6 * w + w / 2, y);
                EXPECT_EQ(s.m_OffIndex, 6);
                EXPECT_EQ(s.m_OnIndex, 1);
                guikit::Click(&s, kOn);
                ClickAt(s, strip.left + 4 * w + w / 2, y);
                guikit::ProcessEvents(30);
                const QImage shot = guikit::Grab(&s);
                const RECT sel = s.SelectionRect(4, false);
                EXPECT_TRUE(Near(guikit::PixelAt(shot, sel.left, y), RGB(128, 128, 128)));
                EXPECT_TRUE(Near(guikit::PixelAt(shot, (sel.left + sel.right) / 2, y), RGB(0, 0, 255)))
                    << "palette 4";
            }
            emu.ClearRecords();
            twinEmu.ClearRecords();
            guikit::Click(&s, IDOK);
        });
        if (mode == 2) {
            EXPECT_EQ(m.B_TallyColor[0][0], 4);
            EXPECT_EQ(m.B_TallyColor[0][1], 6);
        } else {
            EXPECT_EQ(m.B_TallyColor[0][0], 9) << "mode 0 leaves the tally colours";
        }
        ExpectSameFrames([&](CZOL_Net& t) {
            if (mode == 2)
                t.RUV_Tally_8000(0, static_cast<unsigned char>(m.I_IsShow[0]), m.B_IsFlash[0],
                                 m.B_TallyColor[0], m.B_Tally_Table[0], m.B_GPILableColor[0],
                                 m.B_GPIBorderColor[0], m.B_SerialLableColor[0], m.B_SerialBorderColor[0], 0);
            t.RUV_ANY(0, 24, m.B_ExtOutput, 0);
        });
        ResetGroupTable();
        G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
    }
}

} // namespace
} // namespace halvard_properties_tests
