// The Module Parameter procedures against an emulated board: TSL, TEQ Setup and Alarm, OSD, Ostrell
// Cascade In, Clock Window, the dialog commands, and the wait for a group's modules.
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "adjust/module_input_options.h"
#include "audio/sdi_status.h"
#include "audio/teq_setting_dialog.h"
#include "controlwnd/clock_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "ctrl_zol/port/clock.h"
#include "imagewnd/image_canvas.h"
#include "layout_cell_stamps.h"
#include "module_params_fixture.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_build.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/module_sys.h"
#include "moduledb/tables/name_tables.h"
#include "osd/gpi_definitions.h"
#include "panel_bracket_probe.h"
#include "params/background_picture.h"
#include "presets/preset_time.h"
#include "teq_alarm_answer.h"
#include "tsl_answer.h"
#include "zolemu/check_state_answers.h"

namespace controlwnd_test::module_procs_tests {
namespace {

void Member(int g, int k, int id, int sid, int type, int subType) {
    tgroupmember& e = G_GroupMember[g][k];
    e.linkIndex = kLink - 1;
    e.id = static_cast<BYTE>(id);
    e.sid = static_cast<BYTE>(sid);
    e.type = static_cast<BYTE>(type);
    e.subType = static_cast<BYTE>(subType);
    G_GroupHeader.memberCount[g] =
        static_cast<signed char>(std::max<int>(G_GroupHeader.memberCount[g], k + 1));
}

std::string Python(const std::string& expression) {
    std::string out;
    FILE* p = popen(
        (std::string(DEBIAN_PYTHON) + " -c \"import sys; sys.stdout.write(" + expression + ")\"").c_str(),
        "r");
    char buf[256];
    while (p && std::fgets(buf, sizeof buf, p))
        out += buf;
    if (p) pclose(p);
    return out;
}

// TSL of a family-15 module from 0x20071123 on: the block with the table after its two images, the
// off command of image 0, the member's texts (COM A of the system module in mode 4 under the
// detect-slave bit) and the group wait.
TEST_F(ModuleParams, ModuleTSLSendsTheBlockTheOffImageAndTheTexts) {
    tmodule& m = Module(15, 0x20071123, 2);
    Window();
    for (int k = 0; k < 16; ++k)
        G_SystemUsedTSLAddressIndex[k] = static_cast<BYTE>(0xA0 + k);
    m.B_Image[0][0].I_TSLAddress = 5;
    m.B_Image[0][0].I_TSLMode = 0xC0;
    m.B_Image[0][1].I_TSLAddress = 6;
    m.B_Image[0][1].I_TSLMode = 0x01;
    m.B_SerialMode = 0x24;
    G_MasterID[kLink] = 0;
    G_CurGroup.current = 1;
    Member(1, 0, 3, 0, 15, 0);
    Member(1, 1, 0, 0, 15, 0);
    G_LinkScanCount = 1;
    TSLAnswer answer(IDOK); // image 0 shown: TSL off, stored into both images
    Command(33243);
    G_LinkScanCount = 0;
    EXPECT_EQ(answer.opened, (std::vector<std::vector<int>>{{kLink, 0, 0, 0, 2}}));
    ExpectSameFrames([](CZOL_Net& t) {
        // The table as OK rebuilt it: addresses 0 (images 2 and 3), 5 and 6; 127 kept.
        unsigned char block[24] = {5, 0xC0, 6, 0xC0, 0x61};
        block[19] = 0x80;
        t.RUV_ANY(0, 12, block, 0);
        for (unsigned char image : {0, 1})
            t.RUV_ANY(0, 17, &image, 0);
        for (const char* text : {"zt 020200 1 0", "zt 020200 2 0", "zt 020200 3 0"}) {
            char b[30] = {};
            std::strcpy(b, text);
            t.RUV_ASCIICOMM(b, static_cast<int>(std::strlen(b)));
        }
    });
    EXPECT_EQ(store.Texts(), (std::vector<std::string>{Python("'zt %.2d%.2d00 1 0' % (2, 2)"),
                                                       Python("'zt %.2d%.2d00 2 0' % (2, 2)"),
                                                       Python("'zt %.2d%.2d00 3 0' % (2, 2)")}));
    EXPECT_EQ(clock->Sleeps(), std::vector<DWORD>{1000}); // no module of types 17 to 19 in the group
    EXPECT_TRUE(PanelRefreshed());
}

TEST_F(ModuleParams, ModuleTSLOfType18PutsTheTableAtByte8WhateverTheDate) {
    tmodule& m = Module(18, 0x20050101, 4);
    Window();
    for (int k = 0; k < 16; ++k)
        G_SystemUsedTSLAddressIndex[k] = static_cast<BYTE>(k + 1);
    for (int i = 0; i < 4; ++i) {
        m.B_Image[0][i].I_TSLAddress = static_cast<BYTE>(10 + i);
        m.B_Image[0][i].I_TSLMode = 0xC0; // off, but the firmware is older than 0x20081022
    }
    G_MasterID[kLink] = 99; // no system module: no texts
    G_LinkScanCount = 1;
    TSLAnswer answer(IDOK); // the label radios are off before 0x20070613: OK sets bit 3
    Command(33243);
    G_LinkScanCount = 0;
    ExpectSameFrames([](CZOL_Net& t) {
        // The table as OK rebuilt it: addresses 10 to 13.
        unsigned char block[24] = {10, 0xC8, 11, 0xC8, 12, 0xC8, 13, 0xC8};
        block[9] = 0x3C;
        t.RUV_ANY(0, 12, block, 0);
        OstrellRefreshRead(t); // the panel refresh after the command
    });
    EXPECT_TRUE(store.Texts().empty());
}

TEST_F(ModuleParams, ModuleTSLCancelledSendsNothing) {
    Module(15, 0x20120101);
    Window();
    TSLAnswer answer(IDCANCEL);
    Command(33243);
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_EQ(answer.opened, (std::vector<std::vector<int>>{{kLink, 0, 0, 0, 2}}));
    EXPECT_TRUE(answer.panelBusy);
    EXPECT_TRUE(PanelRefreshed());
}

TEST_F(ModuleParams, TallyTextsOfAThreeDigitGroupAreNotSent) {
    Module(15, 0x20120101);
    Window();
    SendMemberTallyTexts(kLink, 98, 0);
    SendMemberTallyTexts(kLink, 99, 0); // group 100
    SendMemberTallyTexts(kLink, 0, 99); // member 100
    EXPECT_EQ(store.Texts(), (std::vector<std::string>{"zt 990100 1 0", "zt 990100 2 0", "zt 990100 3 0"}));
}

TEST_F(ModuleParams, TEQAlarmEnableSetsBit6OfEveryMeterItem) {
    tmodule& m = Module(19, 0x20120101, 0, 1);
    Window();
    m.B_TEQInNSid[0] = 0;
    std::memcpy(m.B_TEQAlarm, "\1\2\3\4\5", 5);
    CountingMeter* first = Meter(0, 0, {2, 0}, 0);
    Meter(0, 1, {2, 0}, 0);
    first->m_MeterInfo[0] = 0x01;
    first->m_MeterInfo[17] = 0x80;
    first->m_MeterInfo[34] = 0x00; // a third item, past the window's count
    {
        TEQAlarmAnswer answer(IDOK, 1);
        Command(33132);
    }
    EXPECT_EQ(first->m_MeterInfo[0], 0x41);
    EXPECT_EQ(first->m_MeterInfo[17], 0xC0);
    EXPECT_EQ(first->m_MeterInfo[34], 0x00);
    std::vector<BYTE> items(first->m_MeterInfo.begin(), first->m_MeterInfo.end());
    std::vector<BYTE> second(G_pTEQMeterWnd[kLink][0][0][1]->m_MeterInfo.begin(),
                             G_pTEQMeterWnd[kLink][0][0][1]->m_MeterInfo.end());
    ExpectSameFrames([&](CZOL_Net& t) {
        unsigned char alarm[5] = {1, 2, 3, 4, 5};
        t.TEQ_SetAlarm_8000(0, 5, alarm);
        t.TEQ_SetMeter_8000(0, 0, 2, 17, items.data(), 0);
        t.TEQ_SetMeter_8000(0, 0, 0, 17, second.data(), 0);
    });

    {
        TEQAlarmAnswer answer(IDOK, 0);
        Command(33132);
    }
    EXPECT_EQ(first->m_MeterInfo[0], 0x01);
    EXPECT_EQ(first->m_MeterInfo[17], 0x80);
}

TEST_F(ModuleParams, TEQAlarmWithoutTheGroupChoiceSendsOnlyTheAlarm) {
    tmodule& m = Module(19, 0x20120101, 0, 1);
    Window();
    m.B_TEQInNSid[0] = 0;
    Meter(0, 0, {1}, 0);
    {
        TEQAlarmAnswer answer(IDOK, 255);
        Command(33132);
    }
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char alarm[5] = {};
        t.TEQ_SetAlarm_8000(0, 5, alarm);
    });
    emu.ClearRecords();
    {
        TEQAlarmAnswer answer(IDCANCEL, 1);
        Command(33132);
    }
    EXPECT_TRUE(emu.Frames().empty());
}

