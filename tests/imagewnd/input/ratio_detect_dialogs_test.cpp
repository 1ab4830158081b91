// "Aspect Auto Detect" through the image menu's command: the per-image dialog and the product-mode-3
// dialog driven by clicks, what the handler stores from them and what reaches the board.
#include <string>
#include <vector>

#include "adjust/ratio_detect_dialogs.h"
#include "input_fixture.h"

namespace imagewnd_test::ratio_detect_dialogs_tests {
namespace {

constexpr UINT kAspectAutoDetect = 33101;
using A = D_AspectAutoDetect;
using B = D_BrennicAspectAutoDetect;

class AspectAutoDetect : public InputCommands {
  protected:
    // The command sent to the window of image `image`; `script` acts on the dialog it opens.
    void Run(int image, const std::function<void(CDialog&)>& script) {
        opened = 0;
        CDialog::SetModalObserver([this, script](CDialog& d) {
            CDialog::SetModalObserver(nullptr);
            opened = d.GetTemplateId();
            guikit::ProcessEvents(10);
            script(d);
        });
        Send(Wnd(0, image), kAspectAutoDetect);
        CDialog::SetModalObserver(nullptr);
    }
    static bool Checked(CDialog& d, UINT id) { return d.IsDlgButtonChecked(int(id)) == BST_CHECKED; }
    static bool Enabled(CDialog& d, UINT id) { return d.GetDlgItem(int(id))->IsWindowEnabled(); }
    static std::vector<int> Point(POINT p) { return {int(p.x), int(p.y)}; }
    UINT opened = 0;
};

// An HD board's image: OK without touching anything stores and sends nothing.
TEST_F(AspectAutoDetect, OKWithoutAChangeStoresAndSendsNothing) {
    tmodule& m = Member(0, 15, 4, 0, 0x20060726);
    m.B_HDBoard() = 1;
    View();
    m.B_ParamBlock[0] = 0x04;
    m.B_Image[0][2].I_SDAspect = POINT{4, 3};
    Run(2, [](CDialog& d) {
        EXPECT_TRUE(Checked(d, A::IDC_ENABLE));
        EXPECT_TRUE(Checked(d, A::IDC_SD_4_3));
        EXPECT_TRUE(Checked(d, A::IDC_HD));
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(opened, A::IDD);
    EXPECT_EQ(m.B_ParamBlock[0], 0x04);
    EXPECT_EQ(Point(m.B_Image[0][2].I_SDAspect), (std::vector<int>{4, 3}));
    EXPECT_TRUE(Quiet());
}

struct OnCase {
    const char* name;
    UINT radio;
    std::vector<int> sd;
};

class TurnedOn : public AspectAutoDetect, public ::testing::WithParamInterface<OnCase> {};

// Detection turned on with an SD aspect: SD that aspect, HD 16 : 9, the image's bit set and the
// output's byte sent.
TEST_P(TurnedOn, StoresTheAspectsAndSendsTheByte) {
    const OnCase& c = GetParam();
    tmodule& m = Member(0, 15, 4, 0, 0x20060726);
    m.B_HDBoard() = 1;
    View();
    m.B_Image[0][1].I_SDAspect = POINT{0, 0};
    Run(1, [&](CDialog& d) {
        EXPECT_FALSE(Enabled(d, A::IDC_SD_16_9));
        EXPECT_FALSE(Enabled(d, A::IDC_HD));
        guikit::Click(&d, A::IDC_ENABLE);
        EXPECT_TRUE(Enabled(d, A::IDC_SD_16_9));
        EXPECT_TRUE(Enabled(d, A::IDC_HD));
        guikit::Click(&d, c.radio);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(m.B_ParamBlock[0], 0x02);
    EXPECT_EQ(Point(m.B_Image[0][1].I_SDAspect), c.sd);
    EXPECT_EQ(Point(m.B_Image[0][1].I_HDAspect), (std::vector<int>{16, 9}));
    EXPECT_EQ(Count([](CZOL_Net& t) {
                  BYTE b = 0x02;
                  t.RUV_ANY(0, 0, &b, 0);
              }),
              1);
}

INSTANTIATE_TEST_SUITE_P(Aspects, TurnedOn,
                         ::testing::Values(OnCase{"Wide", A::IDC_SD_16_9, {16, 9}},
                                           OnCase{"Narrow", A::IDC_SD_4_3, {4, 3}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// An RUV-8001 before 2008-04-11 keeps the image's bit in the bytes of both outputs.
TEST_F(AspectAutoDetect, Type20BeforeApril2008WritesBothOutputs) {
    tmodule& m = Member(0, 20, 4, 0, 0x20080410);
    View();
    m.B_ParamBlock[0] = m.B_ParamBlock[1] = 0x08;
    Run(0, [](CDialog& d) {
        guikit::Click(&d, A::IDC_ENABLE);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(std::vector<int>({m.B_ParamBlock[0], m.B_ParamBlock[1]}), std::vector<int>({0x09, 0x09}));
    m.B_ParamBlock[1] = 0x01;
    Run(0, [](CDialog& d) {
        guikit::Click(&d, A::IDC_ENABLE); // off
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(std::vector<int>({m.B_ParamBlock[0], m.B_ParamBlock[1]}), std::vector<int>({0x08, 0x00}));
}

TEST_F(AspectAutoDetect, Type18OfAnotherSubTypeHasNoHDChoice) {
    tmodule& m = Member(0, 18, 5, 0x41, 0x20090101);
    View();
    m.B_ParamBlock[0] = 0x01;
    Run(0, [](CDialog& d) {
        EXPECT_FALSE(Enabled(d, A::IDC_HD));
        EXPECT_FALSE(Enabled(d, A::IDC_HD_TEXT));
        EXPECT_TRUE(Enabled(d, A::IDC_SD_4_3));
        guikit::Click(&d, IDCANCEL);
    });
}

class BrennicRatio : public AspectAutoDetect {
  protected:
    tmodule& Module(int boardState) {
        tmodule& m = Member(0, 17, 4, 0x78, 0x20100120);
        G_ZOLNet[kLink].m_BoardState[0] = twin.m_BoardState[0] = static_cast<BYTE>(boardState);
        View();
        G_ProductMode = 3;
        return m;
    }
    void TearDown() override {
        G_ZOLNet[kLink].m_BoardState[0] = twin.m_BoardState[0] = 0;
        AspectAutoDetect::TearDown();
    }
    static int Sel(CDialog& d, UINT id) { return d.Control<CComboBox>(int(id))->GetCurSel(); }
};

struct RatioCase {
    const char* name;
    int w, h;
    const char* message; // "" when accepted
    int shownW, shownH;  // the pair the lists show after both picks
};

class Ratio : public BrennicRatio, public ::testing::WithParamInterface<RatioCase> {};

// From 3 : 2, W and then H picked: a ratio is accepted while both integer quotients stay below six;
// otherwise the message, and both lists go back to the last accepted pair.
TEST_P(Ratio, IsAcceptedBelowSixTimes) {
    const RatioCase& c = GetParam();
    tmodule& m = Module(0x78);
    m.B_ParamBlock[0] = 1;
    m.B_AspectMode[0] = 0;
    m.B_Image[0][0].I_SDAspect = POINT{3, 2};
    guikit::DialogAnswers answers;
    Run(1, [&](CDialog& d) {
        EXPECT_EQ(Sel(d, B::IDC_W), 2);
        EXPECT_TRUE(Enabled(d, B::IDC_W));
        guikit::PickRow(&d, B::IDC_W, c.w - 1);
        guikit::PickRow(&d, B::IDC_H, c.h - 1);
        guikit::ProcessEvents(10);
        EXPECT_EQ(Sel(d, B::IDC_W), c.shownW - 1);
        EXPECT_EQ(Sel(d, B::IDC_H), c.shownH - 1);
        guikit::Click(&d, IDCANCEL);
    });
    std::vector<std::string> messages;
    for (const auto& r : answers.Asked()) {
        EXPECT_EQ(r.caption, "Message");
        messages.push_back(r.text);
    }
    if (*c.message) {
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), c.message);
    } else {
        EXPECT_TRUE(messages.empty());
    }
    EXPECT_TRUE(Quiet()) << "Cancel sends nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, Ratio,
    ::testing::Values(
        RatioCase{"ElevenToTwo", 11, 2, "", 11, 2},
        RatioCase{"TwelveToTwo", 12, 2,
                  "When the width ratio is greater than the height ratio, then the width ratio must "
                  "be less than six (6) times the value of height ratio.",
                  3, 2},
        RatioCase{"TwoToTwelve", 2, 12,
                  "When the height ratio is greater than the width ratio, then the height ratio "
                  "must be less than six (6) times the value of width ratio.",
                  2, 2}),
    [](const auto& tc) { return std::string(tc.param.name); });

struct PayloadCase {
    const char* name;
    int boardState;
};

class Payload : public BrennicRatio, public ::testing::WithParamInterface<PayloadCase> {};

// Without "Custom" the ratio lists are disabled, yet OK stores their selections; the handler stores
// Enable, mode and ratio and sends the five-byte block (one byte unless the board is an x or y).
TEST_P(Payload, OKStoresAndSendsTheBlock) {
    tmodule& m = Module(GetParam().boardState);
    m.B_ParamBlock[0] = 0;
    m.B_AspectMode[0] = 1;
    m.B_Image[0][0].I_SDAspect = POINT{5, 4};
    Run(2, [](CDialog& d) {
        EXPECT_FALSE(Enabled(d, B::IDC_MODE));
        guikit::Click(&d, B::IDC_ENABLE);
        EXPECT_TRUE(Enabled(d, B::IDC_MODE));
        EXPECT_FALSE(Enabled(d, B::IDC_W)) << "4 : 3 is not Custom";
        guikit::PickRow(&d, B::IDC_MODE, 2); // 16 : 9
        EXPECT_FALSE(Enabled(d, B::IDC_H));
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(opened, B::IDD);
    EXPECT_EQ(m.B_ParamBlock[0], 1);
    EXPECT_EQ(m.B_AspectMode[0], 2);
    EXPECT_EQ(Point(m.B_Image[0][0].I_SDAspect), (std::vector<int>{5, 4}));
    EXPECT_EQ(Count([](CZOL_Net& t) {
                  BYTE block[5] = {2, 1, 2, 5, 4};
                  t.RUV_ANY(0, 0, block, 2);
              }),
              1);
}

INSTANTIATE_TEST_SUITE_P(Boards, Payload,
                         ::testing::Values(PayloadCase{"XBoardFiveBytes", 0x78},
                                           PayloadCase{"OtherOneByte", 0}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The frame of type 0: after the type byte the payload (five bytes on an x board), then the extra
// byte of type 17.
TEST_F(BrennicRatio, TheWireFormHasThePayloadAndTheExtraByte) {
    tmodule& m = Module(0x78);
    m.B_ParamBlock[0] = 1;
    m.B_Image[0][0].I_SDAspect = POINT{7, 3};
    Run(1, [](CDialog& d) { guikit::Click(&d, IDOK); });
    const auto frames = Settled(emu);
    ASSERT_EQ(frames.size(), 1u);
    const std::vector<uint8_t>& f = frames[0];
    const std::vector<uint8_t> tail{0x82, 0x00, 1, 1, 0, 7, 3, 1};
    EXPECT_NE(std::search(f.begin(), f.end(), tail.begin(), tail.end()), f.end());
}

TEST_F(AspectAutoDetect, ScreenshotsOfBothDialogs) {
    tmodule& m = Member(0, 15, 4, 0, 0x20060726);
    m.B_HDBoard() = 1;
    View();
    m.B_ParamBlock[0] = 0x02;
    m.B_Image[0][1].I_SDAspect = POINT{16, 9};
    Run(1, [](CDialog& d) {
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "ratio_detect").empty());
        guikit::Click(&d, IDCANCEL);
    });
    G_ProductMode = 3;
    m.B_ParamBlock[0] = 1;
    m.B_Image[0][0].I_SDAspect = POINT{16, 9};
    Run(1, [](CDialog& d) {
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "brennic_ratio_detect").empty());
        guikit::Click(&d, IDCANCEL);
    });
    G_ProductMode = 0;
}

} // namespace
} // namespace imagewnd_test::ratio_detect_dialogs_tests
