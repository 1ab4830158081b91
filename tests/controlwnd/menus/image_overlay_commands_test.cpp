// The overlay commands of the image menu sent to an image window of the control window: the dialog
// each opens with its arguments (parent 1 = the image window, 0 = none), the panel bracket around it,
// and the commands that only toggle a field or send one frame.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/alarm_dialog.h"
#include "imagewnd/image_wnd.h"
#include "module_params_fixture.h"
#include "osd/router_source_osd.h"
#include "osd/setting_osd.h"
#include "output/pan_region_of_interest.h"
#include "output/set_border.h"
#include "output/set_safe_area.h"
#include "output/setting_crop_size.h"
#include "platform/dialog.h"

namespace controlwnd_test::image_overlay_commands_tests {
namespace {

// Each crop-size, pan and safe-area dialog opened: its class and arguments, and whether the panel was
// disabled while it ran.
struct Opened {
    std::string call;
    bool panelDisabled;
};

std::vector<Opened>& OpenedDialogs() {
    static std::vector<Opened> opened;
    return opened;
}

void RecordOpened(const std::string& call) {
    const bool busy = G_pControlWnd && G_pControlWnd->m_pOption && G_pControlWnd->m_pOption->m_PanelBusy == 1;
    OpenedDialogs().push_back({call, busy});
}

// The real safe-area and pan dialogs, recorded as their openers constructed them (the pan dialog's
// 1: its parent is the image window) and closed with OK (which sends nothing more).
void RecordSafeAreaDialogs(CDialog& d) {
    std::string call;
    if (auto* crop = dynamic_cast<D_SettingCropSize*>(&d))
        call = "D_SettingCropSize 0 " + std::to_string(crop->m_nWindow) + " " +
               std::to_string(crop->m_nMode) + " " + std::to_string(crop->m_bGroup);
    else if (auto* pan = dynamic_cast<D_PanRegionOfInterest*>(&d))
        call = std::string("D_PanRegionOfInterest ") + (pan->m_pImageWnd == d.GetParent() ? "1" : "0");
    else if (auto* safe = dynamic_cast<D_SetSafeArea*>(&d))
        call = "D_SetSafeArea 0 " + std::to_string(safe->m_nLink) + " " + std::to_string(safe->m_nID) + " " +
               std::to_string(safe->m_nImage);
    else
        return;
    RecordOpened(call);
    guikit::Click(&d, IDOK);
}

class ImageOverlay : public ModuleParams {
  protected:
    void SetUp() override {
        ModuleParams::SetUp();
        CDialog::SetModalObserver(&RecordSafeAreaDialogs);
        OpenedDialogs().clear();
    }
    void TearDown() override {
        CDialog::SetModalObserver(nullptr);
        ModuleParams::TearDown();
    }
    // Sends the command to image `image`'s window with a fresh panel.
    void ImageCommand(UINT id, int image = 1) {
        D_Option& p = *G_pControlWnd->m_pOption;
        p.m_PanelBusy = 0;
        p.m_IDRadio[0].SetIcon(nullptr);
        G_pImageWnd[kLink][0][0][image]->SendMessage(WM_COMMAND, id, 0);
        guikit::ProcessEvents();
    }
    // The one dialog the command opened, and whether the panel bracket was around it.
    void ExpectDialog(const std::string& call, bool bracket) {
        ASSERT_EQ(OpenedDialogs().size(), 1u) << call;
        EXPECT_EQ(OpenedDialogs()[0].call, call);
        EXPECT_EQ(OpenedDialogs()[0].panelDisabled, bracket) << call;
        EXPECT_EQ(PanelRefreshed(), bracket) << call;
        OpenedDialogs().clear();
    }
};

struct DialogCase {
    const char* name;
    int type, productMode;
    UINT command;
    const char* call;
    bool bracket;
};

class OverlayDialog : public ImageOverlay, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(OverlayDialog, OpensTheDialogOfTheTable) {
    const DialogCase& c = GetParam();
    Module(c.type, 0x20120101);
    Window();
    G_ProductMode = c.productMode;
    ImageCommand(c.command);
    ExpectDialog(c.call, c.bracket);
    if (c.type != 18) { // an Ostrell's panel refresh reads its parameter word
        EXPECT_TRUE(emu.Frames().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OverlayDialog,
    ::testing::Values(DialogCase{"SafeAreaFamily13", 13, 0, 32922, "D_SetSafeArea 0 1 0 1", true},
                      DialogCase{"SafeAreaProductMode3", 13, 3, 32922, "D_SettingCropSize 0 1 1 0", true},
                      DialogCase{"PanType17", 17, 0, 32839, "D_PanRegionOfInterest 1", true}),
    [](const ::testing::TestParamInfo<DialogCase>& c) { return std::string(c.param.name); });

// "Underscan" opens the real dialog for the window's image, without the panel bracket; a step of its
// left scroll bar reaches a generation-2 board at once as the underscan command.
TEST_F(ImageOverlay, UnderscanOpensItsDialogForTheImage) {
    tmodule& m = Module(15, 0x20120101);
    m.B_BoardClass = 2;
    m.B_Image[0][1].I_Underscan[4] = 1;
    Window();
    G_V.G_nCom = kLink;
    G_V.G_nID = 0;
    int opened = 0;
    CDialog::SetModalObserver([&](CDialog& d) {
        ++opened;
        EXPECT_EQ(d.GetTemplateId(), 338u);
        emu.ClearRecords();
        d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINEUP, 0),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(1044)->GetSafeHwnd()));
        guikit::Click(&d, IDOK);
    });
    ImageCommand(33040);
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(PanelRefreshed());
    EXPECT_EQ(m.B_Image[0][1].I_Underscan[0], -2);
    int underscans = 0;
    for (const auto& f : emu.Frames())
        underscans += f.valid && f.data.size() == 7 && f.data[0] == 0x7A && f.data[1] == 1;
    EXPECT_EQ(underscans, 2) << "the step and OK";
}

// "Pan Region-of-Interest" on a type-17 image: the real dialog inside the panel bracket; its "X +"
// reaches the module as the crop of this window's image, and Cancel sends the opening crop back.
TEST_F(ImageOverlay, PanRunsTheRegionDialogOnTheImageAndAStepReachesTheModule) {
    tmodule& m = Module(17, 0x20120101);
    m.B_OutputSize[0] = {1920, 1080};
    timage& im = m.B_Image[0][1];
    im.I_CropSourceLeftRate = im.I_CropSourceTopRate = 0.25;
    im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 0.5;
    Window();
    int opened = 0;
    std::vector<std::vector<uint8_t>> stepped;
    CDialog::SetModalObserver([&](CDialog& d) {
        ++opened;
        EXPECT_EQ(d.GetTemplateId(), 491u);
        emu.ClearRecords();
        guikit::Click(&d, D_PanRegionOfInterest::IDC_X_PLUS);
        for (const auto& f : emu.Frames())
            if (f.valid && f.data.size() == 11 && f.data[0] == 0x00) stepped.push_back(f.data);
        guikit::Click(&d, IDCANCEL);
    });
    ImageCommand(32839);
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(PanelRefreshed());
    ASSERT_EQ(stepped.size(), 1u);
    // Image 1, left 482 (480 + 2), top 270, width 480, height 270, cropped.
    EXPECT_EQ(stepped[0], (std::vector<uint8_t>{0x00, 1, 0xE2, 0x01, 0x0E, 0x01, 0xE0, 0x01, 0x0E, 0x01, 1}));
    EXPECT_EQ(im.I_CropSourceLeftRate, 0.25);
    EXPECT_EQ(im.I_IsCrop & 1, 0);
}

// "Set Up OSD": the OSD label dialog on this window's image in process mode, inside the panel
// bracket; the text typed and OK reach the record and the board.
TEST_F(ImageOverlay, SetUpOsdRunsTheLabelDialogOnTheImageAndOkSendsTheLabel) {
    tmodule& m = Module(17, 0x20120101);
    m.B_Image[0][1].I_Flags = 1;
    m.B_Image[0][1].I_IsOpen = 1;
    Window();
    bool opened = false, bracket = false;
    CDialog::SetModalObserver([&](CDialog& d) {
        auto* osd = dynamic_cast<D_SettingOSD*>(&d);
        if (!osd) return;
        opened = true;
        bracket = G_pControlWnd->m_pOption->m_PanelBusy == 1;
        EXPECT_EQ(osd->m_ImageIndex, 1);
        EXPECT_EQ(osd->m_GroupMode, 0);
        EXPECT_EQ(d.GetWindowText(), "Label Properties - Process");
        guikit::TypeText(&d, D_SettingOSD::IDC_LINE1, "Cam 2");
        guikit::Click(&d, IDOK);
    });
    ImageCommand(32838);
    CDialog::SetModalObserver(nullptr);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(bracket);
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_STREQ(reinterpret_cast<const char*>(m.B_Image[0][1].I_LabelText), "Cam 2");
    EXPECT_EQ(m.B_Image[0][1].OSDString[0], "Cam 2");
    bool labelSent = false;
    for (const auto& f : emu.Frames())
        if (f.valid && !f.data.empty() && f.data[0] == 0x64 && f.data.size() > 1 && f.data[1] == 1)
            labelSent = true;
    EXPECT_TRUE(labelSent);
}

// The OSD dialog's buttons at the board (family 15, image 1): OK without an edit sends no label; Update
// sends it and a following OK nothing more; Cancel after Update sends the restored label again; the
// bar at the top is stored as 244 by OK and as 240 by Update.
class SetUpOsdButtons : public ImageOverlay {
  protected:
    timage& Open() {
        tmodule& m = Module(15, 0x20090101);
        timage& im = m.B_Image[0][1];
        im.I_Flags = 1;
        im.I_IsOpen = 1;
        std::strcpy(reinterpret_cast<char*>(im.I_LabelText), "Cam");
        Window();
        return im;
    }
    // Runs the dialog with the script; the label frames sent before it ended and after.
    std::pair<int, int> Run(const std::function<void(D_SettingOSD&)>& script) {
        int during = 0;
        CDialog::SetModalObserver([&](CDialog& d) {
            if (auto* osd = dynamic_cast<D_SettingOSD*>(&d)) {
                emu.ClearRecords();
                script(*osd);
                during = LabelFrames();
                guikit::Click(&d, lastButton);
            }
        });
        ImageCommand(32838);
        CDialog::SetModalObserver(nullptr);
        return {during, LabelFrames() - during};
    }
    int LabelFrames() {
        int n = 0;
        for (const auto& f : emu.Frames())
            if (f.valid && !f.data.empty() && f.data[0] == 0x64) ++n;
        return n;
    }
    static void ClickTopRow(D_SettingOSD& d) {
        RECT box;
        d.GetDlgItem(D_SettingOSD::IDC_POSITION_BOX)->GetWindowRect(&box);
        d.ScreenToClient(&box);
        d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON,
                      LPARAM(((box.top + 1) << 16) | ((box.left + box.right) / 2)));
    }
    int lastButton = IDOK;
};