// TEQ Setup opens the real dialog on the sub-ID whose meter windows it edits (before 0x20080101 the
// board's), with its working copies taken from that sub-ID's windows; after OK the opener moves that
// sub-ID's group-0 window, after Cancel nothing.
TEST_F(ModuleParams, TEQSetupUsesTheTEQBoardSubIDOnOldFirmware) {
    for (const DWORD bios : {0x20071231u, 0x20080101u})
        for (const int answer : {IDOK, IDCANCEL}) {
            SCOPED_TRACE(std::to_string(bios) + (answer == IDOK ? " OK" : " Cancel"));
            tmodule& m = Module(19, bios, 0, 2);
            Window();
            G_V.G_nSID = 1;
            m.B_TEQInNSid[1] = 0;
            CountingMeter* own = Meter(1, 0, {1}, 0);
            CountingMeter* board = Meter(0, 0, {1}, 0);
            own->m_LabelInfo[1] = 21;
            board->m_LabelInfo[1] = 20;
            int seenSid = -1, seenLabel = -1;
            CDialog::SetModalObserver([&](CDialog& d) {
                if (auto* teq = dynamic_cast<D_TEQSetting*>(&d)) {
                    seenSid = teq->m_SID;
                    seenLabel = teq->Label(0).LabelID;
                }
                d.EndDialog(answer);
            });
            Command(33129);
            CDialog::SetModalObserver(nullptr);
            const int t = bios < 0x20080101u ? 0 : 1;
            EXPECT_EQ(seenSid, t);
            EXPECT_EQ(seenLabel, 20 + t);
            EXPECT_EQ(board->moves, answer == IDOK && t == 0 ? 1 : 0);
            EXPECT_EQ(own->moves, answer == IDOK && t == 1 ? 1 : 0);
            G_pControlWnd->DestroyWindow();
            guikit::ProcessEvents();
            G_FoundCount[kLink] = 0;
        }
}

