// The factory test dialog, created as the Option panel creates it, on link 1 against an emulated
// board whose modules (IDs 0 to 14, type 13 unless a test says otherwise) keep their chips' registers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/emulator_link.h"
#include "common/temp_dir.h"
#include "engineering/korvane_test.h"
#include "guikit/gui_kit.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "platform/data_root.h"
#include "startup/detection_state.h"
#include "zolemu/chip_writes.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace korvane_fixture {

using Bytes = std::vector<uint8_t>;
using zolemu::ChipWrite;

constexpr int kLink = 1, kID = 2;
constexpr int kWord = 1179, kBroadcast = 1180, kFor9135 = 1181, kSID = 1685;
// kAddress, kValue and kBar share a row index from 0 to 2: row 1 is address 1444, value 1449 and
// bar 1655.
constexpr int kProcess[4] = {1645, 1651, 1653, 1654};
constexpr int kAddress[3] = {1442, 1444, 1451}, kValue[3] = {1443, 1449, 1452}, kDec[3] = {1448, 1450, 1453};
constexpr int kBar[3] = {1652, 1655, 1656};

// The tests drive the real dialog and read the results from three places: the frames the emulator
// recorded, the boxes asked and the program's global tables. Those tables outlive a test, so
// TearDown resets what SetUp filled.
class KorvaneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The data root is held in two places, and both are saved here for TearDown to restore.
        savedRoot = GetDataRoot();
        savedDataRoot = G_DataRoot;
        SetDataRoot(root.path());
        G_DataRoot = root.path();
        std::filesystem::create_directories(root.path() + G_DataFolder);
        ASSERT_TRUE(emu.Start());
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink], emu, 3000));
        for (int id = 0; id < 15; ++id)
            Module(id, 13);
        G_ZOLNet[kLink].m_Style[15] = 17;
        // Link, module and a third index of 0, set before the dialog is created so that it starts
        // on module 2 of link 1.
        G_V = {kLink, kID, 0};
        dialog = std::make_unique<D_KorvaneTest>(nullptr);
        ASSERT_TRUE(dialog->Create(D_KorvaneTest::IDD));
        dialog->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // `dialog` is null if an assertion stopped SetUp early. The window goes before its object,
        // and both go before the link is cut.
        if (dialog) dialog->DestroyWindow();
        dialog.reset();
        DisconnectDataLink(G_ZOLNet[kLink]);
        emu.Stop();
        for (int id = 0; id < 15; ++id)
            G_Module[kLink][id].I_Style = 255;
        G_FoundCount[kLink] = 0;
        ResetGroupTable();
        G_DataRoot = savedDataRoot;
        SetDataRoot(savedRoot);
    }
    static void Module(int id, int type) {
        // The type is kept in the link's table and in the module table, and both must agree. A
        // call also resets the firmware version, so a test that needs another one sets it
        // afterwards.
        G_ZOLNet[kLink].m_Style[id] = uint8_t(type);
        G_ZOLNet[kLink].m_BIOSver[id] = 0x20090812;
        G_Module[kLink][id].I_Style = type;
    }
    D_KorvaneTest& D() { return *dialog; }
    void Row(int row, const std::string& address, const std::string& value) {
        D().SetDlgItemText(kAddress[row], address);
        D().SetDlgItemText(kValue[row], value);
    }
    // Decodes the frames recorded so far, so wait for the expected frames first.
    std::vector<ChipWrite> Writes() { return zolemu::ChipWrites(emu.Frames()); }
    // The boxes asked, as "caption: text".
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& r : answers.Asked())
            out.push_back(r.caption + ": " + r.text);
        return out;
    }
    void Scroll(int row, UINT code, int pos = 0) {
        // The position travels in the high 16 bits, so -1 goes out as 0xFFFF. The bar's handle in
        // the last parameter tells the handler which row is meant.
        D().SendMessage(WM_HSCROLL, MAKEWPARAM(code, unsigned(pos) & 0xFFFF),
                        LPARAM(D().GetDlgItem(kBar[row])->GetSafeHwnd()));
    }
    // Command frames of the extended group whose data begins with `sub`.
    std::vector<Bytes> Extended(uint8_t sub) {
        // Raw data and invalid frames are left out, and empty data is ruled out before its first
        // byte is read. With `sub` 0x0E, {0x0E, 1, 2} is kept whole.
        std::vector<Bytes> out;
        for (const auto& f : emu.Frames())
            if (f.valid && !f.rawData && f.group == 0xF && !f.data.empty() && f.data[0] == sub)
                out.push_back(f.data);
        return out;
    }

    TempDir root;
    std::string savedRoot, savedDataRoot;
    zolemu::Emulator emu;
    // `model` and `store` hold on to `emu`, so they are declared after it and destroyed before it.
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model}; // takes the parameter writes' data into the chips' memory
    // Exists before SetUp runs, so a box raised while the dialog is being created is recorded too.
    guikit::DialogAnswers answers;
    std::unique_ptr<D_KorvaneTest> dialog;
};

} // namespace korvane_fixture