TEST_F(SetUpOsdButtons, OkWithoutAnEditSendsNoLabel) {
    Open();
    EXPECT_EQ(Run([](D_SettingOSD&) {}), std::make_pair(0, 0));
}

TEST_F(SetUpOsdButtons, UpdateThenOkSendsNothingMore) {
    Open();
    const auto [during, after] = Run([](D_SettingOSD& d) { guikit::Click(&d, D_SettingOSD::IDC_UPDATE); });
    EXPECT_GE(during, 1);
    EXPECT_EQ(after, 0);
}

TEST_F(SetUpOsdButtons, UpdateThenCancelSendsTheRestoredLabel) {
    timage& im = Open();
    lastButton = IDCANCEL;
    const auto [during, after] = Run([](D_SettingOSD& d) {
        guikit::PickRow(&d, D_SettingOSD::IDC_SIZE, 2);
        guikit::Click(&d, D_SettingOSD::IDC_UPDATE);
    });
    EXPECT_GE(during, 1);
    EXPECT_GE(after, 1);
    EXPECT_EQ(im.I_LabelSize, 0);
}

TEST_F(SetUpOsdButtons, BarAtTheTopIsStoredAs244ByOkAnd240ByUpdate) {
    timage& im = Open();
    Run([](D_SettingOSD& d) { ClickTopRow(d); });
    EXPECT_EQ(im.I_LabelPos[0], 244);
    lastButton = IDCANCEL;
    int updated = 0;
    Run([&](D_SettingOSD& d) {
        ClickTopRow(d);
        guikit::Click(&d, D_SettingOSD::IDC_UPDATE);
        updated = im.I_LabelPos[0];
    });
    EXPECT_EQ(updated, 240);
}

