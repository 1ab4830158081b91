// The System Parameter commands against an emulated board: All TSL, Clear Tally Status, Clear Alarm
// Message, the cascade-in window of a module and the system dialogs.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "module_params_fixture.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/module_sys.h"
#include "moduledb/tables/name_tables.h"
#include "panel_bracket_probe.h"
#include "presets/check_module_info.h"
#include "presets/preset_to_ascii.h"

namespace controlwnd_test::system_params_tests {
namespace {

class SystemParams : public ModuleParams {
  protected:
    tmodule& Other(int id, int type, DWORD bios, int images = 4) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        tmodule& m = Add(id, type, 1, images);
        G_ZOLNet[kLink].m_BIOSver[id] = twin.m_BIOSver[id] = bios;
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(type);
        model.SetModule(id, s);
        twinModel.SetModule(id, s);
        return m;
    }
    void Join(int g, int id, int) { SetGroupMember(static_cast<BYTE>(g), static_cast<BYTE>(id), 0, kLink); }
};

TEST_F(SystemParams, AllTSLOnClearsTheBitsOfAllFourImages) {
    tmodule& m = Other(0, 15, 0x20061123, 2);
    Other(1, 17, 0x20120101);
    Window();
    Join(0, 0, 15);
    Join(1, 1, 17); // not a TSL module
    for (int k = 0; k < 4; ++k)
        m.B_Image[0][k].I_TSLMode = static_cast<BYTE>(0xC0 | k);
    Command(33310);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(m.B_Image[0][k].I_TSLMode, k) << k;
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char block[24] = {0, 0, 0, 1, 0, 2, 0, 3}; // before 0x20061124: no table
        t.RUV_ANY(0, 12, block, 0);
    });
    EXPECT_TRUE(store.Texts().empty());
}

TEST_F(SystemParams, AllTSLOffSendsTheOffImagesTheTextsAndWaits) {
    tmodule& m = Other(0, 20, 0x20071123, 2);
    Window();
    Join(0, 0, 20);
    Command(33311);
    EXPECT_EQ(m.B_Image[0][3].I_TSLMode, 0xC0);
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char block[24] = {0, 0xC0, 0, 0xC0, 0, 0xC0, 0, 0xC0};
        t.RUV_ANY(0, 12, block, 0);
        for (unsigned char image : {0, 1})
            t.RUV_ANY(0, 17, &image, 0);
        for (int kind = 1; kind <= 3; ++kind) {
            char text[30] = {};
            std::snprintf(text, sizeof text, "zt 000000 %d 0", kind);
            t.RUV_ASCIICOMM(text, 13);
        }
    });
    EXPECT_EQ(clock->Sleeps(), std::vector<DWORD>{1000});
}

TEST_F(SystemParams, AllTSLOffWithoutATSLMemberStillSendsTheTextsAndWaits) {
    Other(0, 17, 0x20120101);
    Window();
    Command(33311);
    EXPECT_EQ(store.Texts(), (std::vector<std::string>{"zt 000000 1 0", "zt 000000 2 0", "zt 000000 3 0"}));
    EXPECT_EQ(clock->Sleeps(), std::vector<DWORD>{1000});
}

TEST_F(SystemParams, ClearTallyStatusSendsThreeTextsOfLength13) {
    Other(0, 15, 0x20120101);
    Window();
    Command(33312);
    EXPECT_EQ(store.Texts(), (std::vector<std::string>{"zt 000000 1 0", "zt 000000 2 0", "zt 000000 3 0"}));
    for (const auto& f : emu.Frames())
        EXPECT_EQ(f.data.size(), 1u + 13u + 1u); // marker, the 13 characters, the terminator
}

TEST_F(SystemParams, ClearAlarmMessageGoesToFamily15AndType20Only) {
    Other(0, 15, 0x20120101);
    Other(1, 17, 0x20120101);
    Other(2, 18, 0x20120101);
    Other(3, 20, 0x20120101);
    Window();
    for (int id = 0; id < 4; ++id)
        Join(0, id, G_Module[kLink][id].I_Style);
    Command(33202);
    ExpectSameFrames([](CZOL_Net& t) {
        for (int id : {0, 3}) {
            unsigned char clear[4] = {0x0F, 0x0F, 0x0F, 0x0F};
            t.RUV_ANY(id, 15, clear, 0);
        }
    });
}

