// The switcher and IP converter test, constructed as an opener would, against switch boxes on the
// converter's port 100 of a loopback address: what each press sends, the RS485 state that outlives
// the dialog, and the RGBHV failure box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "ctrl_zol/port/clock.h"
#include "engineering/ip_converter.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "platform/profile_ini.h"
#include "zolemu/serial_module.h"

namespace engineering_test::ip_converter_tests {
namespace {

using Bytes = std::vector<uint8_t>;
using zolemu::LineRole;

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Each test gets a new box and ini file, while the converter connection, the ini path and the
// switch state are program-wide. TearDown therefore resets the first two, and a test that changes
// the switch state must put it back itself.
class IPConverter : public ::testing::Test {
  protected:
    void SetUp() override {
        // An empty address means the box could not listen, and no press could then reach it.
        address = box.ListenTcp(int(kIPConverterPort));
        ASSERT_FALSE(address.empty());
        // The same address as the program's two switch address globals, so frames for 99 are meant
        // for this box.
        box.SetBoxAddress(99);
        // The path has to be set before the write below, which goes to the file it names.
        G_InitialDataIni = dir.file("JRPInitialdata.ini");
        WritePrivateProfileString(kIPConverterSection, kIPConverterAddressKey, address.c_str(),
                                  G_InitialDataIni.c_str());
    }
    void TearDown() override {
        {
            // The connection is a global and would outlive the test, so it is closed here while
            // the box still runs. The inner block limits the skipped sleeps to the close.
            const ctrl_zol::port::SkipSleepsOnThisThread quick; // the close's two one-second pauses
            G_IPConverterNet.CloseNet_IPConverter();
        }
        box.Stop();
        G_InitialDataIni.clear();
    }
    // The bytes the box received during `press`.
    Bytes During(const std::function<void()>& press, size_t expect) {
        // The box's record keeps growing, so the wait is for the old count plus `expect`. The
        // result is everything after the old count: surplus bytes stay in it and make the caller's
        // comparison fail, and after a timeout it holds just what came.
        const size_t before = box.Received().size();
        press();
        EXPECT_TRUE(box.WaitBytes(before + expect, 2000));
        const Bytes all = box.Received();
        return Bytes(all.begin() + long(before), all.end());
    }
    TempDir dir;
    zolemu::SerialModule box;
    std::string address;
};

TEST_F(IPConverter, PressesSendTheSwitchCommandsAndTheStateOutlivesTheDialog) {
    // The expected values below are counted from this state: input n's A button clears bit n-1 and
    // its B button sets it, so 2A turns 0x0F into 0x0D.
    ASSERT_EQ(G_RS485SwitchState, 0x0F);
    ASSERT_EQ(G_DVISwitchAddress, 99);
    ASSERT_EQ(G_RS485SwitchAddress, 99);
    {
        D_IPConverter d;
        guikit::RunModal(d, [&](CDialog&) {
            guikit::Click(&d, D_IPConverter::IDC_CONNECT);
            EXPECT_EQ(G_IPConverterNet.IsOnline(), 1);
            box.SetRole(LineRole::Rs485Switcher);
            // The frame is 55 AA, the address and its complement (63 9C), then the command and its
            // complement: 0x80 | 0x0D = 0x8D, followed by 0x72.
            EXPECT_EQ(During([&] { guikit::Click(&d, D_IPConverter::IDC_INPUT2A); }, 6),
                      (Bytes{0x55, 0xAA, 0x63, 0x9C, 0x8D, 0x72}));
            EXPECT_EQ(G_RS485SwitchState, 0x0D);
            // Each press sends the whole state.
            struct Press {
                UINT id;
                BYTE state;
            } presses[] = {{D_IPConverter::IDC_INPUT4A, 0x05}, {D_IPConverter::IDC_INPUT1A, 0x04},
                           {D_IPConverter::IDC_INPUT2B, 0x06}, {D_IPConverter::IDC_INPUT3A, 0x02},
                           {D_IPConverter::IDC_INPUT3B, 0x06}, {D_IPConverter::IDC_INPUT1B, 0x07},
                           {D_IPConverter::IDC_INPUT4B, 0x0F}, {D_IPConverter::IDC_INPUT2A, 0x0D}};
            // The state carries over from press to press, so the table's order matters: 4A takes
            // 0x0D to 0x05, then 1A takes that to 0x04.
            for (const Press& p : presses) {
                const Bytes sent = During([&] { guikit::Click(&d, p.id); }, 6);
                // Stops here on a short frame, since sent[4] would otherwise read past its end.
                ASSERT_EQ(sent.size(), 6u) << p.id;
                EXPECT_EQ(sent[4], 0x80 | p.state) << p.id;
                EXPECT_EQ(G_RS485SwitchState, p.state) << p.id;
            }
            box.SetRole(LineRole::DviSwitcher);
            // The DVI command is the bare input number, 0 or 1, without the 0x80 of the RS485
            // command.
            EXPECT_EQ(During([&] { guikit::Click(&d, D_IPConverter::IDC_DVI0); }, 6),
                      (Bytes{0x55, 0xAA, 0x63, 0x9C, 0x00, 0xFF}));
            EXPECT_EQ(During([&] { guikit::Click(&d, D_IPConverter::IDC_DVI1); }, 6),
                      (Bytes{0x55, 0xAA, 0x63, 0x9C, 0x01, 0xFE}));
            guikit::SaveScreenshot(&d, "ip_converter");
            d.EndDialog(IDOK);
        });
    }
    EXPECT_EQ(G_RS485SwitchState, 0x0D) << "program-wide";
    // Puts back the value asserted at the start, so that the test can run again in the same
    // process.
    G_RS485SwitchState = 0x0F;
}

// Updata sends "input*output%"; only a failure shows the box's reply (three characters) under the
// program's title, without an icon.
TEST_F(IPConverter, UpdataRoutesTheRGBHVBoxAndShowsOnlyAFailure) {
    D_IPConverter d;
    guikit::RunModal(d, [&](CDialog&) {
        guikit::Click(&d, D_IPConverter::IDC_CONNECT);
        box.SetRole(LineRole::RgbhvSwitcher);
        guikit::TypeText(&d, D_IPConverter::IDC_RGBHV_INPUT, "3");
        guikit::TypeText(&d, D_IPConverter::IDC_RGBHV_OUTPUT, "5");
        {
            guikit::DialogAnswers answers;
            // The reply is queued before the press, so that it is ready when the command arrives.
            box.QueueText(Text("Out5 In3 All %"));
            EXPECT_EQ(During([&] { guikit::Click(&d, D_IPConverter::IDC_UPDATA); }, 4), Text("3*5%"));
            EXPECT_TRUE(answers.Asked().empty());
        }
        // A new recorder, so that the single box expected below can come from the second press
        // alone.
        guikit::DialogAnswers answers;
        box.QueueText(Text("E12\r"));
        EXPECT_EQ(During([&] { guikit::Click(&d, D_IPConverter::IDC_UPDATA); }, 4), Text("3*5%"));
        ASSERT_EQ(answers.Asked().size(), 1u);
        // The reply's closing "\r" is not part of the text shown.
        EXPECT_EQ(answers.Asked()[0].text, "E12");
        // 0xF0 covers the icon bits of the message box flags.
        EXPECT_EQ(answers.Asked()[0].flags & 0xF0, 0u) << "no icon";
        d.EndDialog(IDOK);
    });
}

} // namespace
} // namespace engineering_test::ip_converter_tests
