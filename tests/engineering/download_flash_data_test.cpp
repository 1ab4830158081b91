// The flash data viewer against an emulated module: the dump of a bank page as xxd shows it, the
// stepping, the stored bank, the offset field, and the links of the three link kinds.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/emulator_link.h"
#include "common/temp_dir.h"
#include "engineering/download_flash_data.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "platform/profile_ini.h"
#include "zolemu/emulator.h"
#include "zolemu/module_model.h"

namespace download_flash_data_tests {

namespace {

std::vector<uint8_t> BankBytes() {
    std::vector<uint8_t> b(0x400);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(i * 7 + 3);
    b[0x200] = 0x41, b[0x201] = 0x00, b[0x30F] = 0x41;
    return b;
}

// The hex columns of `xxd -s FROM -l 256 -c 16 -g 1` over the bytes, one text per line.
std::vector<std::string> XxdColumns(const TempDir& dir, const std::vector<uint8_t>& bytes, unsigned from) {
    const std::string path = dir.file("bank.bin");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string command = "xxd -s " + std::to_string(from) + " -l 256 -c 16 -g 1 '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
    std::vector<std::string> lines;
    char line[256];
    while (out && std::fgets(line, sizeof line, out.get()))
        lines.push_back(std::string(line).substr(10, 47)); // "00000200: " then 16 "xx " groups
    return lines;
}

// The 16 hex bytes of a dump line, single-spaced as xxd shows them.
std::string HexOf(const std::string& dumpLine) {
    std::string hex = dumpLine.substr(20, 23) + " " + dumpLine.substr(45, 23);
    return hex;
}

class FlashViewer : public ::testing::Test {
  protected:
    void SetUp() override {
        G_InitialDataIni = dir.file("JRPInitialdata.ini");
        ASSERT_TRUE(emu.Start());
        zolemu::ModuleSetup setup;
        setup.style = 15;
        setup.versionText = "N5.00.01 08/31/2007 M1.00.00 08/31/2007 ";
        model.SetModule(0, setup);
        model.SetMemory(0, 6, 3, 0, BankBytes());
        model.SetMemory(0, 6, 4, 0, std::vector<uint8_t>(0x400, 0x44));
    }
    void TearDown() override {
        DisconnectDataLink(G_ZOLNet[2]);
        emu.Stop();
        G_InitialDataIni.clear();
        G_V = {1, 0, 0};
    }
    // The current link (kind 2): link object 2, module 0.
    void AttachCurrent() {
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[2], emu, 3000));
        G_ZOLNet[2].m_Style[0] = 15;
        G_ZOLNet[2].m_BIOSver[0] = 0x20070831;
        G_V = {2, 0, 0};
    }
    std::vector<std::string> Lines(CDialog& d) {
        std::vector<std::string> lines;
        auto* list = d.Control<CListBox>(1557);
        for (int i = 0; i < list->GetCount(); ++i)
            lines.push_back(list->GetText(i));
        return lines;
    }
    void Pick(CDialog& d, int combo, int row) { guikit::PickRow(&d, combo, row); }
    TempDir dir;
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
};

// Bank 3, offset 2: the first Next shows 0x200 to 0x2ff, the second 0x300 on, each after an empty
// line; the bytes are xxd's; 0x41 shows 'A', 0x00 '.'.
TEST_F(FlashViewer, TwoNextsShowTheFirstTwoStepsOfThePageAsXxdDoes) {
    AttachCurrent();
    const std::vector<std::string> first = XxdColumns(dir, BankBytes(), 0x200);
    const std::vector<std::string> second = XxdColumns(dir, BankBytes(), 0x300);
    ASSERT_EQ(first.size(), 16u);
    D_DownloadFlashData d(nullptr, 2, "", 0);
    guikit::RunModal(d, [&](CDialog& dlg) {
        EXPECT_FALSE(dlg.GetDlgItem(1917)->IsWindowEnabled());
        Pick(dlg, 1915, 3);
        Pick(dlg, 1918, 2);
        guikit::Click(&dlg, 1916);
        guikit::Click(&dlg, 1916);
        const std::vector<std::string> lines = Lines(dlg);
        ASSERT_EQ(lines.size(), 34u);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[17], "");
        EXPECT_EQ(lines[1].substr(0, 20), "00000200:00000210   ");
        EXPECT_EQ(lines[16].substr(0, 17), "000002f0:00000300");
        EXPECT_EQ(lines[18].substr(0, 17), "00000300:00000310");
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_EQ(HexOf(lines[1 + i]), first[i]) << i;
            EXPECT_EQ(HexOf(lines[18 + i]), second[i]) << i;
        }
        EXPECT_EQ(lines[1].substr(71, 2), "A.");
        EXPECT_EQ(lines[18].back(), 'A');
        EXPECT_EQ(dlg.Control<CListBox>(1557)->GetCurSel(), 33) << "scrolled to the end";
        guikit::SaveScreenshot(&dlg, "download_flash_data");
        guikit::Click(&dlg, IDOK);
    });
    EXPECT_EQ(G_ZOLNet[2].m_IsOnline, 1) << "the current link is left open";
}