TEST_F(SystemParams, CascadeInWindowWithKeepKeepsTheRatesAndPlacesTheWholeOutput) {
    tmodule& m = Other(0, 18, 0x20120101, 5);
    m.B_SubType = 0x80;
    W_ControlWnd& w = Window();
    m.B_DVIFullScreen = 1;
    timage& im = m.B_Image[0][4];
    im.I_CropGoalLeftRate = 0.2;
    im.I_CropGoalRightRate = 0.4;
    w.SetCascadeInWindow(0, 1);
    EXPECT_EQ(im.I_CropGoalLeftRate, 0.2);
    EXPECT_EQ(im.I_CropGoalRightRate, 0.4);
    EXPECT_EQ(im.I_IsOpen, 1);
    ExpectSameFrames([&m](CZOL_Net& t) {
        RECT r{};
        ModuleRateToRect(kLink, 0, 0, 0, 1, 1, 1920, 1080, &r);
        t.Tessel_Set_VideoPos(0, 4, m.B_VideoStandard[0], G_OutputModeCode[m.B_OutputMode[0]], r.left, r.top,
                              r.right, r.bottom, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, m.B_Image[0][4].I_SDAspect,
                              m.B_Image[0][4].I_HDAspect, 0, nullptr);
        unsigned char on = 1;
        t.RUV_ANY(0, 14, &on, 0);
    });
    // Off without keep: image 4 closed and hidden on the module.
    m.B_DVIFullScreen = 0;
    emu.ClearRecords();
    twinEmu.ClearRecords();
    w.SetCascadeInWindow(0, 0);
    EXPECT_EQ(im.I_IsOpen, 0);
    EXPECT_EQ(im.I_CropGoalRightRate, 0);
    ExpectSameFrames([&m](CZOL_Net& t) {
        unsigned char off = 0;
        t.RUV_ANY(0, 14, &off, 0);
        t.ZOL_HideVideo(0, 4, m.B_VideoStandard[0], 0);
    });
}

TEST_F(SystemParams, SystemDialogsOpenInTheirBrackets) {
    Other(0, 15, 0x20120101);
    Window();
    // Module Cascade Series and HYD Properties run their dialogs under the main window while the panel
    // is off, and refresh it after them.
    for (const auto& [command, dialog] :
         {std::pair<UINT, UINT>{33163, 378}, std::pair<UINT, UINT>{33314, 449}}) {
        int opened = 0, busy = -1;
        CDialog::SetModalObserver([&](CDialog& d) {
            CDialog::SetModalObserver(nullptr);
            opened += d.GetTemplateId() == dialog && d.GetParent() == G_pControlWnd;
            busy = G_pControlWnd->m_pOption->m_PanelBusy;
            guikit::Click(&d, IDCANCEL);
        });
        StalePanel().m_PanelBusy = 0;
        G_pControlWnd->SendMessage(WM_COMMAND, command, 0);
        guikit::ProcessEvents();
        EXPECT_EQ(opened, 1) << command;
        EXPECT_EQ(busy, 1) << command;
        EXPECT_TRUE(PanelRefreshed()) << command;
    }
}

// Setup Module Speaker ID and Setup Group run their dialogs under the main window while the panel is
// off, and refresh it after them: Speaker ID's "One group per speaker " and OK give the grouped audio
// outputs their group's speaker ID; Setup Group's "One Module Per Group" and OK put each output in its
// own group, written to the modules.
TEST_F(SystemParams, SpeakerIDAndSetupGroupRunInTheirBrackets) {
    Other(0, 15, 0x20120101).B_BoardOption[kSlotBoard] = 1;
    Other(1, 15, 0x20120101).B_BoardOption[kSlotBoard] = 1;
    W_ControlWnd& w = Window();
    Join(0, 0, 15);
    Join(0, 1, 15);
    G_Module[kLink][0].B_SpeakerID[0] = G_Module[kLink][1].B_SpeakerID[0] = 9;
    struct Run {
        UINT command;
        const char* caption;
        int button;
    };
    for (const Run& r : {Run{33175, "Setup All Module Speaker ID", 1993}, Run{33244, "Setup Group", 2099}}) {
        std::string caption;
        int busy = -1;
        CWnd* parent = nullptr;
        CDialog::SetModalObserver([&](CDialog& d) {
            CDialog::SetModalObserver(nullptr);
            caption = d.GetWindowText();
            parent = d.GetParent();
            busy = w.m_pOption->m_PanelBusy;
            guikit::Click(&d, r.button);
            guikit::Click(&d, IDOK);
        });
        StalePanel().m_PanelBusy = 0;
        G_pControlWnd->SendMessage(WM_COMMAND, r.command, 0);
        guikit::ProcessEvents();
        CDialog::SetModalObserver(nullptr);
        EXPECT_EQ(caption, r.caption) << r.command;
        EXPECT_EQ(parent, &w) << r.command;
        EXPECT_EQ(busy, 1) << r.command;
        EXPECT_TRUE(PanelRefreshed()) << r.command;
    }
    EXPECT_EQ(G_Module[kLink][0].B_SpeakerID[0], 0) << "group 1: speaker ID 1";
    EXPECT_EQ(G_Module[kLink][1].B_SpeakerID[0], 0);
    ASSERT_EQ(G_GroupHeader.groupCount, 2);
    EXPECT_EQ(G_GroupHeader.memberCount[0], 1);
    EXPECT_EQ(G_GroupMember[1][0].id, 1);
    EXPECT_EQ(G_Module[kLink][1].B_GroupIndex[0], 1);
    EXPECT_EQ(Boxes().front().rfind("WARNING: This action will be removing", 0), 0u);
    EXPECT_FALSE(emu.Frames().empty()) << "the system files went to the modules";
}

