// The GPI Definitions dialog against an emulated module: the pin masks it stores, the definitions
// it sends (RUV_ANY type 7), the direction check and the Module.sys uploads and burns.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "guikit/gui_kit.h"
#include "moduledb/emulated_link.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "osd/gpi_definitions.h"

namespace gpi_definitions_tests {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using D = D_GPIDefinitions;

// The link, module and command byte that the helpers and tests below share. kId is also written to
// G_MasterID when a test makes the module the PC board.
constexpr int kLink = 6;
constexpr int kId = 2;
constexpr uint8_t kAny = 0x82;

// Drives the dialog over one emulated link. A test first calls Module to register the module and
// fill its record, then Run to script the dialog and close it, and afterwards compares the masks
// in B_GPI with the frames the emulator received. Module has to come before Run, because Run
// builds the mirror folders from the type stored in the record. The answers member collects the
// message boxes raised, which is how a test shows that an error did or did not appear.
class GPIDefinitions : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { link.Start(kLink); }
    static void TearDownTestSuite() { link.Stop(); }

    void SetUp() override {
        ClearModuleTable();
        // The process ID in the name keeps test processes running side by side out of each other's
        // tree, and the remove_all below drops what an earlier process with the same ID may have
        // left.
        root_ = fs::temp_directory_path() / ("gpi_definitions_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        G_DataRoot = root_.string();
        G_MasterID[kLink] = 0;
        G_LinkAddressText[kLink] = "127.0.0.1";
    }
    // These globals are process-wide and would leak into the next test. G_V in particular is not
    // reset by SetUp, only here.
    void TearDown() override {
        G_DataRoot.clear();
        G_MasterID[kLink] = 0;
        G_V = {};
        ClearModuleTable();
        fs::remove_all(root_);
    }

    // A module of `type` with its BIOS date, the status byte its GPIO status read answers, and a
    // mirror copy of Module.sys for each sub-ID.
    tmodule& Module(int type, DWORD bios, uint8_t status = 0, int subIds = 1) {
        link.Module(kId, type);
        G_ZOLNet[kLink].m_BIOSver[kId] = bios;
        tmodule& m = G_Module[kLink][kId];
        m.I_Style = type;
        m.B_SubIdCount = BYTE(subIds);
        m.B_ImageCount[0] = 8;
        Bytes block(243, 0);
        // The dialog's direction check finds the status in byte 72 of this block. The tests use
        // 0x80 for a module that reports outputs and 0x00 for one that reports inputs.
        block[72] = status;
        link.model->SetMemory(kId, 8, 0xFF, 0, block);
        return m;
    }
    // Mirror copies of Module.sys for each sub-ID, in the folders the module's record names.
    void Mirrors() {
        // Set before the lookups below, which are passed the type, module and sub-ID but no link.
        G_V.G_nCom = kLink;
        // Four copies are written whatever the record's sub-ID count is, so uploads for the other
        // sub-IDs find their source too.
        for (int s = 0; s < 4; ++s) {
            std::string folder;
            GetModuleTempFolder(BYTE(G_Module[kLink][kId].I_Style), kId, BYTE(s), &folder);
            fs::create_directories(folder);
            // The name is appended without a separator, so the folder text must end in one for the
            // file to land inside the directory just created.
            std::ofstream(folder + "Module.sys", std::ios::binary) << std::string(300, '\0');
        }
    }

    // Writes the mirror copies, opens the dialog, runs the script and then clicks the button. A
    // button of 0 clicks nothing and leaves closing to the script. The result is the dialog's own,
    // so tests can tell OK from Cancel.
    INT_PTR Run(const std::function<void(CDialog&)>& script, int button = IDOK, int subId = 0) {
        Mirrors();
        D d(nullptr, kLink, kId, subId);
        return guikit::RunModal(d, [&](CDialog& dlg) {
            if (script) script(dlg);
            if (button) guikit::Click(&dlg, button);
        });
    }

    // (payload, sub-ID) of every RUV_ANY type 7 the module received: the link sends the four bytes
    // to family 15, tally, preset and flags with the sub-ID to types 18 and 20, preset and flags with
    // the sub-ID to type 19.
    std::vector<std::pair<Bytes, int>> Definitions() const {
        // These two values fix the expected frame length: command, type, n payload bytes and
        // perhaps a sub-ID. Type 15 gives 2 + 4 = 6 bytes, type 19 gives 2 + 2 + 1 = 5 and type 20
        // gives 2 + 3 + 1 = 6.
        const int type = G_Module[kLink][kId].I_Style;
        const bool sid = type == 19 || type == 20;
        const std::size_t n = type == 19 ? 2 : type == 18 || type == 20 ? 3 : 4;
        std::vector<std::pair<Bytes, int>> out;
        // The length must match exactly, so a definition sent in another type's form is left out
        // and shows up as a wrong count in the test. Forms without a sub-ID are listed with -1.
        for (const auto& f : link.emu->Frames())
            if (f.valid && f.data.size() == 2 + n + (sid ? 1 : 0) && f.data[0] == kAny && f.data[1] == 7)
                out.emplace_back(Bytes(f.data.begin() + 2, f.data.begin() + 2 + std::ptrdiff_t(n)),
                                 sid ? int(f.data.back()) : -1);
        return out;
    }
    // Counts valid frames by their first data byte; the empty check must come before data[0] is
    // read.
    int Count(uint8_t sub) const {
        int n = 0;
        for (const auto& f : link.emu->Frames())
            n += f.valid && !f.data.empty() && f.data[0] == sub;
        return n;
    }

    static bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    static bool Visible(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowVisible(); }

    static inline emulated_link::Link link;
    fs::path root_;
    guikit::DialogAnswers answers;
};

// In each mask pin n is bit n - 1, and a pin belongs to one of tally, preset or trigger at a time.
// The first run moves pins 1 to 4 from tally to preset, so 0x0F becomes 0 and the presets become
// 0xFF. In the second run the two triggers take pins 2 and 8, mask 0x82, which leaves 0xFF less
// 0x82 = 0x7D for the presets.
TEST_F(GPIDefinitions, PinsOnPresetWithInputsAndTwoClockTriggers) {
    tmodule& m = Module(15, 0x20070101, 0x00);
    m.B_GPI[0] = 0x0F; // tallies before
    m.B_GPI[3] = 0x01;
    ASSERT_EQ(Run([&](CDialog& d) {
                  EXPECT_EQ(d.IsDlgButtonChecked(D::TallyId(1)), BST_CHECKED); // from the record
                  for (int pin = 1; pin <= 8; ++pin)
                      guikit::Click(&d, D::PresetId(pin));
                  guikit::Click(&d, D::IDC_INPUTS);
                  EXPECT_EQ(d.IsDlgButtonChecked(D::TallyId(1)), BST_UNCHECKED); // one radio a pin
              }),
              IDOK);
    EXPECT_EQ(m.B_GPI[1], 0xFF);
    EXPECT_EQ(m.B_GPI[0], 0);
    EXPECT_EQ(m.B_GPI[2], 0);
    EXPECT_EQ(m.B_GPI[3], 0x01);
    const auto sent = Definitions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, (Bytes{0x00, 0xFF, 0x00, 0x01}));
    EXPECT_EQ(Count(0x16), 0); // no Module.sys for this type
    EXPECT_TRUE(answers.Asked().empty());

