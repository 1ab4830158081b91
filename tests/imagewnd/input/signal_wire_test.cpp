// "Check Signal" on the wire: the type-17 signal block against Python's struct and % formatting,
// the signal-type table and the plain signal check, each reported in its message box.
#include <string>

#include "common/comma_locale.h"
#include "input_fixture.h"

namespace imagewnd_test::signal_wire_tests {
namespace {

constexpr UINT kCheckSignal = 32802;

class CheckSignal : public InputCommands {
  protected:
    // The block the reference script builds for this name and values, at chip 128 of the image;
    // the report text it expects.
    std::string Block(int image, const std::string& name, const std::string& values) {
        const auto lines = Reference("signal '" + name + "' " + values);
        EXPECT_EQ(lines.size(), 2u);
        if (lines.size() != 2) return {};
        const std::vector<uint8_t> block = Unhex(lines[0]);
        EXPECT_EQ(block.size(), 46u);
        model.SetMemory(0, 128, static_cast<uint8_t>(image), 0, block);
        const std::vector<uint8_t> text = Unhex(lines[1]);
        return std::string(text.begin(), text.end());
    }
};

TEST_F(CheckSignal, Type17ReportsTheBlockAsPythonFormatsIt) {
    Member(0, 17);
    View();
    const std::string expected = Block(2, "1024x768@60Hz", "483 600 806 1344 296 35 26");
    Send(Wnd(0, 2), kCheckSignal);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Signal Type");
    EXPECT_EQ(boxes[0].text, expected);
    EXPECT_EQ(Count([](CZOL_Net& t) {
                  char block[46] = {};
                  t.RUV_8000_Parameter(0, 2, 1, static_cast<char>(128), 0, 46, block, 0);
              }),
              1);
}

// Qt starts the console in the user's locale: the frequencies keep their decimal point all the same.
TEST_F(CheckSignal, Type17ReportKeepsItsDecimalPointUnderACommaLocale) {
    Member(0, 17);
    View();
    const std::string expected = Block(1, "1920x1080@50Hz", "563 500 1125 2640 192 41 3");
    const CommaDecimalLocale comma;
    ASSERT_TRUE(comma.active()) << CommaDecimalLocale::kName << " is missing: ./quillon test generates it";
    Send(Wnd(0, 1), kCheckSignal);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, expected);
    EXPECT_NE(boxes[0].text.find("H.frequency \t56.3\tkHz\r\nV.frequency \t50.0\tHz"), std::string::npos)
        << boxes[0].text;
}

TEST_F(CheckSignal, AFullNameEndsAtItsThirtySecondByte) {
    Member(0, 17);
    View();
    const std::string expected = Block(0, std::string(32, 'A'), "155 500 525 858 100 20 255");
    Send(Wnd(0, 0), kCheckSignal);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, expected);
    EXPECT_EQ(boxes[0].text.rfind(std::string(32, 'A') + "\t\t\r\n", 0), 0u);
}

TEST_F(CheckSignal, ProductMode2ReadsTheWindowBackBeforeTheReport) {
    tmodule& m = Member(0, 17, 4, 0, 0x20140212);
    View();
    G_ProductMode = 2;
    m.B_ParamBlock[0] = 0x02;
    m.B_Image[0][1].I_AspectMode = 0x20;
    Block(1, "720p", "450 600 750 1650 260 25 1");
    model.SetMemory(0, 130, 1, 0, {0, 192, 0, 108, 3, 192, 2, 28, 4, 3});
    Send(Wnd(0, 1), kCheckSignal);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Wnd(0, 1)->m_DetectedAspectX, 4);
    EXPECT_EQ(Goal(m.B_Image[0][1]), (std::vector<double>{0.1, 0.1, 0.6, 0.6}));
    // Without its bit in the detect byte the image is not read back.
    m.B_ParamBlock[0] = 0;
    m.B_Image[0][2].I_AspectMode = 0x20;
    const std::vector<double> before = Goal(m.B_Image[0][2]);
    model.SetMemory(0, 130, 2, 0, {0, 192, 0, 108, 3, 192, 2, 28, 4, 3});
    Block(2, "720p", "450 600 750 1650 260 25 1");
    Send(Wnd(0, 2), kCheckSignal);
    EXPECT_EQ(Goal(m.B_Image[0][2]), before);
}

TEST_F(CheckSignal, SignalTypeCodesMapThroughTheTable) {
    Member(0, 15, 4, 0, 0x20080101);
    View();
    std::vector<uint8_t> codes(30, 0);
    codes[0] = 4;
    codes[1] = 99;
    codes[2] = 129;
    codes[3] = 0;
    model.SetMemory(0, 8, 255, 41, codes);
    const char* expected[4] = {"1080i_60Hz/59.94Hz", "Null", "1035i_60Hz", "No_Signal"};
    for (int image = 0; image < 4; ++image) {
        boxes.clear();
        Send(Wnd(0, image), kCheckSignal);
        ASSERT_EQ(boxes.size(), 1u) << image;
        EXPECT_EQ(boxes[0].caption, "Signal Type");
        EXPECT_EQ(boxes[0].text, expected[image]);
    }
}

TEST_F(CheckSignal, OtherTypesAskWhetherThereIsASignal) {
    Member(0, 16);
    View();
    Send(Wnd(0, 1), kCheckSignal);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Check");
    EXPECT_EQ(boxes[0].text, "Have Signal!") << "the board answers the signal query";
    EXPECT_EQ(Count([](CZOL_Net& t) { t.Tessel_Check_Signal(0, 1, 0); }), 1);
}

// The board answers the query with the status of its windows: window 1 has lost its input.
TEST_F(CheckSignal, AWindowWithoutInputShowsNoSignal) {
    Member(0, 3);
    zolemu::ModuleSetup s;
    s.style = 3;
    s.signalStatus = {0x00, 0x40, 0x00, 0x00, 0x00};
    model.SetModule(0, s);
    View();
    const char* expected[2] = {"Have Signal!", "No Signal!"};
    for (int image = 0; image < 2; ++image) {
        boxes.clear();
        Send(Wnd(0, image), kCheckSignal);
        ASSERT_EQ(boxes.size(), 1u) << image;
        EXPECT_EQ(boxes[0].caption, "Check");
        EXPECT_EQ(boxes[0].text, expected[image]);
    }
}

TEST_F(CheckSignal, FourWindowFamiliesDoNothing) {
    Member(0, 9);
    View();
    Send(Wnd(0, 1), kCheckSignal);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(Quiet());
}

} // namespace
} // namespace imagewnd_test::signal_wire_tests