// Without the output's group-0 meter window the dialog does not open: nothing is moved.
TEST_F(ModuleParams, TEQSetupWithoutAMeterWindowOpensNothing) {
    Module(19, 0x20120101, 0, 1);
    Window();
    G_pTEQMeterWnd[kLink][0][0][0].reset();
    CountingMeter* other = Meter(0, 1, {0, 1}, 0);
    bool opened = false;
    CDialog::SetModalObserver([&](CDialog& d) {
        opened = dynamic_cast<D_TEQSetting*>(&d) != nullptr;
        d.EndDialog(IDOK);
    });
    Command(33129);
    CDialog::SetModalObserver(nullptr);
    EXPECT_FALSE(opened);
    EXPECT_EQ(other->moves, 0);
}

TEST_F(ModuleParams, OSDSwitchesAndPutsTheLayerOrderBack) {
    tmodule& m = Module(17, 0x20120101, 3);
    Window();
    Aspect169(kLink, 0);
    MarkWindowRects();
    Command(33137);
    EXPECT_EQ(m.I_ModuleOSDOn, 1);
    EXPECT_EQ(m.B_LayerOrder[0], 2);
    EXPECT_EQ(m.B_LayerOrder[1], 1);
    EXPECT_EQ(m.B_LayerOrder[2], 0);
    // The top of the list brought up and sent, the output re-laid out (its window rectangle stored).
    ExpectSameFrames([&](CZOL_Net& t) {
        t.RUV_CloseAllOSD(0, 1, 0);
        t.ZOL_BringToTop(0, G_OutputModeCode[m.B_OutputMode[0]], 2, 0);
    });
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 2);
    EXPECT_EQ(TopImageOf(G_pControlWnd, kLink, 0), 2);
    EXPECT_TRUE(RelaidOut(kLink, 0, 0));
    EXPECT_TRUE(PanelRefreshed());
    emu.ClearRecords();
    twinEmu.ClearRecords();
    Command(33137);
    EXPECT_EQ(m.I_ModuleOSDOn, 0);
    ExpectSameFrames([](CZOL_Net& t) { t.RUV_CloseAllOSD(0, 0, 0); });
}

