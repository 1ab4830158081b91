// An Option panel built in this process over selection, link and group globals the test sets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "guikit/gui_kit.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/tagwright.h"
#include "startup/detection_state.h"

namespace optionpanel_test {

// Used directly as the index into the link tables, while group members store the link less one.
constexpr int kLink = 1;

// Tests set the globals they need first and call Make() last, because the panel reads them while
// it is being created.
class OptionPanelTest : public ::testing::Test {
  protected:
    // The resets come before AddLink and Module, which build on the cleared counts and tables.
    // Each test therefore starts with link 1 at list position 0 and one module, ID 0 of type 17.
    void SetUp() override {
        ClearModuleTable();
        MarkAllModulesEmpty();
        ResetGroupTable();
        ResetGroupLayoutState();
        G_ProductMode = 0;
        G_CommMode = 1;
        G_SimulationMode = 0;
        G_CurGroup = {};
        G_V = {kLink, 0, 0};
        std::fill(std::begin(G_MasterID), std::end(G_MasterID), 0);
        std::fill(std::begin(G_LinkList), std::end(G_LinkList), 99);
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        G_LinkCount = 0;
        G_LinkScanCount = 0;
        for (auto& t : G_LinkAddressText)
            t.clear();
        G_ZOLNet[kLink].m_IsOnline = 0;
        AddLink(kLink, "192.168.0.10", 1);
        Module(0, 17);
    }
    // The window is destroyed while its D_Option object still exists, and the final event pass
    // handles what the destruction left queued.
    void TearDown() override {
        if (m_panel) m_panel->DestroyWindow();
        m_panel.reset();
        guikit::ProcessEvents();
    }

    // A link that detection went through, with `modules` modules found (listed only when non-zero).
    static void AddLink(int link, const std::string& text, int modules) {
        G_LinkScanCount = std::max(G_LinkScanCount, link);
        G_LinkAddressText[link] = text;
        G_FoundCount[link] = modules;
        for (int i = 0; i < modules; ++i)
            G_FoundID[link][i] = i;
        // The list stays dense and free of duplicates. After link 1, AddLink(2, text, 0) raises
        // only the scan count, and AddLink(3, text, 2) then puts link 3 at list position 1.
        if (modules > 0 && std::find(G_LinkList, G_LinkList + G_LinkCount, link) == G_LinkList + G_LinkCount)
            G_LinkList[G_LinkCount++] = link;
    }
    // Fills the module table only. The found list is left alone, so an ID beyond AddLink's count
    // is not listed as found.
    static tmodule& Module(int id, int type, int subType = 0) {
        tmodule& m = G_Module[kLink][id];
        m.I_Style = type;
        m.B_SubType = static_cast<BYTE>(subType);
        m.B_SubIdCount = 1;
        m.B_SubIdMask = 1;
        return m;
    }

    // The fixture owns the panel, so the reference is valid until TearDown or another Make().
    D_Option& Make() {
        m_panel = std::make_unique<D_Option>();
        EXPECT_TRUE(m_panel->Create());
        m_panel->ShowWindow(SW_SHOW);
        guikit::ProcessEvents(20);
        return *m_panel;
    }
    static RECT ClientRectOf(D_Option& panel, int id) {
        RECT r;
        panel.GetDlgItem(id)->GetWindowRect(&r);
        panel.ScreenToClient(&r);
        return r;
    }

    std::unique_ptr<D_Option> m_panel;
};

// UTF-16LE bytes of a UTF-8 text, as the label fields hold them.
inline std::vector<BYTE> Utf16(const char16_t* text) {
    // The low byte goes first and no terminator is added: u"A" gives 0x41, 0x00.
    std::vector<BYTE> out;
    for (const char16_t* p = text; *p; ++p) {
        out.push_back(static_cast<BYTE>(*p & 0xFF));
        out.push_back(static_cast<BYTE>(*p >> 8));
    }
    return out;
}

} // namespace optionpanel_test
