// "Aspect Auto Detect" of a type-17 image over an emulated module: the input kinds, the signal gate
// (the module's signal text of chip 0x80), the stored aspects normalised at opening, the apply
// sequence (window with its aspects, detect byte, sync flags, the applied window of chip 0x82 read
// back), Cancel after Update, the minimum-size warnings, and aspects kept per image.
#include <cstring>

#include "crop_dialog_fixture.h"
#include "output/zol8000_ratio_detect.h"

namespace output_dialogs::zol8000_ratio_detect_tests {
namespace {

using D = D_ZOL8000AspectAutoDetect;
constexpr int kId = 1;

// The window-position frame of the 8000 series with aspects: image, X, Y, W, H, two adjust bytes,
// SD x y, HD x y, computer x y.
struct AspectFrame {
    int image;
    std::array<int, 6> aspects;
};

class RatioDetect : public OutputDialogs {
  protected:
    void SetUp() override {
        OutputDialogs::SetUp();
        Setup({17, 4, 0x20120101});
    }
    void Setup(Kind kind) {
        tmodule& m = Module(kind, kId);
        G_V.G_nID = kId;
        for (int i = 0; i < 4; ++i) {
            m.B_Image[0][i].I_SDAspect = {4, 3};
            m.B_Image[0][i].I_HDAspect = {16, 9};
            m.B_Image[0][i].I_PCAspect = {4, 3};
        }
        Windows(kId);
        for (int i = 0; i < 4; ++i)
            Signal(i, "HD-SDI 1080i 59.94");
    }
    static void Signal(int image, const std::string& text) {
        std::vector<uint8_t> bytes(46, 0);
        std::memcpy(bytes.data(), text.data(), std::min<size_t>(text.size(), 46));
        link.model->SetMemory(kId, 0x80, static_cast<uint8_t>(image), 0, bytes);
    }
    static tmodule& M() { return G_Module[kLink][kId]; }
    static timage& Im(int image) { return M().B_Image[0][image]; }
    INT_PTR Open(int image, const std::function<void(D&)>& script) {
        D dialog(Wnd(image, kId), kLink, kId, 0, 0, image);
        last = &dialog;
        const INT_PTR r = Run<D>(dialog, script);
        modified = dialog.m_Modified;
        last = nullptr;
        return r;
    }
    static bool On(D& d, UINT id) { return d.IsDlgButtonChecked(int(id)) == BST_CHECKED; }
    static bool Enabled(D& d, UINT id) { return d.GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
    static int Sel(D& d, UINT id) { return d.Control<CComboBox>(int(id))->GetCurSel(); }
    // The message boxes asked so far, as caption: text.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& r : answers.Asked())
            if (r.kind == UserDialogRequest::MessageBox) out.push_back(r.caption + ": " + r.text);
        return out;
    }
    // The frames of interest in the order received: "pos" (window position with aspects), "pos0"
    // (without), "ruv0", "ruv46", "read82".
    static std::vector<std::string> Kinds() {
        std::vector<std::string> out;
        for (const auto& f : Frames()) {
            const auto& d = f.data;
            if (f.group == 7 && d.size() == 17)
                out.push_back("pos");
            else if (f.group == 7 && d.size() == 11)
                out.push_back("pos0");
            else if (d.size() >= 2 && d[0] == 0x82 && d[1] == 0)
                out.push_back("ruv0");
            else if (d.size() >= 2 && d[0] == 0x82 && d[1] == 46)
                out.push_back("ruv46");
            else if (d.size() >= 3 && d[0] == 0x83 && d[1] == 'R' && d[2] == 0x82)
                out.push_back("read82");
        }
        return out;
    }
    static std::vector<AspectFrame> AspectFrames() {
        std::vector<AspectFrame> out;
        for (const auto& f : Frames())
            if (f.group == 7 && f.data.size() == 17)
                out.push_back(
                    {f.data[0], {f.data[11], f.data[12], f.data[13], f.data[14], f.data[15], f.data[16]}});
        return out;
    }
    static std::vector<std::vector<uint8_t>> Ruv(int type) {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : Frames())
            if (f.data.size() >= 2 && f.data[0] == 0x82 && f.data[1] == type)
                out.emplace_back(f.data.begin() + 2, f.data.end());
        return out;
    }
    static std::vector<int> Pt(POINT p) { return {int(p.x), int(p.y)}; }
    D* last = nullptr;
    int modified = 0;
};

// Which images are computer inputs and where the HD radios work, by sub-type and product mode.
struct KindCase {
    const char* name;
    int subType, productMode;
    bool computer[4];
    bool hd;
};

class InputKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(InputKinds, FollowTheSubType) {
    const KindCase& c = GetParam();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(D::IsComputerInput(c.subType, i, c.productMode), c.computer[i]) << i;
    EXPECT_EQ(D::HasHDRadios(c.subType), c.hd);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputKinds,
    ::testing::Values(KindCase{"Sub0", 0, 0, {true, true, true, true}, false},
                      KindCase{"Sub1", 1, 0, {true, true, true, true}, false},
                      KindCase{"Sub8", 8, 2, {true, true, true, true}, false},
                      KindCase{"Sub16", 16, 1, {true, true, true, true}, false},
                      KindCase{"Sub64Hdmi", 64, 2, {true, true, true, true}, false},
                      KindCase{"Sub4", 4, 0, {true, false, true, false}, true},
                      KindCase{"Sub7", 7, 0, {true, false, true, false}, true},
                      KindCase{"Sub12", 12, 0, {true, false, true, false}, true},
                      KindCase{"Sub20", 20, 0, {true, false, true, false}, true},
                      KindCase{"Sub65", 65, 2, {true, false, true, false}, true},
                      KindCase{"Sub120", 120, 0, {true, false, true, false}, true},
                      KindCase{"Sub122ProductMode3", 122, 3, {false, false, false, false}, true},
                      KindCase{"Sub4ProductMode3", 4, 3, {false, false, false, false}, true},
                      KindCase{"Sub2", 2, 0, {true, false, true, false}, false}),
    [](const ::testing::TestParamInfo<KindCase>& c) { return std::string(c.param.name); });

// Sub-type 64 captions the computer box "HDMI"; a video image of sub-type 4 has its SD and HD radios,
// a computer image its five aspects.
TEST_F(RatioDetect, ControlsFollowTheInputKind) {
    M().B_ParamBlock[0] = 0x0F;
    Open(1, [&](D& d) {
        EXPECT_TRUE(On(d, D::IDC_ENABLE));
        EXPECT_TRUE(Enabled(d, D::IDC_SD_4_3));
        EXPECT_TRUE(Enabled(d, D::IDC_HD_16_9));
        EXPECT_TRUE(On(d, D::IDC_HD_16_9));
        EXPECT_FALSE(Enabled(d, D::IDC_PC_4_3));
        EXPECT_FALSE(Enabled(d, D::IDC_FIT)) << "product mode 0";
        EXPECT_EQ(d.GetDlgItemText(D::IDC_COMPUTER_BOX), "Computer");
        guikit::SaveScreenshot(&d, "zol8000_ratio_detect_video");
        guikit::Click(&d, IDCANCEL);
    });
    Open(2, [&](D& d) {
        EXPECT_TRUE(On(d, D::IDC_PC_4_3));
        EXPECT_FALSE(Enabled(d, D::IDC_CUSTOM_W)) << "a standard aspect";
        EXPECT_FALSE(Enabled(d, D::IDC_SD_4_3));
        guikit::SaveScreenshot(&d, "zol8000_ratio_detect_computer");
        guikit::Click(&d, IDCANCEL);
    });
    Setup({17, 64, 0x20120101});
    M().B_ParamBlock[0] = 0x0F;
    Open(1, [&](D& d) {
        EXPECT_EQ(d.GetDlgItemText(D::IDC_COMPUTER_BOX), "HDMI");
        EXPECT_TRUE(Enabled(d, D::IDC_PC_4_3));
        EXPECT_FALSE(Enabled(d, D::IDC_HD_16_9));
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_TRUE(Ruv(0).empty());
}

// A failed read or "no ..." disables Enable and Update; a signal lost before Enable is ticked says so.
TEST_F(RatioDetect, SignalGatesEnableAndUpdate) {
    for (const std::string text : {"no signal", "NO SIGNAL", ""}) {
        Signal(1, text);
        Open(1, [&](D& d) {
            EXPECT_FALSE(Enabled(d, D::IDC_ENABLE)) << text;
            EXPECT_FALSE(Enabled(d, D::IDC_UPDATE)) << text;
            EXPECT_EQ(d.m_Signal, 0);
            guikit::Click(&d, IDCANCEL);
        });
    }
    Signal(1, "SD-SDI 480i");
    // The read answered by a bare acknowledgement: no data.
    link.emu->SetHandler([](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        if (f.data.size() >= 3 && f.data[0] == 0x83 && f.data[1] == 'R' && f.data[2] == 0x80)
            return std::nullopt;
        return link.model->Answer(f);
    });
    Open(1, [&](D& d) {
        EXPECT_FALSE(Enabled(d, D::IDC_ENABLE)) << "failed read";
        guikit::Click(&d, IDCANCEL);
    });
    link.emu->SetHandler([](const zolemu::ReceivedFrame& f) { return link.model->Answer(f); });
    Open(1, [&](D& d) {
        EXPECT_TRUE(Enabled(d, D::IDC_ENABLE));
        EXPECT_FALSE(Enabled(d, D::IDC_SD_4_3));
        Signal(1, "No Signal");
        guikit::Click(&d, D::IDC_ENABLE);
        EXPECT_FALSE(On(d, D::IDC_ENABLE));
        EXPECT_FALSE(Enabled(d, D::IDC_SD_4_3));
        EXPECT_EQ(Boxes(), (std::vector<std::string>{"Message: No signal detected."}));
        guikit::Click(&d, IDCANCEL);
    });
    // A text of 46 characters without an end is read as it stands.
    Signal(1, std::string(40, 'x') + "HD-SDI");
    Open(1, [&](D& d) {
        EXPECT_TRUE(Enabled(d, D::IDC_ENABLE));
        guikit::Click(&d, IDCANCEL);
    });
}

// Opening with detection on: a stored HD 4:3 is told and becomes 16:9 (OK in the box applies it); an
// SD 5:4 becomes 4:3 and Cancel in the box sends nothing; SD 16:9 stays silently. OK without a
// change stores and sends nothing.
TEST_F(RatioDetect, StoredVideoAspectsAreNormalisedAtOpening) {
    M().B_ParamBlock[0] = 0x02;
    Im(1).I_HDAspect = {4, 3};
    Im(1).I_SDAspect = {16, 9};
    answers.Push(IDOK);
    Open(1, [&](D& d) {
        EXPECT_TRUE(On(d, D::IDC_SD_16_9));
        EXPECT_TRUE(On(d, D::IDC_HD_16_9));
        EXPECT_EQ(Kinds(), (std::vector<std::string>{"pos", "ruv0"})) << "applied at once";
        link.emu->ClearRecords();
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Message: System has just detected that the HD signal's aspect ratio is 4:3. The "
                           "standard 16:9 aspect ratio will now be applied.\r\n"}));
    EXPECT_EQ(Pt(Im(1).I_HDAspect), (std::vector<int>{16, 9}));
    EXPECT_EQ(Pt(Im(1).I_SDAspect), (std::vector<int>{16, 9}));
    EXPECT_EQ(modified, 0);
    EXPECT_TRUE(Kinds().empty());

    Im(1).I_SDAspect = {5, 4};
    answers.Push(IDCANCEL);
    Open(1, [&](D& d) {
        EXPECT_TRUE(On(d, D::IDC_SD_4_3));
        EXPECT_TRUE(Kinds().empty()) << "Cancel in the box";
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Boxes().back(),
              "Message: \r\nSystem has just detected that the SD signal's aspect ratio is 5:4. The "
              "standard 4:3 aspect ratio will now be applied.");
    EXPECT_EQ(Pt(Im(1).I_SDAspect), (std::vector<int>{4, 3}));
    EXPECT_TRUE(Kinds().empty());
    const size_t boxes = Boxes().size();
    Open(1, [&](D& d) { guikit::Click(&d, IDOK); });
    EXPECT_EQ(Boxes().size(), boxes) << "4:3 and 16:9 are standard";
}

// A custom computer aspect opens on "Custom" with its lists; a standard one locks them.
TEST_F(RatioDetect, CustomComputerAspectOpensOnItsLists) {
    M().B_ParamBlock[0] = 0x04;
    Im(2).I_PCAspect = {7, 3};
    Open(2, [&](D& d) {
        EXPECT_TRUE(On(d, D::IDC_PC_CUSTOM));
        EXPECT_EQ(Sel(d, D::IDC_CUSTOM_W), 6);
        EXPECT_EQ(Sel(d, D::IDC_CUSTOM_H), 2);
        EXPECT_TRUE(Enabled(d, D::IDC_CUSTOM_W));
        guikit::Click(&d, D::IDC_PC_16_10);
        EXPECT_FALSE(Enabled(d, D::IDC_CUSTOM_W));
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Pt(Im(2).I_PCAspect), (std::vector<int>{16, 10}));
    EXPECT_EQ(modified, 1);
}

// Product mode 2 from 0x20140212 with "Auto detect" stored: the sync controls work, every aspect
// control is off, and OK stores the flags but not the aspects.
TEST_F(RatioDetect, AutoDetectSyncLeavesTheAspectsAlone) {
    Setup({17, 0x41, 0x20140212});
    G_ProductMode = 2;
    M().B_ParamBlock[0] = 0x02;
    Im(1).I_AspectMode = 0x90;
    Open(1, [&](D& d) {
        EXPECT_TRUE(On(d, D::IDC_AUTO_DETECT));
        EXPECT_TRUE(Enabled(d, D::IDC_FIT));
        EXPECT_TRUE(Enabled(d, D::IDC_CUSTOM_DEFAULT));
        for (UINT id : {D::IDC_SD_4_3, D::IDC_SD_16_9, D::IDC_HD_4_3, D::IDC_HD_16_9, D::IDC_PC_4_3})
            EXPECT_FALSE(Enabled(d, id)) << id;
        guikit::SaveScreenshot(&d, "zol8000_ratio_detect_sync");
        Im(1).I_SDAspect = {16, 9}; // what the radios would overwrite
        guikit::Click(&d, D::IDC_FIT);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Pt(Im(1).I_SDAspect), (std::vector<int>{16, 9}));
    EXPECT_EQ(Im(1).I_AspectMode, 0x30) << "fit on clears the lock bit";
    EXPECT_EQ(modified, 1);
    // "Custom default" enables the aspects again.
    Open(1, [&](D& d) {
        guikit::Click(&d, D::IDC_CUSTOM_DEFAULT);
        EXPECT_TRUE(Enabled(d, D::IDC_SD_4_3));
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Im(1).I_AspectMode, 0x20);
}

// Update in full screen: the window position with aspect flag 1 and the image's three aspects, then
// the detect byte, then (product mode 2 from 0x20140212) the sync flags.
TEST_F(RatioDetect, UpdateInFullScreenSendsThePositionWithTheAspects) {
    for (const bool sync : {false, true}) {
        SCOPED_TRACE(sync);
        Setup({17, 0x41, sync ? 0x20140212u : 0x20120101u});
        G_ProductMode = sync ? 2 : 0;
        M().B_FullScreen[0] = 1;
        M().B_ParamBlock[0] = 0;
        Im(1).I_PCAspect = {5, 4};
        Open(1, [&](D& d) {
            guikit::Click(&d, D::IDC_ENABLE);
            guikit::Click(&d, D::IDC_SD_16_9);
            link.emu->ClearRecords();
            guikit::Click(&d, D::IDC_UPDATE);
            EXPECT_EQ(Kinds(), sync ? (std::vector<std::string>{"pos", "ruv0", "ruv46"})
                                    : (std::vector<std::string>{"pos", "ruv0"}));
            const auto f = AspectFrames();
            ASSERT_EQ(f.size(), 1u);
            EXPECT_EQ(f[0].image, 1);
            EXPECT_EQ(f[0].aspects, (std::array<int, 6>{16, 9, 16, 9, 5, 4}));
            EXPECT_EQ(Ruv(0)[0], (std::vector<uint8_t>{0x02, 1}));
            EXPECT_EQ(Wnd(1, kId)->m_IsAspectDetectPass, 0);
            guikit::Click(&d, IDOK);
        });
        EXPECT_EQ(modified, 0) << "Update applied everything";
    }
}

// Outside full screen on the newer Halvard firmware: the geometry, the detect byte, the sync flags,
// the applied window read back into the rates and the geometry again; Cancel puts the opening back
// and applies it (keeping the restored rates without "Fit window size").
TEST_F(RatioDetect, UpdateReadsTheAppliedWindowAndCancelPutsItBack) {
    Setup({17, 0x41, 0x20140212});
    G_ProductMode = 2;
    M().B_ParamBlock[0] = 0;
    link.model->SetMemory(kId, 0x82, 1, 0, {0, 192, 0, 108, 3, 192, 2, 28, 16, 9});
    const std::vector<double> before = Goal(Im(1));
    Open(1, [&](D& d) {
        guikit::Click(&d, D::IDC_ENABLE);
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_UPDATE);
        const auto kinds = Kinds();
        EXPECT_EQ(kinds, (std::vector<std::string>{"pos", "ruv0", "ruv46", "read82", "pos"}));
        EXPECT_EQ(Goal(Im(1)), (std::vector<double>{0.1, 0.1, 0.6, 0.6}));
        EXPECT_EQ(Wnd(1, kId)->m_DetectedAspectX, 16);
        EXPECT_EQ(M().B_ParamBlock[0], 0x02);
        link.emu->ClearRecords();
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(Goal(Im(1)), before);
    EXPECT_EQ(M().B_ParamBlock[0], 0);
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"pos", "ruv0", "ruv46", "read82"}));
    EXPECT_EQ(Ruv(0).back(), (std::vector<uint8_t>{0x00, 1}));
    // Without Update, Cancel sends nothing, yet puts the radios' aspects back.
    M().B_ParamBlock[0] = 0x02;
    Open(1, [&](D& d) {
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_SD_16_9);
        EXPECT_EQ(Pt(Im(1).I_SDAspect), (std::vector<int>{16, 9})) << "the radio writes at once";
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_TRUE(Kinds().empty());
    EXPECT_EQ(Pt(Im(1).I_SDAspect), (std::vector<int>{4, 3}));
    // An applied window of no size, or past the output, leaves the rates alone.
    for (const std::vector<uint8_t>& window : {std::vector<uint8_t>{0, 10, 0, 10, 0, 0, 0, 0, 16, 9},
                                               std::vector<uint8_t>{7, 0, 0, 0, 3, 192, 2, 28, 16, 9}}) {
        link.model->SetMemory(kId, 0x82, 1, 0, window);
        Open(1, [&](D& d) {
            guikit::Click(&d, D::IDC_UPDATE);
            EXPECT_EQ(Goal(Im(1)), before);
            guikit::Click(&d, IDOK);
        });
    }
}

// The minimum-size warning of OK and Update: the window in output pixels, the input's aspect.
struct SizeCase {
    const char* name;
    int productMode, image, width, height;
    bool update;
    const char* warning; // "" for none
};

class MinimumSize : public RatioDetect, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(MinimumSize, WarnsBelowTheModulesSmallestPicture) {
    const SizeCase& c = GetParam();
    G_ProductMode = c.productMode;
    M().B_ParamBlock[0] = 0x06;
    Window(Im(c.image), 0, 0, c.width / double(kOutW), c.height / double(kOutH));
    Im(2).I_PCAspect = {4, 3};
    Open(c.image, [&](D& d) {
        guikit::Click(&d, c.image == 2 ? D::IDC_PC_4_3 : D::IDC_SD_4_3);
        guikit::Click(&d, c.update ? int(D::IDC_UPDATE) : IDOK);
        if (c.update) guikit::Click(&d, IDOK);
    });
    const auto boxes = Boxes();
    if (*c.warning)
        EXPECT_EQ(boxes, (std::vector<std::string>{std::string("WARNING: ") + c.warning}));
    else
        EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, MinimumSize,
    ::testing::Values(SizeCase{"Computer200x100FourThree", 0, 2, 200, 100, false, ""},
                      SizeCase{"HDVideo160x100", 0, 1, 160, 100, false,
                               "The minimum width should be 128 or the minimum height should be 116."},
                      SizeCase{"HDVideo160x100Update", 0, 1, 160, 100, true,
                               "The minimum width should be 128 or the minimum height should be 116."},
                      SizeCase{"Mode2FillsTheHeight", 2, 1, 300, 60, false,
                               "The minimum width should be 120 or the minimum height should be 48."},
                      SizeCase{"Mode2FillsTheHeightUpdate", 2, 1, 300, 60, true,
                               "The minimum width should be 120 or the minimum height should be 48."},
                      SizeCase{"Mode2VideoFillsTheWidth", 2, 1, 70, 100, false,
                               "The minimum width should be 120 or the minimum height should be 48."},
                      SizeCase{"Mode2VideoFillsTheWidthUpdate", 2, 1, 70, 100, true,
                               "The minimum width should be 48 or the minimum height should be 48."},
                      SizeCase{"Mode2ComputerFillsTheWidth", 2, 2, 40, 100, false,
                               "The minimum width should be 120 or the minimum height should be 48."},
                      SizeCase{"Mode2ComputerFillsTheWidthUpdate", 2, 2, 40, 100, true,
                               "The minimum width should be 128 or the minimum height should be 48."},
                      SizeCase{"Mode2VideoLargeEnough", 2, 1, 400, 300, true, ""}),
    [](const ::testing::TestParamInfo<SizeCase>& c) { return std::string(c.param.name); });

// Two images of one module keep their own aspects, and each window position carries its own.
TEST_F(RatioDetect, EachImageKeepsAndSendsItsOwnAspects) {
    M().B_ParamBlock[0] = 0x0A;
    Im(1).I_SDAspect = {16, 9};
    Im(1).I_PCAspect = {5, 4};
    Im(3).I_SDAspect = {4, 3};
    Im(3).I_PCAspect = {16, 10};
    std::vector<AspectFrame> f;
    for (const int image : {1, 3})
        Open(image, [&](D& d) {
            guikit::Click(&d, D::IDC_UPDATE);
            for (const AspectFrame& a : AspectFrames())
                f.push_back(a);
            guikit::Click(&d, IDOK);
        });
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].image, 1);
    EXPECT_EQ(f[0].aspects, (std::array<int, 6>{16, 9, 16, 9, 5, 4}));
    EXPECT_EQ(f[1].image, 3);
    EXPECT_EQ(f[1].aspects, (std::array<int, 6>{4, 3, 16, 9, 16, 10}));
    EXPECT_EQ(Pt(Im(1).I_SDAspect), (std::vector<int>{16, 9}));
    EXPECT_EQ(Pt(Im(3).I_SDAspect), (std::vector<int>{4, 3}));
}

} // namespace
} // namespace output_dialogs::zol8000_ratio_detect_tests
