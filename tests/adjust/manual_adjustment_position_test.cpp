// The Manual Adjustment Position dialog over an emulated module, driven by clicks on its bars: steps
// and limits, the wire form of the four values, Default and Cancel.
#include <cstdio>
#include <string>

#include "adjust/manual_adjustment_position.h"
#include "adjustment_fixture.h"
#include "loopback_capture.h"

namespace adjust_test::manual_adjustment_position_tests {
namespace {

using M = D_ManualAdjustmentPosition;

class ManualPosition : public AdjustmentTest {
  protected:
    static constexpr int kImage = 1;
    // Runs the dialog on image kImage's window; `script` acts on it after its opening.
    INT_PTR RunManual(const std::function<void(M&)>& script) {
        M dialog(G_pImageWnd[kLink][kID][0][kImage]);
        return guikit::RunModal(dialog, [&](CDialog& d) {
            guikit::ProcessEvents(20);
            ClearFrames();
            script(static_cast<M&>(d));
        });
    }
    static int* Values() { return G_Module[kLink][kID].B_Image[0][kImage].I_ManualPos; }
    static void ClickPage(CDialog& d, UINT id, bool right) {
        const QPoint at = guikit::ScrollBarPoint(d.GetDlgItem(id), right ? QStyle::SC_ScrollBarAddPage
                                                                         : QStyle::SC_ScrollBarSubPage);
        guikit::MousePress(&d, at);
        guikit::MouseRelease(&d, at);
        guikit::ProcessEvents(10);
    }
    // The frame the library sends for the values {left, top, width, height}.
    static void Sent(CZOL_Net& n, int left, int top, int width, int height) {
        n.ZOL_Manual_AdjSourcePos(kID, kImage, RECT{left, top, width, height}, 0);
    }
};

struct StepCase {
    const char* name;
    UINT bar;
    int field; // index into the record: top, height, left, width
    int from;
    bool page, right;
    int want;
};

class Steps : public ManualPosition, public ::testing::WithParamInterface<StepCase> {};

// Arrows move by 1 and pages by 2, within -150 to 150; each change is stored and sent.
TEST_P(Steps, MoveTheValueWithinTheRange) {
    const StepCase& c = GetParam();
    Module({13});
    Values()[c.field] = c.from;
    RunManual([&](M& d) {
        if (c.page)
            ClickPage(d, c.bar, c.right);
        else
            ClickArrow(d, c.bar, c.right);
        EXPECT_EQ(Values()[c.field], c.want);
        EXPECT_EQ(d.GetDlgItemText(int(c.bar == M::IDC_TOP_BAR      ? M::IDC_TOP_BOX
                                       : c.bar == M::IDC_HEIGHT_BAR ? M::IDC_HEIGHT_BOX
                                       : c.bar == M::IDC_LEFT_BAR   ? M::IDC_LEFT_BOX
                                                                    : M::IDC_WIDTH_BOX)),
                  std::to_string(c.want));
        const timage& im = G_Module[kLink][kID].B_Image[0][kImage];
        if (c.want == c.from)
            ExpectFrames([](CZOL_Net&) {});
        else
            ExpectFrames([&](CZOL_Net& n) {
                Sent(n, im.ManualLeft(), im.ManualTop(), im.ManualWidth(), im.ManualHeight());
            });
        guikit::Click(&d, IDOK);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Bars, Steps,
    ::testing::Values(StepCase{"LeftArrowRight", M::IDC_LEFT_BAR, 2, 0, false, true, 1},
                      StepCase{"TopArrowLeft", M::IDC_TOP_BAR, 0, 0, false, false, -1},
                      StepCase{"WidthPageRight", M::IDC_WIDTH_BAR, 3, 10, true, true, 12},
                      StepCase{"HeightPageLeft", M::IDC_HEIGHT_BAR, 1, 0, true, false, -2},
                      StepCase{"ArrowReaches150", M::IDC_LEFT_BAR, 2, 149, false, true, 150},
                      StepCase{"PageStopsAtMinus150", M::IDC_TOP_BAR, 0, -149, true, false, -150},
                      StepCase{"UnchangedAt150SendsNothing", M::IDC_WIDTH_BAR, 3, 150, false, true, 150}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The record keeps top, height, left, width; the wire takes left, top, width and height as signed
// 16-bit numbers, low byte first (Python's struct gives the bytes), as tshark sees them.
TEST_F(ManualPosition, TheWireCarriesLeftTopWidthHeightAsSigned16Bit) {
    Module({13});
    int* v = Values();
    v[0] = 5, v[1] = 7, v[2] = -149, v[3] = 3; // top, height, left, width
    LoopbackCapture capture;
    ASSERT_TRUE(capture.Start(emu.Address())) << capture.Error();
    std::vector<uint8_t> frame;
    RunManual([&](M& d) {
        ClickArrow(d, M::IDC_LEFT_BAR, false);
        ASSERT_EQ(v[2], -150);
        guikit::Click(&d, IDOK);
    });
    for (int k = 0; k < 100 && emu.Frames().empty(); ++k)
        guikit::ProcessEvents(10);
    ASSERT_FALSE(emu.Frames().empty());
    frame = emu.Frames().back().raw;
    std::string packed;
    if (std::FILE* p = ::popen("/usr/bin/python3 -c \"import struct,sys;"
                               "sys.stdout.write(struct.pack('<Bhhhh',1,-150,5,3,7).hex())\"",
                               "r")) {
        char buf[64] = {};
        if (std::fgets(buf, sizeof buf, p)) packed = buf;
        ::pclose(p);
    }
    ASSERT_EQ(packed, "016aff050003000700");
    char hex[4];
    std::string sent;
    for (uint8_t b : frame)
        std::snprintf(hex, sizeof hex, "%02x", b), sent += hex;
    EXPECT_NE(sent.find("8209" + packed), std::string::npos) << sent;
    const auto seen = [&](const std::vector<std::string>& p) {
        return std::find(p.begin(), p.end(), sent) != p.end();
    };
    EXPECT_TRUE(seen(capture.Stop(seen))) << capture.Error() << sent;
}

// Default sends the zeros at once, so that record and module agree.
TEST_F(ManualPosition, DefaultStoresAndSendsZeros) {
    Module({13});
    int* v = Values();
    v[0] = 5, v[1] = -7, v[2] = 9, v[3] = 11;
    RunManual([&](M& d) {
        guikit::Click(&d, M::IDC_DEFAULT);
        EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>(4, 0));
        EXPECT_EQ(d.GetDlgItemText(int(M::IDC_WIDTH_BOX)), "0");
        EXPECT_EQ(Pos(d, M::IDC_HEIGHT_BAR), 0);
        ExpectFrames([](CZOL_Net& n) { Sent(n, 0, 0, 0, 0); });
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>(4, 0));
}

// Cancel puts back the values found at opening and sends them again when anything was sent.
TEST_F(ManualPosition, CancelRestoresAndResendsOnlyAfterASend) {
    Module({13});
    int* v = Values();
    v[0] = 5, v[1] = -7, v[2] = 9, v[3] = 11;
    RunManual([&](M& d) {
        ClickArrow(d, M::IDC_TOP_BAR, true);
        ClickArrow(d, M::IDC_WIDTH_BAR, true);
        ClearFrames();
        guikit::Click(&d, IDCANCEL);
        ExpectFrames([](CZOL_Net& n) { Sent(n, 9, 5, 11, -7); });
    });
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{5, -7, 9, 11}));
    RunManual([&](M& d) {
        guikit::Click(&d, IDCANCEL);
        ExpectFrames([](CZOL_Net&) {});
    });
}

TEST_F(ManualPosition, ScreenshotOfTheDialog) {
    Module({13});
    int* v = Values();
    v[0] = -150, v[1] = 20, v[2] = 150, v[3] = 0;
    RunManual([&](M& d) {
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "manual_adjustment_position").empty());
        guikit::Click(&d, IDCANCEL);
    });
}

} // namespace
} // namespace adjust_test::manual_adjustment_position_tests