TEST_F(ModuleParams, OSDInProductMode2WritesLatestFirstAndReadsTheActiveArea) {
    G_ProductMode = 2;
    tmodule& m = Module(17, 0x20140213, 2);
    m.B_SubType = 0x40;
    Window();
    m.B_ParamBlock[0] = 0x01;
    m.B_Image[0][0].I_AspectMode = 0x20;
    m.B_Image[0][0].I_InputSize = {4000, 4000, 1, 1, 1.0};
    m.B_Image[0][1].I_AspectMode = 0x20; // bit 1 of the mask is clear: not read
    const std::string packed =
        Python("' '.join('%d' % b for b in __import__('struct').pack('>4H2B', 192, 108, "
               "960, 540, 16, 9))");
    std::vector<uint8_t> area;
    for (size_t at = 0; at < packed.size();) {
        const size_t end = packed.find(' ', at);
        area.push_back(static_cast<uint8_t>(std::stoi(packed.substr(at, end - at))));
        at = end == std::string::npos ? packed.size() : end + 1;
    }
    ASSERT_EQ(area.size(), 10u);
    model.SetMemory(0, 130, 0, 0, area);
    m.B_WndTop_ZOL4x[0] = 1;
    Command(33137);
    // "Latest" first, then the OSD switch, then the read of chip 130.
    const auto frames = emu.Frames();
    ASSERT_TRUE(store.File(0, "Latest").has_value());
    int closeAt = -1, readAt = -1;
    for (size_t k = 0; k < frames.size(); ++k) {
        const auto& d = frames[k].data;
        if (closeAt < 0 && d.size() >= 2 && d[0] == 0x71) closeAt = int(k);
        if (readAt < 0 && d.size() >= 3 && d[0] == 0x83 && d[2] == 130) readAt = int(k);
    }
    EXPECT_GT(closeAt, 0);
    EXPECT_GT(readAt, closeAt);
    EXPECT_EQ(frames[size_t(closeAt)].data, (std::vector<uint8_t>{0x71, 1}));
    // The read-back rates, as the re-layout after it stores them again from the box on the canvas
    // (within a canvas pixel).
    const timage& im = m.B_Image[0][0];
    const SIZE canvas = CanvasSizeOf(kLink, 0, 0);
    ASSERT_GT(canvas.cx, 0);
    ASSERT_GT(canvas.cy, 0);
    EXPECT_NEAR(im.I_CropGoalLeftRate, 0.1, 1.0 / canvas.cx);
    EXPECT_NEAR(im.I_CropGoalTopRate, 0.1, 1.0 / canvas.cy);
    EXPECT_NEAR(im.I_CropGoalRightRate, 0.6, 1.0 / canvas.cx);
    EXPECT_NEAR(im.I_CropGoalBottomRate, 0.6, 1.0 / canvas.cy);
    EXPECT_EQ(G_pImageWnd[kLink][0][0][0]->m_DetectedAspectX, 16);
    EXPECT_EQ(G_pImageWnd[kLink][0][0][0]->m_DetectedAspectY, 9);
    EXPECT_EQ(G_pImageWnd[kLink][0][0][0]->m_CanvasOnly, 0);
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 1) << "product mode 2 keeps the order: no image brought up";
}

// An area read back beyond the output is kept inside it.
TEST_F(ModuleParams, OSDReadBackAreaIsClampedToTheOutput) {
    G_ProductMode = 2;
    tmodule& m = Module(17, 0x20140213, 1);
    m.B_SubType = 0x40;
    Window();
    m.B_ParamBlock[0] = 0x01;
    m.B_Image[0][0].I_AspectMode = 0x20;
    m.B_Image[0][0].I_InputSize = {4000, 4000, 1, 1, 1.0};
    // x 1900, y 2000 (below the output), w 500, h 0x7FFF, aspect 4:3.
    model.SetMemory(0, 130, 0, 0, {0x07, 0x6C, 0x07, 0xD0, 0x01, 0xF4, 0x7F, 0xFF, 4, 3});
    Command(33137);
    const timage& im = m.B_Image[0][0];
    EXPECT_GE(im.I_CropGoalLeftRate, 0.0);
    EXPECT_LE(im.I_CropGoalRightRate, 1.0);
    EXPECT_LE(im.I_CropGoalBottomRate, 1.0);
    EXPECT_LT(im.I_CropGoalTopRate, im.I_CropGoalBottomRate);
    EXPECT_LT(im.I_CropGoalLeftRate, im.I_CropGoalRightRate);
}

// Old TEQ firmware whose TEQ board has no meter window sends nothing.
TEST_F(ModuleParams, TEQTimingWithoutAMeterWindowSendsNothing) {
    tmodule& m = Module(19, 0x20071231, 0, 1);
    Window();
    m.B_TEQInNSid[0] = 0;
    G_pTEQMeterWnd[kLink][0][0][0].reset();
    Command(33086);
    EXPECT_EQ(m.B_OutputTiming[0], 0x08); // the record keeps the change
    EXPECT_TRUE(emu.Frames().empty());
}