struct SafeAreaCase {
    const char* name;
    int type;
    DWORD bios, ub;
    bool cropDialog;
};

class SafeAreaGate : public ImageOverlay, public ::testing::WithParamInterface<SafeAreaCase> {};

// Family 15 from 0x20071030 with UB from 0x20071029, type 20 from 0x20080220: the crop-size dialog
// in its safe-area mode; an older family-15 module toggles the third switch on the module directly.
TEST_P(SafeAreaGate, CropDialogFromTheFirmwareDates) {
    const SafeAreaCase& c = GetParam();
    tmodule& m = Module(c.type, c.bios);
    G_ZOLNet[kLink].m_UBBIOSver[0] = twin.m_UBBIOSver[0] = c.ub;
    Window();
    timage& im = m.B_Image[0][1];
    im.I_SafeArea.I_Show43 = 7;
    ImageCommand(32922);
    if (c.cropDialog) {
        ExpectDialog("D_SettingCropSize 0 1 1 0", true);
        EXPECT_EQ(im.I_SafeArea.I_Show43, 7);
        return;
    }
    if (c.type == 20) {
        ExpectDialog("D_SetSafeArea 0 1 0 1", true);
        return;
    }
    EXPECT_TRUE(OpenedDialogs().empty());
    EXPECT_EQ(im.I_SafeArea.I_Show43, 1) << "anything but 1 becomes 1";
    ExpectSameFrames([](CZOL_Net& t) { t.RUV_SetSafeArea(0, 1, 0, 0, 1, 0, nullptr); });
    emu.ClearRecords();
    twinEmu.ClearRecords();
    ImageCommand(32922);
    EXPECT_EQ(im.I_SafeArea.I_Show43, 0);
    ExpectSameFrames([](CZOL_Net& t) { t.RUV_SetSafeArea(0, 1, 0, 0, 0, 0, nullptr); });
    EXPECT_FALSE(PanelRefreshed()) << "no bracket";
}

