// The panel over a module whose image windows stand on a canvas, with the link and a twin link each
// on an emulated board: what a switch or a raise button sends is compared with what the same library
// calls send on the twin.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "common/twin_link.h"
#include "controlwnd/control_wnd.h"
#include "guikit/mouse.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/tables/swap_pending.h"
#include "panel_refresh_fixture.h"
#include "zolemu/module_model.h"

namespace optionpanel_test {

constexpr int kW = 1920, kH = 1080; // the output size of the modules

class ImageSwitchTest : public PanelRefreshTest, public TwinLinks {
  protected:
    static constexpr int kWaitMs = 3000;
    static constexpr int kMode = 2; // output-mode index of every output

    void SetUp() override {
        PanelRefreshTest::SetUp();
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], kWaitMs));
        model = std::make_unique<zolemu::ModuleModel>(emu);
        model->SetIdentification({});
        canvas = std::make_unique<CWnd>();
        ASSERT_TRUE(canvas->Create("canvas", WS_POPUP | WS_VISIBLE, RECT{0, 0, 816, 465}, nullptr));
        std::fill(std::begin(G_SwapPending), std::end(G_SwapPending), 0);
        G_SetSwapWndFromWnd = 5;
    }
    void TearDown() override {
        if (m_panel) m_panel->DestroyWindow();
        m_panel.reset();
        for (auto& module : G_pImageWnd[kLink])
            for (auto& output : module)
                for (W_ImageWnd*& w : output) {
                    delete w;
                    w = nullptr;
                }
        if (G_pControlWnd) G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
        canvas.reset();
        model.reset();
        CloseTwinLinks(G_ZOLNet[kLink]);
        for (int id = 0; id < kModuleIDs; ++id)
            G_ZOLNet[kLink].m_Style[id] = G_ZOLNet[kLink].m_OSDBIOSver[id] = 0;
        std::fill(std::begin(G_SwapPending), std::end(G_SwapPending), 0);
        PanelRefreshTest::TearDown();
    }

    // A found module with `images` open images on output 0 of 1920 x 1080, image k at its own place,
    // and its image windows on the canvas.
    tmodule& Module(int id, int type, int images, int subType = 0, DWORD bios = 0x20120101) {
        tmodule& m = Board(id, type, images, subType);
        m.B_OutputSize[0] = {kW, kH};
        m.B_OutputMode[0] = kMode;
        m.B_CanvasRect[0] = RECT{0, 0, 816, 465};
        m.B_FullScreenImage[0] = kNoFullScreenImage;
        for (int k = 0; k < kImagesPerOutput; ++k)
            m.B_LayerOrder[k] = static_cast<BYTE>(k);
        for (int i = 0; i < images; ++i) {
            timage& im = m.B_Image[0][i];
            im.I_CropGoalLeftRate = 0.05 + 0.23 * (i % 4);
            im.I_CropGoalTopRate = 0.1 + 0.4 * (i / 4);
            im.I_CropGoalRightRate = im.I_CropGoalLeftRate + 0.2;
            im.I_CropGoalBottomRate = im.I_CropGoalTopRate + 0.35;
            im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 1;
            im.I_InputSize = {2000, 2000, 0, 0, 1.0};
        }
        for (CZOL_Net* net : {&G_ZOLNet[kLink], &twin}) {
            net->m_Style[id] = static_cast<BYTE>(type);
            net->m_BIOSver[id] = net->m_MBDBIOSver[id] = net->m_OSDBIOSver[id] = bios;
        }
        for (int i = 0; i < images; ++i)
            new W_ImageWnd(canvas.get(), kLink, id, 0, i);
        guikit::ProcessEvents();
        for (int i = 0; i < images; ++i)
            Wnd(id, i)->ShowWindow(SW_SHOW);
        return m;
    }
    static W_ImageWnd* Wnd(int id, int image) { return G_pImageWnd[kLink][id][0][image]; }
    // The images of the module in canvas order, topmost first.
    std::vector<int> CanvasOrder(int id) {
        std::vector<int> out;
        for (CWnd* w : guikit::ZOrder(canvas.get()))
            for (int i = 0; i < kImagesPerOutput; ++i)
                if (w == Wnd(id, i)) out.push_back(i);
        return out;
    }
    static std::vector<double> Rates(const timage& im) {
        return {im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate};
    }

    // Image i of output 0 shows the one-line OSD text "CAM" (label bit 0), in the module's size 2.
    static void ShowOSD(tmodule& m, int i) {
        timage& im = m.B_Image[0][i];
        im.I_Flags |= 1;
        im.I_LabelSize = 2;
        im.OSDString[0] = "CAM";
    }
    // The OSD text of image i as its window sends it: at the top-left corner of the image in output
    // pixels, in the image's size and colours.
    static void SendOSDOn(CZOL_Net& t, int id, int i) {
        const timage& im = G_Module[kLink][id].B_Image[0][i];
        RECT r{};
        ModuleRateToRect(kLink, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, kW, kH, &r);
        t.PLOX_Set_OSD1(id, i, r.left + im.I_LabelValues[0], r.top + im.I_LabelValues[1], im.I_LabelSize,
                        im.I_LabelPos[0], im.I_LabelPos[1], im.OSDString[0].c_str(), im.OSDString[1].c_str(),
                        im.OSDString[2].c_str(), im.OSDString[3].c_str(), 0);
    }
    // The switched-off label settings of image i of a four-window family: empty lines.
    static void ClearOSDOn(CZOL_Net& t, int id, int i) {
        const timage& im = G_Module[kLink][id].B_Image[0][i];
        t.PLOX_Set_OSD1(id, i, 0, 0, im.I_LabelSize, im.I_LabelPos[0], im.I_LabelPos[1], "", "", "", "", 1);
    }

    // Every frame the link sent since the last check equals what `expected` sends on the twin.
    void ExpectFrames(const std::function<void(CZOL_Net&)>& expected) { Compare(expected, false); }
    // The same over the frames of the kinds `expected` sends (register group and first data byte).
    void ExpectFramesOfKind(const std::function<void(CZOL_Net&)>& expected) { Compare(expected, true); }
    // No frame of the kind of the command frame that `kinds` sends last on the twin went out on the
    // link since the last check (what a command sends before its own frame is not looked at).
    void ExpectNoFramesOfKind(const std::function<void(CZOL_Net&)>& kinds) {
        kinds(twin);
        twinEmu.WaitFrames(1, 500);
        guikit::ProcessEvents(50);
        const std::vector<zolemu::ReceivedFrame> own = twinEmu.Frames();
        ASSERT_FALSE(own.empty());
        for (const auto& f : emu.Frames())
            EXPECT_NE(KindOf(f), KindOf(own.back())) << "frame of group " << int(f.group);
        emu.ClearRecords();
        twinEmu.ClearRecords();
    }
    void ClearFrames() {
        guikit::ProcessEvents(20);
        emu.ClearRecords();
        twinEmu.ClearRecords();
    }

    std::unique_ptr<CWnd> canvas;
    std::unique_ptr<zolemu::ModuleModel> model; // answers the Ostrell's parameter read of the refresh
    const int code = G_OutputModeCode[kMode];

  private:
    using Kind = std::pair<int, int>;
    static Kind KindOf(const zolemu::ReceivedFrame& f) { return {f.group, f.data.empty() ? -1 : f.data[0]}; }
    static std::set<Kind> KindsOf(zolemu::Emulator& e) {
        std::set<Kind> kinds;
        for (const auto& f : e.Frames())
            kinds.insert(KindOf(f));
        return kinds;
    }
    void Compare(const std::function<void(CZOL_Net&)>& expected, bool ofKind) {
        expected(twin);
        twinEmu.WaitFrames(twinEmu.Frames().empty() ? 0 : 1, 500);
        emu.WaitFrames(twinEmu.Frames().size() + 1, twinEmu.Frames().empty() ? 300 : 800);
        const std::set<Kind> kinds = KindsOf(twinEmu);
        std::vector<std::vector<uint8_t>> sent;
        for (const auto& f : emu.Frames())
            if (!ofKind || kinds.count(KindOf(f))) sent.push_back(f.raw);
        EXPECT_EQ(sent, Raw(twinEmu));
        emu.ClearRecords();
        twinEmu.ClearRecords();
    }
};

} // namespace optionpanel_test