TEST_F(ModuleParams, OstrellCascadeInTakesOverImage4) {
    tmodule& m = Module(18, 0x20120101, 5);
    m.B_SubType = 0x80;
    Window();
    LayoutCellStamps stamps(*G_pControlWnd->m_pModuleLayoutWnd);
    timage& im = m.B_Image[0][4];
    const double before[4] = {im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                              im.I_CropGoalBottomRate};
    Command(33168);
    EXPECT_EQ(m.B_DVIFullScreen & 1, 1);
    EXPECT_EQ(m.I_CascadeSeriesFlags & 1, 1);
    EXPECT_EQ(im.I_SavedRate[0], before[0]);
    EXPECT_EQ(im.I_SavedRate[3], before[3]);
    EXPECT_EQ(im.I_CropGoalRightRate, 1.0);
    W_ImageWnd* wnd = G_pImageWnd[kLink][0][0][4];
    ASSERT_NE(wnd, nullptr);
    EXPECT_FALSE(wnd->IsWindowVisible());
    EXPECT_EQ(wnd->GetStyle() & WS_THICKFRAME, 0u);
    ExpectSameFrames([&m](CZOL_Net& t) {
        RECT r{};
        ModuleRateToRect(kLink, 0, 0, 0, 1, 1, 1920, 1080, &r);
        t.Tessel_Set_VideoPos(0, 4, m.B_VideoStandard[0], G_OutputModeCode[m.B_OutputMode[0]], r.left, r.top,
                              r.right, r.bottom, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, m.B_Image[0][4].I_SDAspect,
                              m.B_Image[0][4].I_HDAspect, 0, nullptr);
        unsigned char on = 1;
        t.RUV_ANY(0, 14, &on, 0);
        OstrellRefreshRead(t); // the panel refresh after the command
    });
    EXPECT_EQ(stamps.Redrawn(), std::vector<int>{0}); // the module selected in the layout window

    // Off: the frame back, the window placed again.
    emu.ClearRecords();
    Command(33168);
    EXPECT_EQ(m.B_DVIFullScreen & 1, 0);
    EXPECT_NE(wnd->GetStyle() & WS_THICKFRAME, 0u);
    ASSERT_FALSE(emu.Frames().empty());
    EXPECT_EQ(emu.Frames()[0].data, (std::vector<uint8_t>{0x82, 14, 0}));

    // The menu's check mark follows the byte the command toggles.
    W_ControlWnd& w = *G_pControlWnd;
    w.RefreshMenuState(kLink, 0, 0);
    EXPECT_EQ(w.m_MainMenu.GetMenuState(33168, MF_BYCOMMAND) & MF_CHECKED, 0u);
    Command(33168);
    w.RefreshMenuState(kLink, 0, 0);
    EXPECT_EQ(w.m_MainMenu.GetMenuState(33168, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
}

// Without a window of image 4 the rates stay as the command leaves them.
TEST_F(ModuleParams, OstrellCascadeOffWidensTheSavedRatesTo128By160) {
    tmodule& m = Module(18, 0x20120101, 4);
    Window();
    m.B_DVIFullScreen = 1;
    timage& im = m.B_Image[0][4];
    im.I_IsOpen = 1;
    im.I_SavedRate[0] = 0.5;
    im.I_SavedRate[1] = 0.5;
    im.I_SavedRate[2] = 0.51;
    im.I_SavedRate[3] = 0.52;
    Command(33168);
    EXPECT_EQ(m.B_DVIFullScreen & 1, 0);
    EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, 0.5);
    EXPECT_NEAR(im.I_CropGoalRightRate, (960 + 128) / 1920.0, 1e-9);
    EXPECT_NEAR(im.I_CropGoalBottomRate, (540 + 160) / 1080.0, 1e-9);
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char off = 0;
        t.RUV_ANY(0, 14, &off, 0);
        OstrellRefreshRead(t); // the panel refresh after the command
    });
}

TEST_F(ModuleParams, OstrellCascadeOffOpensAClosedImageAtAQuarter) {
    tmodule& m = Module(18, 0x20120101, 4);
    Window();
    m.B_DVIFullScreen = 1;
    m.B_Image[0][4].I_IsOpen = 0;
    Command(33168);
    const timage& im = m.B_Image[0][4];
    EXPECT_EQ(im.I_IsOpen, 1);
    EXPECT_DOUBLE_EQ(im.I_CropGoalRightRate, 0.25);
    EXPECT_DOUBLE_EQ(im.I_CropGoalBottomRate, 0.25);
}

TEST_F(ModuleParams, OstrellCascadeInWaitsForTwoHitsWithFrameMemoryBypass) {
    tmodule& m = Module(18, 0x20120101, 4);
    m.B_SubType = 0x07;
    Board([](zolemu::ModuleSetup& s) {
        s.boardState = 0x07;
        s.probesBeforeState = 1;
        s.earlyBoardState = 0;
    });
    Window();
    m.B_OutputTiming[0] = 0x40;
    Command(33168);
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char on = 1;
        t.RUV_ANY(0, 14, &on, 0);
        for (int k = 0; k < 3; ++k) {
            unsigned char a = 0;
            t.NewCheckZOL8000Module(0, &a, 0, 50);
        }
        OstrellRefreshRead(t); // the panel refresh after the command
    });
    EXPECT_EQ(clock->Sleeps(), (std::vector<DWORD>{500, 500}));
}