INSTANTIATE_TEST_SUITE_P(
    Dates, SafeAreaGate,
    ::testing::Values(SafeAreaCase{"Family15Both", 15, 0x20071030, 0x20071029, true},
                      SafeAreaCase{"Family15BIOSOlder", 15, 0x2007102F, 0x20071029, false},
                      SafeAreaCase{"Family15UBOlder", 15, 0x20071030, 0x20071028, false},
                      SafeAreaCase{"Type20From20080220", 20, 0x20080220, 0, true},
                      SafeAreaCase{"Type20Before", 20, 0x2008021F, 0, false}),
    [](const ::testing::TestParamInfo<SafeAreaCase>& c) { return std::string(c.param.name); });

TEST_F(ImageOverlay, Crop1400x1050TwiceLeavesTheFlagAndSendsNothing) {
    tmodule& m = Module(15, 0x20120101);
    Window();
    ImageCommand(33045);
    EXPECT_EQ(m.B_Image[0][1].I_IsCrop1400x1050, 1);
    ImageCommand(33045);
    EXPECT_EQ(m.B_Image[0][1].I_IsCrop1400x1050, 0);
    guikit::ProcessEvents(100);
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_TRUE(OpenedDialogs().empty());
}

TEST_F(ImageOverlay, PanOutsideType17OnlyFlipsTheMoveMode) {
    Module(15, 0x20120101);
    Window();
    W_ImageWnd* w = G_pImageWnd[kLink][0][0][1];
    ImageCommand(32839);
    EXPECT_EQ(w->m_ismoveimage, 1);
    ImageCommand(32839);
    EXPECT_EQ(w->m_ismoveimage, 0);
    EXPECT_TRUE(OpenedDialogs().empty());
    EXPECT_FALSE(PanelRefreshed());
}

