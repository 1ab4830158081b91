// The BIOS version list: sites by connection mode, the texts it holds, and the HYD rows of the
// connected ZOL-8000 read from an emulated module.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/emulator_link.h"
#include "engineering/display_bios_version.h"
#include "guikit/gui_kit.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "startup/detection_state.h"
#include "zolemu/emulator.h"
#include "zolemu/module_model.h"

namespace display_bios_version_tests {

namespace {

// Fills the global module tables by hand, opens the BIOS version dialog and compares the texts,
// headings, column widths and layout it shows. Every test starts from SetUp's two online links
// with no modules found. The row tests register modules with Found and read the list through Rows,
// which runs the dialog modally and copies its contents out before closing it. The network test
// also connects link 1 to the emulator first, because the HYD rows come from there. The sizing
// test opens the dialog itself to measure its controls.
class BIOSVersionList : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearModuleTable();
        MarkAllModulesEmpty();
        // Found uses these counts as its next free slot, so they must be zero before a test
        // registers modules.
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        G_LinkCount = 2;
        G_CommMode = 0;
        G_SimulationMode = 0;
        G_ProductMode = 0;
        G_V = {1, 0, 0};
        G_ZOLNet[1].m_IsOnline = G_ZOLNet[2].m_IsOnline = 1;
    }
    // The link is disconnected while the emulator still runs, and this happens even after tests
    // that never connected.
    void TearDown() override {
        DisconnectDataLink(G_ZOLNet[1]);
        emu.Stop();
        G_ZOLNet[1].m_IsOnline = G_ZOLNet[2].m_IsOnline = 0;
        G_LinkCount = 0;
        G_CommMode = 1;
        G_SimulationMode = 0;
    }
    // Appends the module to the link's found list. The id counts from zero while the list shows it
    // one higher, so id 3 appears as ID4.
    void Found(int link, int id, int type, const std::string& text) {
        G_Module[link][id].I_Style = type;
        G_Module[link][id].B_BIOSText = text;
        G_FoundID[link][G_FoundCount[link]++] = id;
    }
    // Rows as "site | text"; the columns' widths.
    std::vector<std::string> Rows(const std::string& screenshot = "") {
        std::vector<std::string> rows;
        D_DisplayBIOSVersion d(nullptr);
        guikit::RunModal(d, [&](CDialog&) {
            for (int i = 0; i < d.m_List->GetItemCount(); ++i)
                rows.push_back(d.m_List->GetItemText(i, 0) + " | " + d.m_List->GetItemText(i, 1));
            // Kept in members because the dialog is gone when the test checks them; each call of
            // Rows overwrites them.
            widths[0] = d.m_List->GetColumnWidth(0);
            widths[1] = d.m_List->GetColumnWidth(1);
            headings = d.m_List->GetColumnHeading(0) + " | " + d.m_List->GetColumnHeading(1);
            if (!screenshot.empty()) guikit::SaveScreenshot(&d, screenshot);
            // Export is pressed while the list is filled, but nothing it produces is checked here.
            guikit::Click(&d, 1784);
            guikit::Click(&d, IDOK);
        });
        return rows;
    }
    int widths[2] = {};
    std::string headings;
    zolemu::Emulator emu;
};

TEST_F(BIOSVersionList, SerialSitesShortTextsAndOfflineLinks) {
    Found(1, 0, 15, "CB BIOS:N5.00.01 04/01/2006--MB-D BIOS:D1.00.00 04/01/2006");
    // Two characters are too few to count as a version text, so the row still appears but with the
    // unavailable message.
    Found(1, 3, 12, "ab");
    Found(2, 1, 13, "CB BIOS:N5.00.01 01/15/2009--MB BIOS:M1");
    G_ZOLNet[2].m_IsOnline = 0; // contributes no rows
    EXPECT_EQ(
        Rows("bios_version_list_serial"),
        (std::vector<std::string>{"COM1 ID1 | CB BIOS:N5.00.01 04/01/2006--MB-D BIOS:D1.00.00 04/01/2006",
                                  "COM1 ID4 | Not Available for this Model"}));
    EXPECT_EQ(headings, "Module Site | BIOS Version");
    EXPECT_EQ(widths[0], 100);
    EXPECT_EQ(widths[1], 1450);

    G_SimulationMode = 1; // every text unavailable
    EXPECT_EQ(Rows()[0], "COM1 ID1 | Not Available for this Model");
}

