// The module cascade series dialog against emulated modules: the default series and its warning, the
// rows and end labels, swap, reverse and the move buttons, which modules can cascade, circular mode,
// Update and Cancel at the emulator (compared with the library calls on a twin link), the layout by
// rows, and pictures with 1, 3 and 15 rows.
#include <gtest/gtest.h>

#include "../audio/dialog_points.h"
#include "../controlwnd/module_params_fixture.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/preset/preset_upload.h"
#include "moduledb/tables/module_sys.h"
#include "params/module_cascade_series.h"

namespace module_cascade_series_tests {
namespace {

using audio_dialog_points::ClickAt;
using audio_dialog_points::Near;
using controlwnd_test::kLink;

constexpr int kCircular = 1949, kAllInOn = 1945, kAllInOff = 1946, kTop = 1942, kBottom = 1941, kSwap = 1943,
              kReverse = 1944, kUp = 1938, kDown = 1939, kUpdate = 1349, kSeries = 1940;

class CascadeSeries : public controlwnd_test::ModuleParams {
  protected:
    void TearDown() override {
        CDialog::SetModalObserver(nullptr);
        std::fill(std::begin(G_GroupCircular), std::end(G_GroupCircular), 0);
        ModuleParams::TearDown();
    }
    // Group 0 of n members with IDs 0 .. n-1 on link 1, of that type and date, switches as given (bit 0
    // Cascade In); no stored series.
    void Group(int n, int type = 15, DWORD bios = 0x20120101, BYTE switches = 0) {
        Module(type, bios);
        for (int id = 0; id < n; ++id) {
            tmodule& m = G_Module[kLink][id];
            m.I_Style = type;
            m.B_DVISwitch = switches;
            G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
            G_ZOLNet[kLink].m_BIOSver[id] = twin.m_BIOSver[id] = bios;
            G_GroupMember[0][id].linkIndex = kLink - 1;
            G_GroupMember[0][id].id = static_cast<BYTE>(id);
            G_GroupMember[0][id].sid = 0;
        }
        G_GroupHeader.memberCount[0] = static_cast<BYTE>(n);
        G_GroupHeader.groupCount = 1;
        G_GroupNameTable[0] = 1; // the table of every group, as Software.inf holds it
        G_CurGroup.current = 0;
        Window();
        G_GroupNameLen[0] = 0; // after the window's own start, which builds a series
    }
    template <class F> INT_PTR Run(D_ModuleCascadeSeries& d, F script, bool* leftOpen = nullptr) {
        return guikit::RunModal(
            d, [&](CDialog&) { script(d); }, leftOpen);
    }
    static std::string Label(D_ModuleCascadeSeries& d, int row) {
        const BYTE entry = static_cast<BYTE>(G_GroupName[0][d.EntryOfRow(row)]);
        return std::to_string((entry & 0x0F) + 1);
    }
    static std::string Rows(D_ModuleCascadeSeries& d) {
        std::string out;
        for (int r = 0; r < d.m_Rows; ++r)
            out += Label(d, r);
        return out;
    }
    // Whether the up and down arrows are enabled.
    static std::string States(CDialog& d) {
        return std::string(d.GetDlgItem(kUp)->IsWindowEnabled() ? "1" : "0") +
               (d.GetDlgItem(kDown)->IsWindowEnabled() ? "1" : "0");
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& b : boxes)
            if (b.caption == "Error") out.push_back(b.text);
        return out;
    }
};

// Three members and no valid series: one warning; ID 03 in the top row, ID 01 at the bottom by "Cascade
// In". Swap ends turns the labels only; Reverse order turns the rows only; the arrows move the selected
// module and follow it.
TEST_F(CascadeSeries, DefaultSeriesSwapReverseAndMoves) {
    Group(3);
    D_ModuleCascadeSeries d(G_pControlWnd);
    Run(d, [&](D_ModuleCascadeSeries& s) {
        EXPECT_EQ(Errors(),
                  (std::vector<std::string>{
                      "Cascade series information is different from the system. Use the default series!!"}));
        EXPECT_EQ(s.GetWindowText(), "DVI Switch & Module Cascade Series -- Group 1");
        EXPECT_EQ(Rows(s), "321");
        EXPECT_EQ(s.GetDlgItemText(kTop), "DVI Output");
        EXPECT_EQ(s.GetDlgItemText(kBottom), "Cascade In");
        guikit::Click(&s, kSwap);
        EXPECT_EQ(Rows(s), "321");
        EXPECT_EQ(s.GetDlgItemText(kTop), "Cascade In");
        EXPECT_EQ(s.GetDlgItemText(kBottom), "DVI Output");
        EXPECT_EQ(G_GroupName[0][0], 2) << "entry 0 is the Cascade In end";
        guikit::Click(&s, kReverse);
        EXPECT_EQ(Rows(s), "123");
        EXPECT_EQ(s.GetDlgItemText(kTop), "Cascade In");
        // The top row is selected: down moves its module one row down.
        EXPECT_EQ(States(s), "01");
        guikit::Click(&s, kDown);
        EXPECT_EQ(Rows(s), "213");
        EXPECT_EQ(States(s), "11");
        guikit::Click(&s, kDown);
        EXPECT_EQ(Rows(s), "231");
        EXPECT_EQ(States(s), "10");
        guikit::Click(&s, kUp);
        EXPECT_EQ(Rows(s), "213");
        guikit::Click(&s, IDOK);
    });
    EXPECT_EQ(G_GroupNameLen[0], 0x83);
    EXPECT_EQ(Errors().size(), 1u);
}

// Whether a module can cascade, by type, sub-type and main date; one that cannot shows a checked,
// disabled box, is stored as 3 after any click and gets nothing on Update.
struct CanCase {
    const char* name;
    int type;
    BYTE subType;
    DWORD bios;
    bool can;
};

class CanCascadeTable : public CascadeSeries, public ::testing::WithParamInterface<CanCase> {};

TEST_P(CanCascadeTable, SwitchesAndUpdate) {
    const CanCase& c = GetParam();
    Group(2, 15, 0x20120101, 0);
    tmodule& m = G_Module[kLink][1];
    m.I_Style = c.type;
    m.B_SubType = c.subType;
    G_ZOLNet[kLink].m_Style[1] = twin.m_Style[1] = static_cast<BYTE>(c.type);
    G_ZOLNet[kLink].m_BIOSver[1] = twin.m_BIOSver[1] = c.bios;
    EXPECT_EQ(CanCascade(kLink, 1), c.can);
    D_ModuleCascadeSeries d(G_pControlWnd);
    Run(d, [&](D_ModuleCascadeSeries& s) {
        // Row 0 (top) is ID 2, row 1 ID 1.
        EXPECT_EQ(s.IsDlgButtonChecked(1903), c.can ? 0u : 1u);
        EXPECT_EQ(s.GetDlgItem(1903)->IsWindowEnabled() != FALSE, c.can);
        guikit::Click(&s, 2000); // the bottom row's box: ID 0
        if (c.can)
            EXPECT_EQ(m.B_DVISwitch & 1, 0);
        else
            EXPECT_EQ(m.B_DVISwitch, 3);
        emu.ClearRecords();
        twinEmu.ClearRecords();
        guikit::Click(&s, kUpdate);
        guikit::Click(&s, IDOK);
    });
    const bool sent17 = c.type == 17 && c.can;
    // Update, then OK's Update: ID 0, then ID 1 when it takes the command.
    ExpectSameFrames([&](CZOL_Net& t) {
        for (int pass = 0; pass < 2; ++pass) {
            BYTE first = G_Module[kLink][0].B_DVISwitch, own = m.B_DVISwitch;
            t.RUV_ANY(0, 11, &first, 0);
            if (c.type == 15 || sent17) t.RUV_ANY(1, 11, &own, 0);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Table, CanCascadeTable,
                         ::testing::Values(CanCase{"Family15", 15, 0, 0x20050101, true},
                                           CanCase{"Type17From20071001", 17, 0, 0x20071001, true},
                                           CanCase{"Type17Before20071001", 17, 0, 0x20070930, false},
                                           CanCase{"Type17SubTypeBit3", 17, 0x08, 0x20120101, false},
                                           CanCase{"Type19", 19, 0, 0x20120101, false}),
                         [](const ::testing::TestParamInfo<CanCase>& c) {
                             return std::string(c.param.name);
                         });

// Circular mode: checked from the group's flag with two switches off; a click that leaves one off
// unchecks and disables it and clears the flag at once. A type-17 member from MBD date 0x20111001 with
// HDCP Detection bars it. Update refuses with every switch on and the box checked; OK then stays open.
TEST_F(CascadeSeries, CircularMode) {
    Group(3, 15, 0x20120101, 0x01);
    G_Module[kLink][0].B_DVISwitch = G_Module[kLink][1].B_DVISwitch = 0;
    G_GroupCircular[0] = 0x81;
    D_ModuleCascadeSeries d(G_pControlWnd);
    bool leftOpen = false;
    Run(
        d,
        [&](D_ModuleCascadeSeries& s) {
            EXPECT_EQ(s.IsDlgButtonChecked(kCircular), 1u);
            guikit::Click(&s, 2002); // the bottom row (ID 0) on: one switch off
            EXPECT_EQ(G_Module[kLink][0].B_DVISwitch, 1);
            EXPECT_EQ(s.IsDlgButtonChecked(kCircular), 0u);
            EXPECT_FALSE(s.GetDlgItem(kCircular)->IsWindowEnabled());
            EXPECT_EQ(G_GroupCircular[0], 0x80) << "bit 0 cleared at once, the others kept";
            guikit::Click(&s, kAllInOn);
            s.CheckDlgButton(kCircular, 1); // the guard of Update
            boxes.clear();
            EXPECT_FALSE(s.OnUpdate());
            guikit::Click(&s, IDOK);
            EXPECT_EQ(Errors(),
                      (std::vector<std::string>{"Can not set all modules \"Cascade In Switch\" to \"ON\" in "
                                                "the Circular mode !!",
                                                "Can not set all modules \"Cascade In Switch\" to \"ON\" in "
                                                "the Circular mode !!"}));
            s.CheckDlgButton(kCircular, 0);
            guikit::Click(&s, IDCANCEL);
        },
        &leftOpen);
    // Barred by HDCP Detection on a newer type-17 member.
    G_GroupNameLen[0] = 0;
    tmodule& hdcp = G_Module[kLink][2];
    hdcp.I_Style = 17;
    hdcp.SetHDCPDetection(true);
    G_ZOLNet[kLink].m_MBDBIOSver[2] = 0x20111001;
    G_Module[kLink][0].B_DVISwitch = G_Module[kLink][1].B_DVISwitch = 0;
    G_GroupCircular[0] = 1;
    D_ModuleCascadeSeries barred(G_pControlWnd);
    Run(barred, [&](D_ModuleCascadeSeries& s) {
        EXPECT_TRUE(s.m_CircularBarred);
        EXPECT_FALSE(s.GetDlgItem(kCircular)->IsWindowEnabled());
        guikit::Click(&s, IDCANCEL);
    });
}

// Two Updates then Cancel: the switches go out with each Update and come back as they were, re-sent; the
// Software.inf image and the circular flag are restored.
TEST_F(CascadeSeries, CancelAfterTwoUpdatesRestores) {
    Group(2, 15, 0x20120101, 0x01);
    for (int k = 0; k < kSoftwareInfSize; ++k)
        G_SoftwareInfImage[k] = static_cast<BYTE>(k);
    D_ModuleCascadeSeries d(G_pControlWnd);
    std::vector<BYTE> image;
    Run(d, [&](D_ModuleCascadeSeries& s) {
        image.assign(G_SoftwareInfImage, G_SoftwareInfImage + kSoftwareInfSize); // after the repair
        emu.ClearRecords();
        twinEmu.ClearRecords();
        guikit::Click(&s, 1903); // ID 1 off
        guikit::Click(&s, kUpdate);
        guikit::Click(&s, 2000); // ID 0 off
        guikit::Click(&s, kUpdate);
        guikit::Click(&s, kSwap);
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(G_Module[kLink][0].B_DVISwitch, 1);
    EXPECT_EQ(G_Module[kLink][1].B_DVISwitch, 1);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), G_SoftwareInfImage));
    EXPECT_EQ(G_GroupNameLen[0], 2) << "the series as it was at opening";
    ExpectSameFrames([](CZOL_Net& t) {
        BYTE on = 1, off = 0;
        t.RUV_ANY(0, 11, &on, 0);
        t.RUV_ANY(1, 11, &off, 0);
        t.RUV_ANY(0, 11, &off, 0);
        t.RUV_ANY(1, 11, &off, 0);
        t.RUV_ANY(0, 11, &on, 0);
        t.RUV_ANY(1, 11, &on, 0);
    });
}

// Cancel puts back the switch byte of a member that cannot cascade too, which a click stored as 3; it is
// sent nothing.
TEST_F(CascadeSeries, CancelPutsBackTheSwitchOfAModuleThatCannotCascade) {
    Group(2, 15, 0x20120101, 0x00);
    G_Module[kLink][1].I_Style = 13;
    G_ZOLNet[kLink].m_Style[1] = twin.m_Style[1] = 13;
    D_ModuleCascadeSeries d(G_pControlWnd);
    Run(d, [&](D_ModuleCascadeSeries& s) {
        emu.ClearRecords();
        twinEmu.ClearRecords();
        guikit::Click(&s, kAllInOn);
        EXPECT_EQ(G_Module[kLink][1].B_DVISwitch, 3);
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(G_Module[kLink][0].B_DVISwitch, 0);
    EXPECT_EQ(G_Module[kLink][1].B_DVISwitch, 0);
    ExpectSameFrames([](CZOL_Net& t) {
        BYTE off = 0;
        t.RUV_ANY(0, 11, &off, 0);
    });
}

// The switch byte Cancel put back is what the module's next Module.sys carries: byte 199 of a family-13
// module of firmware before 0x20061114, read back from the module after the system files' upload.
TEST_F(CascadeSeries, CancelsSwitchByteIsTheOneTheModulesModuleSysCarries) {
    Group(2, 15, 0x20120101, 0x00);
    G_Module[kLink][1].I_Style = 13;
    G_ZOLNet[kLink].m_Style[1] = twin.m_Style[1] = 13;
    G_ZOLNet[kLink].m_BIOSver[1] = twin.m_BIOSver[1] = 0x20060101;
    zolemu::ModuleSetup ruv = setup;
    ruv.style = 13;
    model.SetModule(1, ruv);
    D_ModuleCascadeSeries d(G_pControlWnd);
    Run(d, [&](D_ModuleCascadeSeries& s) {
        guikit::Click(&s, kAllInOn);
        guikit::Click(&s, IDCANCEL);
    });
    ASSERT_EQ(UploadModuleSys(kLink, 1, 0, kModuleSysFromNothing), 1) << "the mirror copy";
    ASSERT_EQ(UploadModuleSys(kLink, 1, 0, kModuleSysUpload), 1);
    const auto file = store.File(1, "Module.sys");
    ASSERT_TRUE(file.has_value());
    ASSERT_GT(file->size(), 199u);
    EXPECT_EQ((*file)[199], 0) << "the switch byte from before the dialog, not 3";
}

// A member naming no module (ID 15) ahead of the others has no row, and Update and Cancel work on the
// others' own saved switches.
TEST_F(CascadeSeries, AMemberNamingNoModuleIsPassedOver) {
    Group(3, 15, 0x20120101, 0x01);
    G_GroupMember[0][0].id = 15;
    D_ModuleCascadeSeries d(G_pControlWnd);
    Run(d, [&](D_ModuleCascadeSeries& s) {
        EXPECT_EQ(s.m_Rows, 2);
        EXPECT_EQ(Rows(s), "32");
        emu.ClearRecords();
        twinEmu.ClearRecords();
        guikit::Click(&s, 1903); // ID 3 off
        guikit::Click(&s, kUpdate);
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(G_GroupNameLen[0], 2);
    EXPECT_EQ(G_Module[kLink][1].B_DVISwitch, 1);
    EXPECT_EQ(G_Module[kLink][2].B_DVISwitch, 1);
    ExpectSameFrames([](CZOL_Net& t) {
        BYTE on = 1, off = 0;
        t.RUV_ANY(1, 11, &on, 0);
        t.RUV_ANY(2, 11, &off, 0);
        t.RUV_ANY(1, 11, &on, 0);
        t.RUV_ANY(2, 11, &on, 0);
    });
}

// A group the series table cannot hold does not open: more than 15 members.
TEST_F(CascadeSeries, SixteenMembersHaveNoSeries) {
    Group(15);
    EXPECT_TRUE(D_ModuleCascadeSeries::GroupHasSeries(0));
    G_GroupHeader.memberCount[0] = 16;
    boxes.clear();
    int opened = 0;
    CDialog::SetModalObserver([&](CDialog& d) {
        ++opened;
        d.EndDialog(IDCANCEL);
    });
    G_pControlWnd->SendMessage(WM_COMMAND, 33163, 0);
    guikit::ProcessEvents();
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("at most 15"), std::string::npos) << Errors()[0];
}

// G = 30 R + 80 pixels for the group boxes; the rows' labels on their band, the selection in red; a
// picture with 1, 3 and 15 rows.
TEST_F(CascadeSeries, LayoutByRows) {
    for (const int rows : {1, 3, 15}) {
        Group(rows);
        D_ModuleCascadeSeries d(G_pControlWnd);
        Run(d, [&](D_ModuleCascadeSeries& s) {
            const RECT g = s.ItemRect(kSeries);
            EXPECT_EQ(g.bottom - g.top, 30 * rows + 80) << rows;
            EXPECT_EQ(s.ItemRect(IDOK).top, g.bottom + 10) << rows;
            if (rows > 1) {
                const RECT series = s.ItemRect(kSeries);
                ClickAt(s, (series.left + series.right) / 2,
                        series.top + 43 + 2 + (series.bottom - series.top - 66) / rows);
                EXPECT_EQ(s.m_Selected, rows - 2) << "the second row";
            }
            guikit::ProcessEvents(30);
            const QImage shot = guikit::Grab(&s);
            const int top = s.m_RowTop;
            EXPECT_TRUE(Near(guikit::PixelAt(shot, 270, top + 14), RGB(50, 50, 200))) << rows;
            const int row = rows - 1 - s.m_Selected;
            EXPECT_TRUE(Near(guikit::PixelAt(shot, 153, top + 30 * row), RGB(255, 0, 0))) << rows;
            EXPECT_FALSE(guikit::SaveScreenshot(&s, "module_cascade_series_" + std::to_string(rows)).empty());
            guikit::Click(&s, IDCANCEL);
        });
        G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
    }
}

} // namespace
} // namespace module_cascade_series_tests