    // Without this the definition sent by the first run would still be counted below.
    link.emu->ClearRecords();
    ASSERT_EQ(Run([&](CDialog& d) {
                  guikit::Click(&d, D::IDC_COUNT_UP);
                  guikit::Click(&d, D::IDC_NEXT_PRESET_TIME);
              }),
              IDOK);
    EXPECT_EQ(m.B_GPI[2], 0x82);
    EXPECT_EQ(m.B_GPI[1], 0x7D); // pins 2 and 8 left their presets
    ASSERT_EQ(Definitions().size(), 1u);
    EXPECT_EQ(Definitions()[0].first, (Bytes{0x00, 0x7D, 0x82, 0x01}));
}

// Choosing outputs greys the presets but does not clear the three masks; the flags byte alone
// changes, from 0x00 to 0x20. The status is 0x80, so the direction check agrees with the choice.
TEST_F(GPIDefinitions, OutputsKeepTheMasksAndSetBit5) {
    tmodule& m = Module(15, 0x20070101, 0x80);
    m.B_GPI[0] = 0x03;
    m.B_GPI[1] = 0x30;
    m.B_GPI[2] = 0x08;
    ASSERT_EQ(Run([&](CDialog& d) {
                  guikit::Click(&d, D::IDC_OUTPUTS);
                  EXPECT_FALSE(Enabled(d, D::PresetId(1)));
                  EXPECT_TRUE(Enabled(d, D::kTrigger[0]));
              }),
              IDOK);
    EXPECT_EQ(m.B_GPI[0], 0x03);
    EXPECT_EQ(m.B_GPI[1], 0x30);
    EXPECT_EQ(m.B_GPI[2], 0x08);
    EXPECT_EQ(m.B_GPI[3], 0x20);
    ASSERT_EQ(Definitions().size(), 1u);
    EXPECT_EQ(Definitions()[0].first, (Bytes{0x03, 0x30, 0x08, 0x20}));
    EXPECT_TRUE(answers.Asked().empty()); // the module reports outputs: no error
}