// Preset to ASCII opens the export dialog without a parent, inside the panel bracket.
TEST_F(SystemParams, PresetToASCIIOpensTheExportDialogWithoutAParent) {
    Other(0, 15, 0x20120101);
    W_ControlWnd& w = Window();
    bool opened = false;
    CDialog::SetModalObserver([&](CDialog& d) {
        CDialog::SetModalObserver(nullptr);
        ASSERT_NE(dynamic_cast<D_PresetToASCII*>(&d), nullptr);
        opened = true;
        EXPECT_EQ(d.GetParent(), nullptr);
        EXPECT_EQ(d.GetWindowText(), "Preset File to ASCII");
        EXPECT_EQ(w.m_pOption->m_PanelBusy, 1); // the panel is off while the dialog runs
        guikit::SaveScreenshot(&d, "preset_to_ascii_from_control_window");
        guikit::Click(&d, IDOK);
    });
    StalePanel().m_PanelBusy = 0;
    G_pControlWnd->SendMessage(WM_COMMAND, 33210, 0);
    guikit::ProcessEvents();
    CDialog::SetModalObserver(nullptr);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_TRUE(emu.Frames().empty());
}

// Copy Module Preset: the panel is off while the Check Module Information dialog runs in its copy
// mode under the main window; any end but Cancel after a restore gives the panel back.
TEST_F(SystemParams, CopyModulePresetRefreshesThePanelUnlessCancelledAfterARestore) {
    Other(0, 15, 0x20120101);
    W_ControlWnd& w = Window();
    struct End {
        int result;
        BYTE restored;
    };
    for (const End e : {End{IDOK, 1}, End{IDCANCEL, 0}, End{IDOK, 0}}) {
        bool opened = false;
        CDialog::SetModalObserver([&](CDialog& d) {
            CDialog::SetModalObserver(nullptr);
            auto* check = dynamic_cast<D_CheckModuleInfo*>(&d);
            ASSERT_NE(check, nullptr);
            opened = true;
            EXPECT_EQ(check->m_nMode, 1);
            EXPECT_EQ(d.GetParent(), &w);
            EXPECT_EQ(d.GetWindowText(), "Copy Preset File");
            EXPECT_EQ(w.m_pOption->m_PanelBusy, 1);
            check->m_bRestored = e.restored;
            d.EndDialog(e.result);
        });
        StalePanel().m_PanelBusy = 0;
        G_pControlWnd->SendMessage(WM_COMMAND, 33216, 0);
        guikit::ProcessEvents();
        CDialog::SetModalObserver(nullptr);
        EXPECT_TRUE(opened) << e.result;
        EXPECT_TRUE(PanelRefreshed()) << e.result << " " << int(e.restored);
    }
    EXPECT_EQ(G_pControlWnd->m_ExitAfterRestore, 0);
    EXPECT_TRUE(emu.Frames().empty());
}

// The INI the close sequence writes, named after the parent test process (a death test's child runs
// the test anew).
std::string CloseIni() {
    const bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
    return (std::filesystem::temp_directory_path() /
            ("quillon-copy-close-" + std::to_string(child ? getppid() : getpid()) + ".ini"))
        .string();
}

// Cancel after a restore runs the close sequence (which writes the program INI) and ends the program
// with 139810, which a POSIX parent sees as 34.
TEST_F(SystemParams, CopyModulePresetCancelledAfterARestoreClosesAndEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string ini = CloseIni();
    std::filesystem::remove(ini);
    Other(0, 15, 0x20120101);
    Window();
    EXPECT_EXIT(
        {
            guikit::DialogAnswers answers;
            G_InitialDataIni = ini;
            CDialog::SetModalObserver([](CDialog& d) {
                CDialog::SetModalObserver(nullptr);
                if (auto* check = dynamic_cast<D_CheckModuleInfo*>(&d)) check->m_bRestored = 1;
                guikit::Click(&d, IDCANCEL);
            });
            Command(33216);
        },
        ::testing::ExitedWithCode(139810 & 0xFF), "");
    std::string text;
    if (std::FILE* f = std::fopen(ini.c_str(), "r")) {
        char buffer[512];
        text.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
    }
    std::filesystem::remove(ini);
    EXPECT_NE(text.find("S_AllDVI_IsUseOSD"), std::string::npos) << text;
}

} // namespace
} // namespace controlwnd_test::system_params_tests
