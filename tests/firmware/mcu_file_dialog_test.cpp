// "Special FW Update", constructed as an opener would: Browse checks the MCU file's name, stores it
// under the MCU keys (which the Update BIOS dialog then offers for CB type 6) and shows its version;
// Update does nothing.
#include <fstream>

#include "firmware/mcu_file_dialog.h"
#include "hex_lines.h"
#include "update_bios_fixture.h"

namespace firmware_test::mcu_file_dialog_tests {
namespace {

class SpecialFWUpdate : public UpdateBIOSTest {
  protected:
    // An MCU file holding version text in a data record, lines ended by CR LF.
    std::string McuFile(const std::string& name, const std::string& version) {
        const std::string path = dir.file(name);
        std::string line = HexLine(0x0100, 0, std::vector<int>(version.begin(), version.end()));
        line.pop_back();
        std::ofstream(path, std::ios::binary) << line << "\r\n:00000001FF\r\n";
        return path;
    }
    INT_PTR RunSpecial(const std::function<void(D_SpecialFWUpdate&)>& script) {
        D_SpecialFWUpdate d;
        return guikit::RunModal(d, [&](CDialog& dlg) { script(static_cast<D_SpecialFWUpdate&>(dlg)); });
    }
    static std::string TextOf(CDialog& d, UINT id) { return Text(d, id); }
    // Browse, the file dialog answering `path`.
    static void Browse(D_SpecialFWUpdate& d, guikit::DialogAnswers& answers, const std::string& path) {
        UserDialogAnswer a;
        a.path = path;
        answers.Push(a);
        guikit::Click(&d, D_SpecialFWUpdate::IDC_BROWSE);
    }
};

TEST_F(SpecialFWUpdate, BrowseStoresTheMCUFileThatUpdateBIOSOffersForCBType6) {
    const std::string version = "V2.05.g2011-03-09ab";
    const std::string path = McuFile("KV-RUV8001-MCU-205.hex", version);
    RunSpecial([&](D_SpecialFWUpdate& d) {
        guikit::DialogAnswers answers;
        Browse(d, answers, path);
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].kind, UserDialogRequest::FileOpen);
        EXPECT_EQ(answers.Asked()[0].filter, "Firmware File(*.hex)|*.hex||");
        EXPECT_EQ(TextOf(d, D_SpecialFWUpdate::IDC_PATH), path);
        EXPECT_EQ(TextOf(d, D_SpecialFWUpdate::IDC_VERSION), "Versioc : " + version);
        EXPECT_EQ(d.m_Name, "KV-RUV8001-MCU-205.hex");
        EXPECT_EQ(d.m_Ext, "hex");
        guikit::SaveScreenshot(&d, "mcu_file_dialog");
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(Parsed("MCUpathname"), path);
    EXPECT_EQ(Parsed("MCUname"), "KV-RUV8001-MCU-205.hex");
    EXPECT_EQ(Parsed("MCUext"), "hex");
    Store("SelType", "0");
    Store("SelFirmware", "6");
    Run(1, [&](D_UpdataBIOS& d) {
        EXPECT_EQ(d.m_SelFirmware, 6);
        EXPECT_EQ(Text(d, D_UpdataBIOS::IDC_CB_PATH), path);
        EXPECT_EQ(Text(d, D_UpdataBIOS::IDC_CB_VERSION), "Versioc : " + version);
    });
}

// The prefix compares exactly: in small letters the file is refused and nothing is stored. Update
// changes nothing.
TEST_F(SpecialFWUpdate, ASmallLetterPrefixIsRefusedAndUpdateDoesNothing) {
    const std::string path = McuFile("kv-ruv8001-mcu-205.hex", "V2.05.g2011-03-09ab");
    RunSpecial([&](D_SpecialFWUpdate& d) {
        guikit::DialogAnswers answers;
        Browse(d, answers, path);
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[1].text, "Check firmware file again...");
        EXPECT_EQ(answers.Asked()[1].caption, "Error");
        EXPECT_EQ(TextOf(d, D_SpecialFWUpdate::IDC_PATH), "");
        EXPECT_EQ(TextOf(d, D_SpecialFWUpdate::IDC_VERSION), "");
        guikit::Click(&d, D_SpecialFWUpdate::IDC_UPDATE);
        EXPECT_TRUE(d.IsWindowVisible());
        EXPECT_EQ(answers.Asked().size(), 2u);
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(Parsed("MCUpathname"), "<absent>");
}

} // namespace
} // namespace firmware_test::mcu_file_dialog_tests