// The frame goes out before the direction is checked. It therefore carries 0x04, the old flags
// without bit 5, while the record ends at 0x24 again because the module still reports outputs.
// Only the flags are rolled back: the tally on pin 3, bit 2, stays at 0x04.
TEST_F(GPIDefinitions, ADirectionTheModuleDidNotTakeRestoresTheFlags) {
    tmodule& m = Module(15, 0x20070101, 0x80); // the module still reports outputs
    m.B_GPI[3] = 0x20 | 0x04;
    ASSERT_EQ(Run([&](CDialog& d) {
                  guikit::Click(&d, D::IDC_INPUTS);
                  guikit::Click(&d, D::TallyId(3));
              }),
              IDOK); // the dialog still ends with OK
    EXPECT_EQ(m.B_GPI[3], 0x24);
    EXPECT_EQ(m.B_GPI[0], 0x04); // the masks keep what was sent
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Changed GPI/GPO Error!!");
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    EXPECT_EQ(answers.Asked()[0].flags & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
    ASSERT_EQ(Definitions().size(), 1u);
    EXPECT_EQ(Definitions()[0].first, (Bytes{0x04, 0x00, 0x00, 0x04}));
}

// The status is set to 0x80 although inputs are chosen, so a check of it would raise the error
// box. No box together with flags of 0x00 shows that the check was skipped.
TEST_F(GPIDefinitions, WithoutAStatusReadTheNewFlagsStand) {
    // Firmware before 0x20060207 has no status read: the new flags stand and nothing is shown.
    tmodule& m = Module(15, 0x20060206, 0x80);
    m.B_GPI[3] = 0x20;
    ASSERT_EQ(Run([&](CDialog& d) { guikit::Click(&d, D::IDC_INPUTS); }), IDOK);
    EXPECT_EQ(m.B_GPI[3], 0x00);
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_EQ(Definitions().size(), 1u);
}

// The dialog is opened on sub-ID 1 to make the sending order visible: 1 comes first, then 0, 2 and
// 3. A stored count of 9 must not lead to more than four definitions or four uploads.
TEST_F(GPIDefinitions, RUV8001WithFourSubIdsUploadsEachAndSendsTheOthers) {
    tmodule& m = Module(20, 0x20090101, 0x00, 4);
    m.B_SubType = 3;
    m.B_SubIdCount = 9; // bounded to four sub-IDs
    m.B_GroupIndex[0] = 1;
    ASSERT_EQ(Run(
                  [&](CDialog& d) {
                      for (int k = 0; k < 4; ++k) {
                          EXPECT_TRUE(Visible(d, D::kLeftSubid[k]));
                          EXPECT_TRUE(Enabled(d, D::kLeftSubid[k])) << k; // inputs: all four sub-IDs
                          EXPECT_FALSE(Enabled(d, D::kRightSubid[k])) << k;
                      }
                      EXPECT_EQ(d.GetDlgItemText(D::TallyId(3)), "Tally1");
                      EXPECT_EQ(d.GetDlgItemText(D::PresetId(4)), "Preset2");
                      EXPECT_FALSE(Enabled(d, D::IDC_COUNT_UP));
                      guikit::Click(&d, D::PresetId(1));
                  },
                  IDOK, 1),
              IDOK);
    const auto sent = Definitions();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].second, 1); // the dialog's sub-ID first, then the three others
    EXPECT_EQ(sent[1].second, 0);
    EXPECT_EQ(sent[2].second, 2);
    EXPECT_EQ(sent[3].second, 3);
    for (const auto& s : sent)
        EXPECT_EQ(s.first, (Bytes{0x00, 0x01, 0x00})); // tally, preset, flags
    EXPECT_EQ(Count(0x16), 4);                         // four Module.sys uploads, each burned
    EXPECT_TRUE(link.store->File(kId, "Module.sys").has_value());
}

