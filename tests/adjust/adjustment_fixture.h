// The Image Adjustment dialog over a module on an emulated board, its image windows on a canvas, and
// a twin link on a board of its own: what the dialog sends is compared with what the same library
// calls send on the twin. The dialog is driven by real mouse input on its controls.
#pragma once

#include <QScrollBar>
#include <QStyle>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "adjust/image_adjustment.h"
#include "common/twin_link.h"
#include "guikit/gui_kit.h"
#include "guikit/mouse.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "platform/tagwright.h"
#include "zolemu/module_model.h"

namespace adjust_test {

constexpr int kLink = 1;
constexpr int kID = 3;
constexpr int kW = 1920, kH = 1080;
constexpr int kMode = 2; // output-mode index of every output
using D = D_ImageAdjustment;

struct ModuleKind {
    int type = 8;
    int subType = 0;
    int hdBoard = 0;
    DWORD bios = 0x20120101;
    int images = 4;
    int sid = 0;
};

class AdjustmentTest : public ::testing::Test, public TwinLinks {
  protected:
    static constexpr int kWaitMs = 3000;

    void SetUp() override {
        ClearModuleTable();
        ResetGroupTable();
        ResetGroupLayoutState();
        G_ProductMode = 0;
        G_SimulationMode = 0;
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], kWaitMs));
        model = std::make_unique<zolemu::ModuleModel>(emu);
        twinModel = std::make_unique<zolemu::ModuleModel>(twinEmu);
        model->SetIdentification({});
        twinModel->SetIdentification({});
        canvas = std::make_unique<CWnd>();
        ASSERT_TRUE(canvas->Create("canvas", WS_POPUP | WS_VISIBLE, RECT{0, 0, 816, 465}, nullptr));
    }
    void TearDown() override {
        for (auto& module : G_pImageWnd[kLink])
            for (auto& output : module)
                for (W_ImageWnd*& w : output) {
                    delete w;
                    w = nullptr;
                }
        guikit::ProcessEvents();
        canvas.reset();
        model.reset();
        twinModel.reset();
        CloseTwinLinks(G_ZOLNet[kLink]);
        for (CZOL_Net* net : {&G_ZOLNet[kLink], &twin})
            for (int id = 0; id < kModuleIDs; ++id)
                net->m_Style[id] = 0, net->m_BIOSver[id] = net->m_MBABIOSver[id] = 0;
        G_V = {};
        G_ProductMode = 0;
        ClearModuleTable();
        ResetGroupTable();
        ResetGroupLayoutState();
    }

    // The module of that kind at kID, `images` open images on output `sid` of 1920 x 1080, image k at
    // its own place with picture values of its own, the windows on the canvas; the current selection.
    tmodule& Module(const ModuleKind& k) {
        tmodule& m = G_Module[kLink][kID];
        m.I_Style = k.type;
        m.B_SubType = BYTE(k.subType);
        m.B_HDBoard() = BYTE(k.hdBoard);
        m.B_SubIdCount = BYTE(k.sid + 1);
        for (int s = 0; s <= k.sid; ++s) {
            m.B_ImageCount[s] = short(k.images);
            m.B_OutputSize[s] = {kW, kH};
            m.B_OutputMode[s] = kMode;
            m.B_GroupIndex[s] = 255;
            m.B_FullScreenImage[s] = kNoFullScreenImage;
            for (int i = 0; i < k.images; ++i) {
                timage& im = m.B_Image[s][i];
                im.I_IsOpen = 1;
                im.I_CropGoalLeftRate = 0.05 + 0.23 * (i % 4);
                im.I_CropGoalTopRate = 0.1 + 0.4 * (i / 4);
                im.I_CropGoalRightRate = im.I_CropGoalLeftRate + 0.2;
                im.I_CropGoalBottomRate = im.I_CropGoalTopRate + 0.35;
                im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 1;
                im.I_InputSize = {2000, 2000, 0, 0, 1.0};
                for (int a = 0; a < 8; ++a)
                    im.I_Adjust[a] = 10 * a + i + 5; // brightness 5+i, saturation 15+i, ...
                for (int b = 0; b < 11; ++b)
                    im.I_AdjustBytes[b] = BYTE(3 + b + i);
            }
        }
        for (int j = 0; j < kImagesPerOutput; ++j)
            m.B_LayerOrder[j] = BYTE(j);
        for (CZOL_Net* net : {&G_ZOLNet[kLink], &twin}) {
            net->m_Style[kID] = BYTE(k.type);
            net->m_BIOSver[kID] = net->m_MBABIOSver[kID] = net->m_MBDBIOSver[kID] = k.bios;
        }
        G_V = {kLink, kID, k.sid};
        for (int i = 0; i < k.images; ++i)
            new W_ImageWnd(canvas.get(), kLink, kID, k.sid, i);
        guikit::ProcessEvents();
        for (int i = 0; i < k.images; ++i)
            G_pImageWnd[kLink][kID][k.sid][i]->ShowWindow(SW_SHOW);
        return m;
    }

    // Signal kinds of the module's images as the family-15 boards give them (chip 8 at 41), on both.
    void Kinds(std::vector<uint8_t> kinds) {
        kinds.resize(30, 0);
        model->SetMemory(kID, 8, 0xFF, 41, kinds);
        twinModel->SetMemory(kID, 8, 0xFF, 41, kinds);
    }

    // Runs the dialog; `script` acts on it after its opening (frames of the opening cleared).
    INT_PTR Run(const std::function<void(D&)>& script) {
        D dialog(canvas.get());
        return guikit::RunModal(dialog, [&](CDialog& d) {
            guikit::ProcessEvents(20);
            ClearFrames();
            script(static_cast<D&>(d));
        });
    }

    // Real mouse input on a slider: a click on an arrow, or the thumb dragged by `dx` pixels.
    static QScrollBar* Bar(CDialog& d, UINT id) {
        return static_cast<QScrollBar*>(d.GetDlgItem(id)->GetWidget());
    }
    static void ClickArrow(CDialog& d, UINT id, bool right = true) {
        const QPoint at = guikit::ScrollBarPoint(d.GetDlgItem(id), right ? QStyle::SC_ScrollBarAddLine
                                                                         : QStyle::SC_ScrollBarSubLine);
        guikit::MousePress(&d, at);
        guikit::MouseRelease(&d, at);
        guikit::ProcessEvents(10);
    }
    static void DragThumb(CDialog& d, UINT id, const std::vector<int>& dxs) {
        const QPoint from = guikit::ScrollBarPoint(d.GetDlgItem(id), QStyle::SC_ScrollBarSlider);
        guikit::MousePress(&d, from);
        for (int dx : dxs)
            guikit::MouseMove(&d, from + QPoint(dx, 0));
        guikit::MouseRelease(&d, from + QPoint(dxs.empty() ? 0 : dxs.back(), 0));
        guikit::ProcessEvents(10);
    }
    static int Pos(CDialog& d, UINT id) { return d.Control<CScrollBar>(id)->GetScrollPos(); }
    static std::pair<int, int> Range(CDialog& d, UINT id) {
        int lo = 0, hi = 0;
        d.Control<CScrollBar>(id)->GetScrollRange(&lo, &hi);
        return {lo, hi};
    }
    static bool Enabled(CDialog& d, UINT id) { return d.GetDlgItem(id)->IsWindowEnabled(); }

    void ClearFrames() {
        guikit::ProcessEvents(10);
        emu.ClearRecords();
        twinEmu.ClearRecords();
    }
    // Every frame the link sent since the last check equals what `expected` sends on the twin.
    void ExpectFrames(const std::function<void(CZOL_Net&)>& expected) {
        expected(twin);
        const size_t n = Settled(twinEmu, 50).size();
        emu.WaitFrames(n + 1, n ? 300 : 150);
        EXPECT_EQ(Raw(emu), Raw(twinEmu));
        ClearFrames();
    }
    // The frames sent since the last check of the kind (group and first data byte) of `kind`'s last.
    std::vector<std::vector<uint8_t>> FramesOfKind(const std::function<void(CZOL_Net&)>& kind) {
        kind(twin);
        Settled(twinEmu, 50);
        const auto own = twinEmu.Frames();
        std::vector<std::vector<uint8_t>> out;
        if (own.empty()) return out;
        for (const auto& f : emu.Frames())
            if (f.group == own.back().group && !f.data.empty() && !own.back().data.empty() &&
                f.data[0] == own.back().data[0])
                out.push_back(f.raw);
        ClearFrames();
        return out;
    }

    // The frames sent since the last check of the kinds `expected` sends, beside what it sends on the twin.
    std::pair<std::vector<std::vector<uint8_t>>, std::vector<std::vector<uint8_t>>>
    FramesOfKinds(const std::function<void(CZOL_Net&)>& expected) {
        guikit::ProcessEvents(20);
        expected(twin);
        const auto own = Settled(twinEmu, 50);
        std::set<std::pair<int, int>> kinds;
        for (const auto& f : twinEmu.Frames())
            kinds.insert({f.group, f.data.empty() ? -1 : f.data[0]});
        std::vector<std::vector<uint8_t>> sent;
        for (const auto& f : emu.Frames())
            if (kinds.count({f.group, f.data.empty() ? -1 : f.data[0]})) sent.push_back(f.raw);
        ClearFrames();
        return {sent, own};
    }

    std::unique_ptr<CWnd> canvas;
    std::unique_ptr<zolemu::ModuleModel> model, twinModel;
    const int code = G_OutputModeCode[kMode];
};

} // namespace adjust_test