TEST_F(BIOSVersionList, NetworkSitesAndTheHYDRowsOfTheConnectedModule) {
    ASSERT_TRUE(emu.Start());
    zolemu::ModuleModel model(emu);
    ASSERT_TRUE(ConnectDataLink(G_ZOLNet[1], emu, 3000));
    G_CommMode = 1;
    G_ProductMode = 1;
    G_LinkCount = 1;
    G_LinkAddressText[1] = "127.0.0.1";
    Found(1, 2, 17, "CB BIOS:N6.00.00 08/05/2011--UB-FPGA:F1");
    G_Module[1][2].AudioStateBit7 = 1;
    G_Module[1][2].B_SubType = 3;
    // Link 1, module 2 has to agree in the found list, here, in G_V and in the model's record list
    // below.
    G_ConnectToPcID[1] = 2;
    G_V = {1, 2, 0};
    G_ZOLNet[1].m_Style[2] = 17;
    // The date as hex digits, year first: 0x20110805 matches the 08/05/2011 in the module's text.
    G_ZOLNet[1].m_BIOSver[2] = 0x20110805;
    std::vector<uint8_t> list; // 21-byte records; the library counts them
    for (int j = 0; j < 3; ++j) {
        std::string text = "HYD-V1.0" + std::to_string(j) + " 05/06/2011";
        // "HYD-V1.00 05/06/2011" already fills the 20 bytes, so a record carries no terminating
        // zero. With the leading id byte that makes 21, and three records make 63 bytes. Ids 4 to
        // 6 are shown as 5 to 7.
        text.resize(20, '\0');
        list.push_back(static_cast<uint8_t>(4 + j));
        list.insert(list.end(), text.begin(), text.end());
    }
    model.SetRecordList(2, list);
    const std::vector<std::string> rows = Rows("bios_version_list_network");
    EXPECT_EQ(widths[0], 140);
    EXPECT_EQ(widths[1], 1100);
    EXPECT_EQ(rows,
              (std::vector<std::string>{"IP:127.0.0.1 ID:3 | CB BIOS:N6.00.00 08/05/2011--UB-FPGA:F1",
                                        "HYD ID:5 | HYD-V1.00 05/06/2011", "HYD ID:6 | HYD-V1.01 05/06/2011",
                                        "HYD ID:7 | HYD-V1.02 05/06/2011"}));

    // The one row left is the module's own, which comes from the module table and not from the
    // emulator.
    model.SetRecordList(2, {}); // no entries: no rows
    EXPECT_EQ(Rows().size(), 1u);
}

// Where a control lies in the dialog's client area.
RECT ClientRectOf(CDialog& d, int id) {
    RECT r;
    d.GetDlgItem(id)->GetWindowRect(&r);
    // Turns screen coordinates into client ones, so the expected positions hold wherever the
    // dialog stands.
    d.ScreenToClient(&r);
    return r;
}

// A resized dialog places the list (cx-20 by cy-50) and the buttons 25 pixels above its bottom: OK
// at right-150, Cancel at right-80, Export at 10; a screen narrower than the dialog moves it to the
// top left corner at the screen's width.
TEST_F(BIOSVersionList, SizedToItsClientAndMovedOntoANarrowScreen) {
    Found(1, 0, 13, "CB BIOS:N5.00.01 01/15/2009");
    G_LinkCount = 1;
    struct Case {
        int screen;
        bool moved;
    };
    const int savedScreen = G_ScreenWidth;
    for (const Case c : {Case{4000, false}, Case{400, true}}) {
        SCOPED_TRACE(c.screen);
        // Set before the dialog is constructed, so that it opens against this width.
        G_ScreenWidth = c.screen;
        D_DisplayBIOSVersion d(nullptr);
        guikit::RunModal(d, [&](CDialog& dlg) {
            RECT window, client;
            dlg.GetWindowRect(&window);
            dlg.GetClientRect(&client);
            if (c.moved) {
                EXPECT_EQ(window.left, 0);
                EXPECT_EQ(window.top, 0);
                EXPECT_EQ(client.Width(), 400);
            }
            // Checks the layout as opened, then at 700 by 320, where the list is 680 by 270, OK is
            // at 550, Cancel at 620 and the buttons' top at 295.
            for (const SIZE size : {SIZE{client.Width(), client.Height()}, SIZE{700, 320}}) {
                if (size.cx == 700) {
                    // MoveWindow takes the outer size, so the frame's share, window less client,
                    // is added to reach the wanted client area.
                    dlg.MoveWindow(window.left, window.top, 700 + window.Width() - client.Width(),
                                   320 + window.Height() - client.Height());
                    guikit::ProcessEvents();
                }
                RECT now;
                dlg.GetClientRect(&now);
                // The offsets below are computed from the wanted size, so they mean something only
                // if the dialog really took it.
                ASSERT_EQ(now.Width(), size.cx);
                const RECT list = ClientRectOf(dlg, 1124);
                EXPECT_EQ(list.Width(), size.cx - 20);
                EXPECT_EQ(list.Height(), size.cy - 50);
                EXPECT_EQ(ClientRectOf(dlg, IDOK).left, size.cx - 150);
                EXPECT_EQ(ClientRectOf(dlg, IDCANCEL).left, size.cx - 80);
                EXPECT_EQ(ClientRectOf(dlg, 1784).left, 10);
                for (int id : {IDOK, IDCANCEL, 1784})
                    EXPECT_EQ(ClientRectOf(dlg, id).top, size.cy - 25) << id;
            }
            if (c.moved) guikit::SaveScreenshot(&dlg, "bios_version_list_sized");
            guikit::Click(&dlg, IDOK);
        });
    }
    // A failed ASSERT inside the lambda leaves only the lambda, so this restore is still reached
    // once RunModal returns.
    G_ScreenWidth = savedScreen;
}

} // namespace

} // namespace display_bios_version_tests