// The list is built from the group indexes 5, 2, 5, 0: duplicates collapse, the rest is sorted and
// shown one higher, giving 1, 3 and 6. The stored group 2 therefore selects row 1, and picking row
// 2 stores group 5, not the text 6.
TEST_F(GPIDefinitions, TEQ8000PresetsAreCheckBoxesAndTheGroupIsStored) {
    tmodule& m = Module(19, 0x20090101, 0x00, 4);
    const BYTE groups[4] = {5, 2, 5, 0};
    std::memcpy(m.B_GroupIndex, groups, 4);
    m.B_TEQGroupSel = 2;
    m.B_GPI[1] = 0x01;
    ASSERT_EQ(Run([&](CDialog& d) {
                  auto* combo = d.Control<CComboBox>(D::IDC_GROUP);
                  ASSERT_EQ(combo->GetCount(), 3);
                  EXPECT_EQ(combo->GetLBText(0), "1");
                  EXPECT_EQ(combo->GetLBText(1), "3");
                  EXPECT_EQ(combo->GetLBText(2), "6");
                  EXPECT_EQ(combo->GetCurSel(), 1);
                  EXPECT_FALSE(Enabled(d, D::TallyId(1)));
                  EXPECT_FALSE(Enabled(d, D::IDC_OUTPUTS));
                  // The record starts with pin 1 set. Adding pins 2 and 3 gives 0x07, and the
                  // second click on pin 1 takes it away again, leaving 0x06.
                  guikit::Click(&d, D::PresetId(2));
                  guikit::Click(&d, D::PresetId(3));
                  guikit::Click(&d, D::PresetId(1)); // a check box: clicking again clears it
                  EXPECT_EQ(d.IsDlgButtonChecked(D::PresetId(2)), BST_CHECKED);
                  EXPECT_EQ(d.IsDlgButtonChecked(D::PresetId(1)), BST_UNCHECKED);
                  guikit::PickRow(&d, D::IDC_GROUP, 2);
              }),
              IDOK);
    EXPECT_EQ(m.B_GPI[1], 0x06);
    EXPECT_EQ(m.B_TEQGroupSel, 5);
    EXPECT_EQ(Count(0x16), 1); // one Module.sys: the TEQ layout burns in mode 0
    ASSERT_EQ(Definitions().size(), 1u);
}

// Starts from flags 0xC0. Pressing OK without touching anything still rewrites them: bit 7 is
// dropped in both passes, and bit 6 survives only when the module is not the PC board.
TEST_F(GPIDefinitions, IndependentOnlyOffThePcBoardAndSyncNever) {
    for (const bool pcBoard : {false, true}) {
        tmodule& m = Module(15, 0x20070101, 0x00);
        // The module counts as the PC board when the link's master ID equals its own.
        G_MasterID[kLink] = pcBoard ? kId : 0;
        m.B_GPI[3] = 0xC0;
        ASSERT_EQ(Run([&](CDialog& d) {
                      EXPECT_FALSE(Enabled(d, D::IDC_SYNC_TO_MASTER));
                      EXPECT_EQ(Enabled(d, D::IDC_INDEPENDENT), !pcBoard);
                      EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_INDEPENDENT),
                                pcBoard ? BST_UNCHECKED : BST_CHECKED);
                  }),
                  IDOK);
        EXPECT_EQ(m.B_GPI[3], pcBoard ? 0x00 : 0x40) << pcBoard;
        m.B_GPI[3] = 0x40;
        // The check box is disabled on the PC board, so clearing it by a click is tried only in
        // the other pass.
        if (!pcBoard) {
            Run([&](CDialog& d) { guikit::Click(&d, D::IDC_INDEPENDENT); });
            EXPECT_EQ(m.B_GPI[3], 0x00); // unchecked: bit 6 cleared
        }
    }
}

// Opens three layouts and leaves by Cancel; apart from the window title, only the saving of each
// picture is checked.
TEST_F(GPIDefinitions, Screenshots) {
    for (const int type : {17, 19, 20}) {
        tmodule& m = Module(type, 0x20090101, 0x00, type == 17 ? 1 : 4);
        m.B_SubType = type == 20 ? 3 : 0;
        m.B_GPI[0] = 0x05;
        m.B_GPI[1] = 0x0A;
        Run(
            [&](CDialog& d) {
                EXPECT_EQ(d.GetWindowText(), "GPI Definitions ");
                EXPECT_FALSE(
                    guikit::SaveScreenshot(&d, "gpi_definitions_type" + std::to_string(type)).empty());
            },
            IDCANCEL);
    }
}

} // namespace

} // namespace gpi_definitions_tests
