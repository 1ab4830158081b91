// "set Cb Cr Offset" over an emulated family-9 module on TCP and on a pseudo-terminal: six items at
// 100, each change sent as the fifteen-item adjustment of window 0 or 2, OK's store to flash.
#include <cstdlib>
#include <string>
#include <vector>

#include "common/serial_line.h"
#include "crop_dialog_fixture.h"
#include "output/set_cbcr_offset.h"

namespace output_dialogs::set_cbcr_offset_tests {
namespace {

using D = D_SetCbCrOffset;
using Bytes = std::vector<uint8_t>;
constexpr int kID = 1, kSerialLink = 6, kSerialCom = 7;

// Runs on the suite's TCP link or on a link over the emulator's pseudo-terminal.
class SetCbCrOffset : public OutputDialogs, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        OutputDialogs::SetUp();
        Module({9, 0, 0x20050101}, kID);
        if (Serial()) {
            serial = std::make_unique<zolemu::Emulator>();
            ASSERT_TRUE(PlugSerialLine(*serial, kSerialCom));
            ASSERT_TRUE(OpenSerialLine(G_ZOLNet[kSerialLink], kSerialCom, 115200));
            G_ZOLNet[kSerialLink].m_Style[kID] = 9;
            G_Module[kSerialLink][kID].I_Style = 9;
            G_V.G_nCom = kSerialLink;
        }
        G_V.G_nID = kID;
    }
    void TearDown() override {
        if (serial) {
            CZOL_Net& net = G_ZOLNet[kSerialLink];
            net.m_hComm.Close();
            net.m_bComOpen = 0;
            net.m_Style[kID] = 0;
            serial->Stop();
            serial.reset();
        }
        OutputDialogs::TearDown();
    }
    static bool Serial() { return GetParam(); }
    zolemu::Emulator& Device() { return serial ? *serial : *link.emu; }
    void SetStyle(int style) {
        const int l = Serial() ? kSerialLink : kLink;
        G_ZOLNet[l].m_Style[kID] = static_cast<unsigned char>(style);
        G_Module[l][kID].I_Style = style;
    }
    INT_PTR Open(const std::function<void(D&)>& script) {
        Device().ClearRecords();
        D dialog;
        return guikit::RunModal(dialog, [&](CDialog& d) { script(static_cast<D&>(d)); });
    }
    std::vector<Bytes> Sent() {
        guikit::ProcessEvents(30);
        std::vector<Bytes> out;
        for (const auto& f : Device().Frames())
            if (f.valid && !f.rawData) out.push_back(f.raw);
        return out;
    }
    // 55 AA (ID << 4 | window) ~ 02 FD register value 00.
    static Bytes Item(int window, uint8_t reg, int value) {
        const uint8_t a = uint8_t(kID << 4 | window);
        return {0x55, 0xAA, a, uint8_t(~a), 0x02, 0xFD, reg, uint8_t(value), 0x00};
    }
    static Bytes ToFlash() { return {0x55, 0xAA, 0x1F, 0xE0, 0x01, 0xFE, 0x1B, 0x00}; }

    std::unique_ptr<zolemu::Emulator> serial;
};

// Six items at 100 with "Image1"; "Cb Offset" one line right sends FE 65 for window 0 and back 64;
// after "Image3" "Cr Offset" goes to window 2; OK has the module store them.
TEST_P(SetCbCrOffset, ItemsGoLiveForTheChosenWindowAndOkStoresThem) {
    Open([&](D& d) {
        for (int k = 0; k < D::kItems; ++k) {
            EXPECT_EQ(d.GetDlgItemText(D::kTexts[k]), "100") << k;
            EXPECT_EQ(d.m_Bar[k].GetScrollPos(), 100) << k;
        }
        EXPECT_TRUE(d.IsDlgButtonChecked(D::IDC_IMAGE1));
        EXPECT_FALSE(d.IsDlgButtonChecked(D::IDC_IMAGE3));
        if (!Serial()) {
            guikit::ProcessEvents(30);
            guikit::SaveScreenshot(&d, "set_cbcr_offset");
        }
        ClickScrollBar(d, D::kBars[0], QStyle::SC_ScrollBarAddLine);
        EXPECT_EQ(d.GetDlgItemText(D::kTexts[0]), "101");
        ClickScrollBar(d, D::kBars[0], QStyle::SC_ScrollBarSubLine);
        guikit::Click(&d, D::IDC_IMAGE3);
        EXPECT_FALSE(d.IsDlgButtonChecked(D::IDC_IMAGE1));
        EXPECT_TRUE(d.IsDlgButtonChecked(D::IDC_IMAGE3));
        ClickScrollBar(d, D::kBars[1], QStyle::SC_ScrollBarAddPage);
        ClickScrollBar(d, D::kBars[5], QStyle::SC_ScrollBarSubLine);
        EXPECT_EQ(Sent(), (std::vector<Bytes>{Item(0, 0xFE, 101), Item(0, 0xFE, 100), Item(2, 0xFD, 105),
                                              Item(2, 0xF9, 99)}));
        Device().ClearRecords();
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Sent(), std::vector<Bytes>{ToFlash()});
}

// Home and End on each item's bar keep its offset and send nothing (the right end would be a factory
// offset of 255 sent to the window).
TEST_P(SetCbCrOffset, EdgeCodesKeepEachOffset) {
    Open([&](D& d) {
        ExpectEdgesKeepThePosition(d, std::vector<int>(std::begin(D::kBars), std::end(D::kBars)), Device());
        for (int k = 0; k < D::kItems; ++k)
            EXPECT_EQ(d.GetDlgItemText(D::kTexts[k]), "100") << k;
        guikit::Click(&d, IDCANCEL);
    });
}

// Family 13 gets nothing, live or on OK; Cancel sends nothing more.
TEST_P(SetCbCrOffset, OtherFamiliesGetNothingAndCancelSendsNothing) {
    SetStyle(13);
    Open([&](D& d) {
        ClickScrollBar(d, D::kBars[2], QStyle::SC_ScrollBarAddLine);
        EXPECT_EQ(d.GetDlgItemText(D::kTexts[2]), "101");
        guikit::Click(&d, IDOK);
    });
    EXPECT_TRUE(Sent().empty());
    SetStyle(11);
    Open([&](D& d) {
        ClickScrollBar(d, D::kBars[3], QStyle::SC_ScrollBarAddLine);
        Device().ClearRecords();
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_TRUE(Sent().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, SetCbCrOffset, ::testing::Values(false, true),
                         [](const auto& p) { return std::string(p.param ? "PseudoTerminal" : "Tcp"); });

} // namespace
} // namespace output_dialogs::set_cbcr_offset_tests