TEST_F(ModuleParams, ClockWindowOfAType17GroupAtTheBackStoresTheBoxOnly) {
    tmodule& m = Module(17, 0x20120101);
    m.B_SubType = 0x40; // a type-17 module with a clock
    Window();
    ASSERT_NE(G_pClockWnd[kLink][0][0], nullptr);
    tclock& c = m.B_Clock[0];
    c.ClockRate[0] = 0.9;
    c.ClockRate[1] = 0.1;
    c.ClockRate[2] = 1.2; // outside: KeepRectInside moves it back
    c.ClockRate[3] = 0.3;
    m.B_GroupIndex[0] = 3;
    G_GroupLayoutFullScreen[3] = 1;
    Command(33050);
    EXPECT_EQ(c.ClockFlags & 1, 1u);
    EXPECT_LE(c.ClockRate[2], 1.0);
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_TRUE(G_pClockWnd[kLink][0][0]->IsWindowVisible());

    c.ClockFlags |= 2; // kept over the group full screen: sent
    Command(33050);
    EXPECT_EQ(c.ClockFlags & 1, 0u);
    EXPECT_FALSE(emu.Frames().empty());
    G_GroupLayoutFullScreen[3] = 0;
}

// Test Read SDI Status runs the capture dialog outside the panel bracket: its Start shows input 0 in
// image 1, switches the monitor to group 1 and writes the table of the module's samples.
TEST_F(ModuleParams, TestReadSDIStatusRunsTheCaptureDialog) {
    tmodule& m = Module(13, 0x20120101, 4, 2);
    Window();
    zolemu::CheckStateAnswers answers;
    zolemu::StateSeries series;
    series.style = 13;
    series.blocks = {{0, 0, 0, 0, 0x3C, 0x3C, 0xA6, 0xA6, 0x0F, 0, 0xF0, 0}};
    answers.SetSeries(0, series);
    emu.SetHandler([&](const zolemu::ReceivedFrame& f) {
        if (auto r = answers.Answer(f)) return r;
        return model.Answer(f);
    });
    ctrl_zol::port::SkipSleepsOnThisThread fast; // the library's pause after each reply
    QTemporaryDir dir;
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path().toStdString());
    StalePanel().m_PanelBusy = 0;
    UINT opened = 0;
    CDialog::SetModalObserver([&](CDialog& d) {
        CDialog::SetModalObserver(nullptr);
        opened = d.GetTemplateId();
        guikit::Click(&d, D_SDIStatus::IDC_START);
        guikit::Click(&d, IDOK);
    });
    emu.ClearRecords();
    G_pControlWnd->SendMessage(WM_COMMAND, 33048, 0);
    guikit::ProcessEvents();
    std::ifstream table("File G0_0.TBL", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(table)), {});
    std::filesystem::current_path(old);
    EXPECT_EQ(opened, D_SDIStatus::IDD);
    EXPECT_FALSE(PanelRefreshed());
    EXPECT_NE(text.find("\r\n 0.0> 1 0 1 0 0 1 23C\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 26), "5780.0> 1 0 1 0 0 1 23C\r\n;");
    EXPECT_EQ(answers.Queries(0), 4 + 3 * 289);
    const auto sent = Raw(emu);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(std::vector<std::vector<uint8_t>>(sent.begin(), sent.begin() + 2), FramesOf([&](CZOL_Net& t) {
                  t.Tessel_SelectVideoSource(0, 0, 0, 0);
                  audiomon::SendAudioMonitor(t, 0, m);
              }));
    EXPECT_EQ(clock->Sleeps(), std::vector<DWORD>(290, 1000));
    emu.SetHandler([this](const zolemu::ReceivedFrame& f) { return model.Answer(f); }); // answers goes

    m.I_Style = 15;
    emu.ClearRecords();
    Command(33374);
    EXPECT_TRUE(emu.Frames().empty());
}

// Background Picture runs its dialog on the current module inside the panel bracket, with the module
// ID and the setting word at open; its OK reads nothing more and sends the setting block.
TEST_F(ModuleParams, BackgroundPictureRunsItsDialogInTheBracket) {
    tmodule& m = Module(17, 0x20120101, 4, 2);
    Window();
    m.SetExtOutputWord(0x1234);
    PanelBracketProbe probe(CurrentPanel);
    StalePanel().m_PanelBusy = 0;
    int id = -1, options = -1, saved = -1;
    CDialog::SetModalObserver([&](CDialog& d) {
        CDialog::SetModalObserver(nullptr);
        auto& b = static_cast<D_BackgroundPicture&>(d);
        id = b.m_ID;
        options = b.m_Options;
        saved = b.m_SavedOptions;
        guikit::Click(&d, IDOK);
    });
    emu.ClearRecords();
    twinEmu.ClearRecords();
    Command(33346);
    EXPECT_EQ(id, G_V.G_nID);
    EXPECT_EQ(options, 0x1234);
    EXPECT_EQ(saved, 0x1234);
    EXPECT_EQ(probe.BusyAt("m_nfile"), 1); // the directory read inside the bracket
    EXPECT_TRUE(PanelRefreshed());
    ExpectSameFrames([&](CZOL_Net& t) {
        char directory[1024] = {};
        t.RUV_8000_Parameter(0, 255, 1, char(0x81), 0, 707, directory, 0);
        t.RUV_ANY(0, 24, m.B_ExtOutput, 0);
    });
}

// Line Lock and Flip Image run their dialogs on the current module, outside the panel bracket: what
// their OK sends reaches the board.
TEST_F(ModuleParams, LineLockAndFlipImageRunTheirDialogs) {
    tmodule& m = Module(17, 0x20120101, 4, 2);
    Window();
    m.B_SubType = 2;
    std::vector<UINT> opened;
    const auto answer = [&](UINT first) {
        CDialog::SetModalObserver([&opened, first](CDialog& d) {
            CDialog::SetModalObserver(nullptr);
            opened.push_back(d.GetTemplateId());
            guikit::Click(&d, int(first));
            guikit::Click(&d, IDOK);
        });
    };
    emu.ClearRecords();
    answer(D_LineLock::IDC_FIRST_PROCESS);
    Command(33215);
    EXPECT_EQ(m.B_Image[0][1].I_CropKey.LineLock(), 1);
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char first[2] = {1, 1}, second[2] = {3, 0};
        t.RUV_ANY(0, 22, first, 0);
        t.RUV_ANY(0, 22, second, 0);
    });
    emu.ClearRecords();
    twinEmu.ClearRecords();
    answer(D_FlipImage::IDC_FIRST_VERTICAL + 2);
    Command(33374);
    EXPECT_EQ(m.B_Flip, 0x40);
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char flip = 0x40;
        t.RUV_ANY(0, 45, &flip, 0);
    });
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(opened, (std::vector<UINT>{D_LineLock::IDD, D_FlipImage::IDD}));
    EXPECT_FALSE(PanelRefreshed());
}

