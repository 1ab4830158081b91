// Set Default To EEPROM against a chain of emulated modules on a pseudo-terminal: the reset goes
// to the typed link object and module ID only after the user confirms it, and a COM value outside
// the link objects is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/serial_line.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "startup/set_default_eeprom.h"
#include "zolemu/serial_module.h"

namespace set_default_eeprom_tests {

namespace {

constexpr int kCom = 6;
constexpr uint8_t kReset = 0x75;

class SetDefaultEeprom : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(PlugSerialLine(dev, kCom));
        CCOM& com = G_COM[kCom];
        ASSERT_EQ(com.OpenCOM_IPConverter(kCom, 9600), 1);
        com.m_ComPort = kCom;
        for (int id : {0, 4}) {
            com.m_Style[id] = 13;
            zolemu::ChainModule m;
            m.id = static_cast<uint8_t>(id);
            m.style = 13;
            dev.AddModule(m);
        }
    }
    void TearDown() override {
        G_COM[kCom].m_hComm.Close();
        G_COM[kCom].m_Style[0] = G_COM[kCom].m_Style[4] = 0;
        dev.Stop();
    }
    // Module IDs that received the reset, in order.
    std::vector<int> Resets() {
        std::vector<int> ids;
        for (const auto& f : dev.Frames())
            if (f.valid && !f.data.empty() && f.data[0] == kReset) ids.push_back(f.id);
        return ids;
    }
    // Types the two values (empty: left as shown), presses Set `presses` times, then OK.
    void Run(const std::string& com, const std::string& id, int presses,
             std::vector<std::string>* shown = nullptr) {
        D_SetDefaultToEEPROM d(nullptr);
        guikit::RunModal(d, [&](CDialog& dlg) {
            if (shown) *shown = {dlg.GetDlgItemText(1418), dlg.GetDlgItemText(1016)};
            if (!com.empty()) guikit::TypeText(&dlg, 1418, com);
            if (!id.empty()) guikit::TypeText(&dlg, 1016, id);
            for (int i = 0; i < presses; ++i)
                guikit::Click(&dlg, 1438);
            guikit::Click(&dlg, IDOK);
        });
    }

    zolemu::SerialModule dev;
};

TEST_F(SetDefaultEeprom, SetAsksThenResetsTheTypedModule) {
    guikit::DialogAnswers answers;
    answers.Push(IDYES);
    answers.Push(IDNO);
    answers.Push(IDYES);
    Run(std::to_string(kCom), "4", 3);
    EXPECT_EQ(Resets(), (std::vector<int>{4, 4})) << "the answer No sends nothing";
    ASSERT_EQ(answers.Asked().size(), 3u);
    EXPECT_EQ(answers.Asked()[0].caption, "WARNING");
    EXPECT_EQ(answers.Asked()[0].text, "Set module ID 4 on COM 6 to its EEPROM defaults?");
}

TEST_F(SetDefaultEeprom, OkAndCancelSendNothing) {
    guikit::DialogAnswers answers;
    std::vector<std::string> shown;
    Run("", "", 0, &shown);
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "0"}));
    D_SetDefaultToEEPROM d(nullptr);
    guikit::RunModal(d, [](CDialog& dlg) { guikit::Click(&dlg, IDCANCEL); });
    EXPECT_TRUE(Resets().empty());
    EXPECT_TRUE(answers.Asked().empty());
}

TEST_F(SetDefaultEeprom, ACOMValueOutsideTheLinkObjectsIsRefused) {
    guikit::DialogAnswers answers;
    Run("11", "4", 1);
    Run("4000000000", "4", 1);
    EXPECT_TRUE(Resets().empty());
    ASSERT_EQ(answers.Asked().size(), 3u);
    EXPECT_EQ(answers.Asked()[0].text, "Please enter a COM value from 0 to 10.");
    EXPECT_EQ(answers.Asked()[1].text, "Please enter a positive integer.");
    // Both values stayed as constructed (0): the question names them and is answered No.
    EXPECT_EQ(answers.Asked()[2].text, "Set module ID 0 on COM 0 to its EEPROM defaults?");
}

// A value that is not a number is prompted for; Set goes on with the values read last.
TEST_F(SetDefaultEeprom, ANonNumericEntryKeepsTheLastValues) {
    guikit::DialogAnswers answers;
    answers.Push(IDOK);
    answers.Push(IDYES);
    Run(std::to_string(kCom), "x", 1);
    ASSERT_GE(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[0].text, "Please enter a positive integer.");
    EXPECT_EQ(Resets(), (std::vector<int>{0}));
}
} // namespace

} // namespace set_default_eeprom_tests