TEST_F(ImageOverlay, SetAlarmActsOnThePanelsCurrentModule) {
    Module(17, 0x20120101);
    Add(3, 15);
    Window();
    G_V = {kLink, 3, 2};
    // The real alarm dialog in image mode for the panel's link, module and sub-ID and this image,
    // with the panel disabled while it runs; Cancel leaves the record.
    std::vector<int> opened;
    bool busy = false;
    CDialog::SetModalObserver([&](CDialog& d) {
        auto& alarm = static_cast<D_Alarm&>(d);
        opened = {static_cast<int>(d.GetTemplateId()),
                  alarm.m_nCom,
                  alarm.m_nID,
                  alarm.m_nMode,
                  alarm.m_nImage,
                  alarm.m_nSID};
        busy = G_pControlWnd->m_pOption->m_PanelBusy == 1;
        guikit::Click(&d, IDCANCEL);
    });
    const tmodule before = G_Module[kLink][3];
    ImageCommand(33054, 1);
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(opened, (std::vector<int>{345, kLink, 3, 0, 1, 2}));
    EXPECT_TRUE(busy);
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_EQ(
        std::memcmp(&before.B_Alarm_Switch, &G_Module[kLink][3].B_Alarm_Switch, sizeof before.B_Alarm_Switch),
        0);
}

// The router source OSD dialog of a Marcato: an even image opens its router source, an odd one
// image / 2 + 8 (Video 1, Video 2), inside the panel bracket.
TEST_F(ImageOverlay, RouterSourceOSDOfFamily11) {
    tmodule& m = Module(11, 0x20120101);
    m.B_Image[0][2].I_VgaInput = 6;
    Window();
    std::vector<int> checked;
    bool busy = false;
    CDialog::SetModalObserver([&](CDialog& d) {
        auto& osd = static_cast<D_RouterSourceOSD&>(d);
        checked.push_back(osd.GetCheckedRadioButton(D_RouterSourceOSD::IDC_SOURCE_FIRST,
                                                    D_RouterSourceOSD::IDC_SOURCE_LAST) -
                          int(D_RouterSourceOSD::IDC_SOURCE_FIRST));
        busy = G_pControlWnd->m_pOption->m_PanelBusy == 1;
        guikit::Click(&d, IDCANCEL);
    });
    ImageCommand(32838, 2);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(PanelRefreshed());
    ImageCommand(32838, 3);
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(checked, (std::vector<int>{6, 9}));
}

// "Set Border" opens the real dialog for the window's image inside the panel bracket; a width step
// reaches the module at once and OK sends the border again.
TEST_F(ImageOverlay, SetBorderOpensItsDialogForTheImage) {
    tmodule& m = Module(17, 0x20120101);
    m.B_BoardClass = 3;
    m.B_Image[0][1].I_Border = 0;
    Window();
    int opened = 0, group = -1, image = -1;
    bool busy = false;
    CDialog::SetModalObserver([&](CDialog& d) {
        ++opened;
        EXPECT_EQ(d.GetTemplateId(), 302u);
        group = static_cast<D_SetBorder&>(d).m_bGroup;
        image = static_cast<D_SetBorder&>(d).m_nImage;
        busy = G_pControlWnd->m_pOption->m_PanelBusy == 1;
        emu.ClearRecords();
        d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(D_SetBorder::IDC_WIDTH_BAR)->GetSafeHwnd()));
        guikit::Click(&d, IDOK);
    });
    ImageCommand(32921);
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(image, 1);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_EQ(m.B_Image[0][1].I_Border, 2);
    int borders = 0;
    for (const auto& f : emu.Frames())
        borders += f.valid && !f.data.empty() && f.data[0] == 0x65 && f.data[1] == 1 && f.data[3] == 2;
    EXPECT_EQ(borders, 2) << "the step and OK";
}

} // namespace
} // namespace controlwnd_test::image_overlay_commands_tests