// GPI Definitions opens the GPI dialog of the current module and output modally over the main
// window, inside the panel bracket; what it sends on OK reaches the board.
TEST_F(ModuleParams, GPIDefinitionsOpensTheGPIDialogOverTheMainWindow) {
    Module(15, 0x20120101, 4, 2);
    W_ControlWnd& w = Window();
    G_V.G_nSID = 1;
    const std::vector<uint8_t> gpio(243, 0); // status byte 72: inputs, as the dialog leaves them
    model.SetMemory(0, 8, 0xFF, 0, gpio);
    twinModel.SetMemory(0, 8, 0xFF, 0, gpio);
    bool opened = false;
    CDialog::SetModalObserver([&](CDialog& d) {
        auto* gpi = dynamic_cast<D_GPIDefinitions*>(&d);
        ASSERT_NE(gpi, nullptr);
        opened = true;
        EXPECT_EQ(d.GetParent(), &w);
        EXPECT_EQ(gpi->m_nLink, kLink);
        EXPECT_EQ(gpi->m_nID, 0);
        EXPECT_EQ(gpi->m_nSubID, 1);
        EXPECT_EQ(d.GetWindowText(), "GPI Definitions ");
        EXPECT_EQ(w.m_pOption->m_PanelBusy, 1); // the panel is off while the dialog runs
        guikit::Click(&d, D_GPIDefinitions::TallyId(1));
        guikit::SaveScreenshot(&d, "gpi_definitions_from_control_window");
        guikit::Click(&d, IDOK);
    });
    Command(33127);
    CDialog::SetModalObserver(nullptr);
    EXPECT_TRUE(opened);
    EXPECT_EQ(G_Module[kLink][0].B_GPI[0], 0x01);
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char definitions[4] = {0x01, 0, 0, 0};
        t.RUV_ANY(0, 7, definitions, 1);
        unsigned char status = 0;
        t.RUV_GetGPIOStatus(0, &status, 0);
    });
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_TRUE(boxes.empty());
}