// The bank is stored and selected at the next opening; a bank change restarts at the page base with
// offset 0; typing 300 sets the offset back to 0.
TEST_F(FlashViewer, BankStoredOffsetResetAndTypedPagesBounded) {
    AttachCurrent();
    {
        D_DownloadFlashData d(nullptr, 2, "", 0);
        guikit::RunModal(d, [&](CDialog& dlg) {
            Pick(dlg, 1915, 3);
            Pick(dlg, 1918, 1);
            guikit::Click(&dlg, 1916);
            Pick(dlg, 1915, 4);
            EXPECT_EQ(dlg.Control<CComboBox>(1918)->GetCurSel(), 0);
            guikit::Click(&dlg, 1916);
            const auto lines = Lines(dlg);
            ASSERT_EQ(lines.size(), 34u);
            EXPECT_EQ(lines[18].substr(0, 17), "00000000:00000010");
            EXPECT_EQ(lines[18].substr(20, 5), "44 44");

            auto* offset = static_cast<QComboBox*>(dlg.Control<CComboBox>(1918)->GetWidget());
            offset->lineEdit()->selectAll();
            QTest::keyClicks(offset->lineEdit(), "300");
            EXPECT_EQ(dlg.Control<CComboBox>(1918)->GetCurSel(), 0);
            EXPECT_EQ(dlg.Control<CComboBox>(1918)->GetWindowText(), "0");
            guikit::Click(&dlg, IDOK);
        });
    }
    char stored[16] = {};
    GetPrivateProfileString("DownloadFlashData", "Bank", "", stored, sizeof stored, G_InitialDataIni.c_str());
    EXPECT_STREQ(stored, "4");
    D_DownloadFlashData again(nullptr, 2, "", 0);
    guikit::RunModal(again, [&](CDialog& dlg) {
        EXPECT_EQ(dlg.Control<CComboBox>(1915)->GetCurSel(), 4);
        guikit::Click(&dlg, IDOK);
    });
}

// On the current link each line is labelled with the address it was read from, the typed page's
// too; past the bank's last page Next reads nothing.
TEST_F(FlashViewer, LinesCarryTheAddressReadAndStopAtTheBanksEnd) {
    std::vector<uint8_t> bank(0x10000);
    for (size_t i = 0; i < bank.size(); ++i)
        bank[i] = static_cast<uint8_t>(i >> 8);
    model.SetMemory(0, 6, 5, 0, bank);
    AttachCurrent();
    D_DownloadFlashData d(nullptr, 2, "", 0);
    guikit::RunModal(d, [&](CDialog& dlg) {
        Pick(dlg, 1915, 5);
        auto* offset = static_cast<QComboBox*>(dlg.Control<CComboBox>(1918)->GetWidget());
        offset->lineEdit()->selectAll();
        QTest::keyClicks(offset->lineEdit(), "5");
        guikit::Click(&dlg, 1916);
        auto lines = Lines(dlg);
        ASSERT_EQ(lines.size(), 17u);
        for (unsigned k = 0; k < 16; ++k) {
            char label[20];
            std::snprintf(label, sizeof label, "%.8x:%.8x", 0x500 + 16 * k, 0x510 + 16 * k);
            EXPECT_EQ(lines[1 + k].substr(0, 17), label) << k;
            EXPECT_EQ(lines[1 + k].substr(20, 2), "05") << k;
        }
        guikit::SaveScreenshot(&dlg, "download_flash_data_typed_page");

        Pick(dlg, 1918, 255);
        guikit::Click(&dlg, 1916);
        guikit::Click(&dlg, 1916);
        lines = Lines(dlg);
        ASSERT_GE(lines.size(), 34u);
        EXPECT_EQ(lines[18].substr(0, 17), "0000ff00:0000ff10");
        EXPECT_EQ(lines[33].substr(0, 17), "0000fff0:00010000");
        EXPECT_EQ(lines[33].substr(20, 2), "ff");
        for (size_t i = 34; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], "") << "nothing past the bank: " << lines[i];
        guikit::Click(&dlg, IDOK);
    });
}

// Link kind 1 connects link object 1 to the typed address and closes it on OK and on Cancel; an
// address where nothing answers leaves Next inert.
TEST_F(FlashViewer, NetworkKindOpensAndClosesLinkOne) {
    model.SetBoard(0, 15); // the identification a connect waits for
    for (int close : {0, 1}) {
        D_DownloadFlashData d(nullptr, 1, emu.Address(), 0);
        guikit::RunModal(d, [&](CDialog& dlg) {
            EXPECT_EQ(d.m_bConnected, 1);
            EXPECT_EQ(G_ZOLNet[1].m_IsOnline, 1);
            Pick(dlg, 1915, 3);
            guikit::Click(&dlg, 1916);
            EXPECT_EQ(Lines(dlg).size(), 17u);
            if (close)
                dlg.SendMessage(WM_CLOSE, 0, 0); // the close box: Cancel
            else
                guikit::Click(&dlg, IDOK);
        });
        EXPECT_EQ(d.m_bConnected, 0) << close;
        EXPECT_EQ(G_ZOLNet[1].m_IsOnline, 0) << close;
    }
    D_DownloadFlashData dead(nullptr, 1, "127.0.0.254", 0);
    guikit::RunModal(dead, [&](CDialog& dlg) {
        guikit::Click(&dlg, 1916);
        EXPECT_TRUE(Lines(dlg).empty());
        guikit::Click(&dlg, IDOK);
    });
}

} // namespace

} // namespace download_flash_data_tests
