// Image windows on a plain canvas window over module records the test fills in.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "guikit/gui_kit.h"
#include "guikit/mouse.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "platform/wnd.h"
#include "startup/detection_state.h"

namespace imagewnd_test {

constexpr int kLink = 1;
constexpr int kCanvasW = 816, kCanvasH = 465;

// The picture values the link keeps per window (a hidden window's frame carries them) back to those of
// a closed link, so that what one test sent does not show in the next one's frames.
inline void ResetLinkPictureValues() {
    for (auto& row : G_ZOLNet[kLink].m_AdjA)
        std::fill(std::begin(row), std::end(row), 68);
    for (auto& row : G_ZOLNet[kLink].m_AdjB)
        std::fill(std::begin(row), std::end(row), 68);
}

class ImageWndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearModuleTable();
        // A control-window test of the same run leaves its found modules: the second one would take a
        // dual-monitor press here.
        std::fill(std::begin(G_FoundCount), std::end(G_FoundCount), 0);
        G_ProductMode = 0;
        G_SimulationMode = 1;
        // A twin-link test of the same run leaves the link closed in serial mode.
        G_ZOLNet[kLink].m_LinkMode = kLinkNoIo;
        G_CurGroup = {};
        G_HorzMargin = G_VertMargin = 0;
        G_ScreenWidth = 1920;
        G_ScreenHeight = 1080;
        canvas = std::make_unique<CWnd>();
        canvas->Create("Canvas", 0, RECT{0, 0, kCanvasW, kCanvasH}, nullptr);
        canvas->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        for (auto& l : G_pImageWnd)
            for (auto& m : l)
                for (auto& s : m)
                    for (auto*& w : s) {
                        delete w;
                        w = nullptr;
                    }
        canvas.reset();
        guikit::ProcessEvents();
        for (int id = 0; id < kModuleIDs; ++id)
            G_ZOLNet[kLink].m_BIOSver[id] = G_ZOLNet[kLink].m_OSDBIOSver[id] = 0;
        ResetLinkPictureValues();
    }
    // A module with one output of `images` images on 1920 x 1080, its canvas the whole test canvas.
    tmodule& Add(int id, int type, int images = 4, int subType = 0, DWORD bios = 0x20120101) {
        tmodule& m = G_Module[kLink][id];
        m.I_Style = type;
        m.B_SubType = static_cast<BYTE>(subType);
        m.B_SubIdCount = 1;
        m.B_SubIdMask = 1;
        m.B_ImageCount[0] = static_cast<short>(images);
        m.B_OutputSize[0] = {1920, 1080};
        m.B_CanvasRect[0] = RECT{0, 0, kCanvasW, kCanvasH};
        m.B_FullScreenImage[0] = kNoFullScreenImage;
        for (int i = 0; i < kImagesPerOutput; ++i) {
            timage& im = m.B_Image[0][i];
            im.I_CropGoalLeftRate = 0.05 + 0.23 * (i % 4);
            im.I_CropGoalTopRate = 0.1 + 0.4 * (i / 4);
            im.I_CropGoalRightRate = im.I_CropGoalLeftRate + 0.2;
            im.I_CropGoalBottomRate = im.I_CropGoalTopRate + 0.35;
            im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 1;
            im.I_IsOpen = 1;
            im.I_InputSize = {2000, 2000, 0, 0, 1.0};
        }
        G_ZOLNet[kLink].m_BIOSver[id] = bios;
        G_ZOLNet[kLink].m_OSDBIOSver[id] = bios;
        G_ZOLNet[kLink].m_Style[id] = static_cast<BYTE>(type);
        return m;
    }
    void Create(int id) {
        const tmodule& m = G_Module[kLink][id];
        for (int i = 0; i < m.B_ImageCount[0]; ++i)
            new W_ImageWnd(canvas.get(), kLink, id, 0, i);
        guikit::ProcessEvents();
    }
    static RECT Rect(CWnd* w) {
        RECT r;
        w->GetWindowRect(&r);
        w->GetParent()->ScreenToClient(&r);
        return r;
    }
    // The images of module id's output 0 in canvas order, topmost first.
    std::vector<int> CanvasOrder(int id) {
        std::vector<int> out;
        for (CWnd* w : guikit::ZOrder(canvas.get()))
            for (int i = 0; i < kImagesPerOutput; ++i)
                if (w == G_pImageWnd[kLink][id][0][i]) out.push_back(i);
        return out;
    }
    std::unique_ptr<CWnd> canvas;
};

} // namespace imagewnd_test
