// A control window built in this process over module records the test fills in.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "controlwnd/satellite_windows.h"
#include "guikit/gui_kit.h"
#include "guikit/mouse.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/latest_preset.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/image_list.h"
#include "startup/detection_state.h"
#include "startup/output_resolutions.h"

namespace controlwnd_test {

constexpr int kLink = 1;

class ControlWndTest : public ::testing::Test {
  protected:
    // Put back at the end of the test (some tests run SetUp again): a link address or master left by
    // a test makes the next one's master "changed".
    ControlWndTest() {
        std::memcpy(savedLinkIP_, G_LinkIP, sizeof G_LinkIP);
        std::memcpy(savedMasterID_, G_MasterID, sizeof G_MasterID);
    }
    void SetUp() override {
        ClearModuleTable();
        MarkAllModulesEmpty();
        ResetGroupTable();
        ResetGroupLayoutState();
        G_ProductMode = 0;
        G_CommMode = 1;
        G_SimulationMode = 0;
        G_IsFlashWnd = 0;
        G_CurGroup = {};
        G_V = {kLink, 0, 0};
        std::fill(std::begin(G_LinkList), std::end(G_LinkList), 99);
        G_LinkList[0] = kLink;
        G_LinkCount = 1;
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        G_ModuleCount = 0;
        std::fill(std::begin(G_LinkInUse), std::end(G_LinkInUse), 0);
        for (CZOL_Net& net : G_ZOLNet) // a test's board class would change the next one's commands
            std::fill(std::begin(net.m_BoardClass), std::end(net.m_BoardClass), 0);
    }
    void TearDown() override {
        if (G_pControlWnd) G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
        for (int id = 0; id < kModuleIDs; ++id)
            G_ZOLNet[kLink].m_BIOSver[id] = G_ZOLNet[kLink].m_MBDBIOSver[id] = 0;
        // A serial link whose port a test closed would make every later command wait out its time-out.
        for (CZOL_Net& net : G_ZOLNet)
            if (net.m_LinkMode == kLinkSerial && !net.m_hComm.IsOpen()) net.m_LinkMode = kLinkNoIo;
        std::memcpy(G_LinkIP, savedLinkIP_, sizeof G_LinkIP);
        std::memcpy(G_MasterID, savedMasterID_, sizeof G_MasterID);
        G_DataRoot = savedDataRoot_;
        G_TempFolder = savedTempFolder_;
    }

  private:
    DWORD savedLinkIP_[std::size(G_LinkIP)] = {};
    int savedMasterID_[std::size(G_MasterID)] = {};
    std::string savedDataRoot_ = G_DataRoot, savedTempFolder_ = G_TempFolder;

  protected:
    // A found module on link 1 with `outputs` outputs in use of `images` images each, output size
    // 1920 x 1080, control-window rectangle (100, 100)-(900, 600).
    tmodule& Add(int id, int type, int outputs = 1, int images = 4) {
        tmodule& m = G_Module[kLink][id];
        m.I_Style = type;
        m.B_SubIdCount = static_cast<BYTE>(outputs);
        m.B_SubIdMask = static_cast<BYTE>((1 << outputs) - 1);
        for (int s = 0; s < kOutputs; ++s) {
            m.B_ImageCount[s] = static_cast<short>(images);
            m.B_OutputSize[s] = {1920, 1080};
            m.B_CanvasRect[s] = RECT{100, 100, 900, 600};
            for (int i = 0; i < kImagesPerOutput; ++i) {
                timage& im = m.B_Image[s][i];
                im.I_CropGoalLeftRate = 0.05 + 0.2 * (i % 4);
                im.I_CropGoalTopRate = 0.1;
                im.I_CropGoalRightRate = im.I_CropGoalLeftRate + 0.15;
                im.I_CropGoalBottomRate = 0.5;
                im.I_IsOpen = 1;
                im.I_Source = i;
                im.I_LabelPos[0] = 10 + i;
                im.I_LabelPos[1] = 20 + i;
                im.I_LabelPos[2] = 30 + i;
            }
        }
        m.CanvasMinWidth = 400;
        m.CanvasMaxWidth = 1000;
        m.CanvasMinHeight = 300;
        m.CanvasMaxHeight = 700;
        G_FoundID[kLink][G_FoundCount[kLink]++] = id;
        ++G_ModuleCount;
        G_ZOLNet[kLink].m_BIOSver[id] = 0x20120101;
        G_ZOLNet[kLink].m_MBDBIOSver[id] = 0x20120101;
        return m;
    }

    W_ControlWnd& Make() {
        new W_ControlWnd;
        guikit::ProcessEvents(20);
        return *G_pControlWnd;
    }

    // Gives the outputs of a module their 16:9 aspect, without which a re-layout keeps the canvas; the
    // link of the window tests then counts as a network link that is down, so that what the re-layout
    // sends or asks fails at once.
    static void Aspect169(int link, int id) {
        for (taspect& a : G_Module[link][id].B_OutputAspect)
            a = {16, 9};
        if (!G_ZOLNet[link].IsOnline()) G_ZOLNet[link].m_LinkMode = kLinkNetwork;
    }
    // Marks the stored window rectangle of every output of a link, so that a re-layout shows as the
    // rectangle it stores there.
    static constexpr RECT kMarkedRect{1, 1, 3, 3};
    static void MarkWindowRects(int link = kLink) {
        for (tmodule& m : G_Module[link])
            for (RECT& r : m.B_CanvasRect)
                r = kMarkedRect;
    }
    // True when a re-layout stored the output's window rectangle since MarkWindowRects: the main
    // window's outer rectangle, where the re-layout leaves the window.
    static bool RelaidOut(int link, int id, int sid) {
        if (!G_pControlWnd) return false;
        const RECT& r = G_Module[link][id].B_CanvasRect[sid];
        const RECT w = Rect(G_pControlWnd);
        return r.left == w.left && r.top == w.top && r.right == w.right && r.bottom == w.bottom;
    }
    // The panel the window holds, left busy and without its first ID picture: only a refresh that
    // went through clears the one and gives back the other.
    static D_Option& StalePanel() {
        D_Option& p = *G_pControlWnd->m_pOption;
        p.m_PanelBusy = 1;
        p.m_IDRadio[0].SetIcon(nullptr);
        return p;
    }
    static const D_Option* CurrentPanel() { return G_pControlWnd ? G_pControlWnd->m_pOption : nullptr; }
    static bool PanelRefreshed() {
        const D_Option& p = *G_pControlWnd->m_pOption;
        return p.m_PanelBusy == 0 && p.m_IDRadio[0].GetIcon() == LoadIcon(D_Option::kFirstIDIcon);
    }
    static RECT Rect(CWnd* w) {
        RECT r;
        w->GetWindowRect(&r);
        return r;
    }
};

// The image of module (kLink-style link, id, sid) whose window lies highest among the module's image
// windows on the control window; -1 when none is there.
inline int TopImageOf(CWnd* parent, int link, int id, int sid = 0) {
    for (CWnd* w : guikit::ZOrder(parent))
        for (int i = 0; i < kImagesPerOutput; ++i)
            if (w == G_pImageWnd[link][id][sid][i]) return i;
    return -1;
}

} // namespace controlwnd_test