// Preset Time opens the Preset Time dialog of the current module modally over the main window,
// inside the panel bracket; OK stores the times and sends them to the board.
TEST_F(ModuleParams, PresetTimeOpensThePresetTimeDialogOverTheMainWindow) {
    tmodule& m = Module(15, 0x20120101, 4, 2);
    W_ControlWnd& w = Window();
    G_V.G_nSID = 1;
    BYTE* times = &m.B_KeypadPresetTimes[0].hour;
    for (int i = 0; i < 24; ++i)
        times[i] = static_cast<BYTE>(i);
    bool opened = false;
    CDialog::SetModalObserver([&](CDialog& d) {
        auto* dialog = dynamic_cast<D_PresetTime*>(&d);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        EXPECT_EQ(d.GetParent(), &w);
        EXPECT_EQ(dialog->m_nLink, kLink);
        EXPECT_EQ(dialog->m_nID, 0);
        EXPECT_EQ(dialog->m_nUnused, 0);
        EXPECT_EQ(d.GetWindowText(), "Preset Time");
        EXPECT_EQ(w.m_pOption->m_PanelBusy, 1); // the panel is off while the dialog runs
        EXPECT_EQ(d.GetDlgItemText(D_PresetTime::kFirstEdit + 4), "4");
        guikit::TypeText(&d, D_PresetTime::kFirstEdit + 4, "30");
        guikit::SaveScreenshot(&d, "preset_time_from_control_window");
        guikit::Click(&d, IDOK);
    });
    Command(33128);
    CDialog::SetModalObserver(nullptr);
    EXPECT_TRUE(opened);
    EXPECT_EQ(m.B_KeypadPresetTimes[1].minute, 30);
    ExpectSameFrames([&m](CZOL_Net& t) { t.RUV_ANY(0, 8, &m.B_KeypadPresetTimes[0].hour, 0); });
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_TRUE(boxes.empty());
}

// The wait for a group's modules, on the test clock.
class GroupWait : public ModuleParams {
  protected:
    tmodule& Other(int id, int type, int subType) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        tmodule& m = Add(id, type);
        m.B_SubType = static_cast<BYTE>(subType);
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(type);
        s.boardState = static_cast<uint8_t>(subType);
        model.SetModule(id, s);
        twinModel.SetModule(id, s);
        return m;
    }
};

TEST_F(GroupWait, ProbesTheLaterType17MemberOfTheHighestSubType) {
    Module(15, 0x20120101);
    Other(1, 17, 3);
    Other(2, 17, 3);
    Window();
    G_CurGroup.current = 0;
    Member(0, 0, 1, 0, 17, 3);
    Member(0, 1, 2, 0, 17, 3);
    G_pControlWnd->WaitForGroupModules();
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char a = 0;
        t.NewCheckZOL8000Module(2, &a, 0, 1500);
    });
    EXPECT_EQ(clock->Sleeps(), std::vector<DWORD>{1000});
}

TEST_F(GroupWait, Type19KeepsBit7AndType18WaitsForTwoHits) {
    Module(15, 0x20120101);
    Other(1, 19, 0x83);
    Other(2, 18, 0x05);
    Window();
    Member(0, 0, 1, 0, 19, 0x83);
    G_pControlWnd->WaitForGroupModules();
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char a = 0;
        t.NewCheckZOL8000Module(1, &a, 0, 50);
    });
    EXPECT_EQ(clock->Sleeps(), std::vector<DWORD>{1000});

    emu.ClearRecords();
    twinEmu.ClearRecords();
    G_GroupHeader.memberCount[0] = 0;
    Member(0, 0, 2, 0, 18, 0x05);
    G_pControlWnd->WaitForGroupModules();
    ExpectSameFrames([](CZOL_Net& t) {
        for (int k = 0; k < 2; ++k) {
            unsigned char a = 0;
            t.NewCheckZOL8000Module(2, &a, 0, 50);
        }
    });
    EXPECT_EQ(clock->Sleeps(), std::vector<DWORD>{1000}); // no sleep after the two hits
}

TEST_F(GroupWait, NoSuchMemberSleepsASecondAndSimulationReturnsAtOnce) {
    Module(15, 0x20120101);
    Window();
    G_pControlWnd->WaitForGroupModules();
    EXPECT_EQ(clock->Sleeps(), std::vector<DWORD>{1000});
    Other(1, 17, 3);
    Member(0, 0, 1, 0, 17, 3);
    G_SimulationMode = 1;
    G_pControlWnd->WaitForGroupModules();
    G_SimulationMode = 0;
    EXPECT_EQ(clock->Sleeps(), std::vector<DWORD>{1000});
    EXPECT_TRUE(emu.Frames().empty());
}

} // namespace
} // namespace controlwnd_test::module_procs_tests
