// The console's own cost of a re-layout: RelayoutControlWindow over 4 outputs x 8 images of a
// family-17 module on a real control window, the link in the no-I/O state (SendState).
//   relayout_bench        (offscreen)
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "layout/output_geometry.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "startup/detection_state.h"

// Fills the global tables by hand with one link holding one module, builds the control window over
// them, and times 50 rounds of re-layout, a round being one call per output. The tables come first
// because the window's constructor reads them to find its current module and create the satellite
// windows. A trial round then proves that the calls reach the image windows; if not, the program
// exits with 1 before timing anything.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    constexpr int kLink = 1;
    ClearModuleTable();
    MarkAllModulesEmpty();
    ResetGroupTable();
    ResetGroupLayoutState();
    G_ScreenWidth = 1920;
    G_ScreenHeight = 1080;
    // The constructor takes its current module from G_V and walks G_LinkList up to G_LinkCount, so
    // both must name the link before the window exists.
    G_V = {kLink, 0, 0};
    G_LinkList[0] = kLink;
    G_LinkCount = 1;
    CZOL_Net& net = G_ZOLNet[kLink];
    net.SendState(1);
    net.m_IsOnline = 1;
    net.m_Style[0] = 17;
    net.m_BIOSver[0] = net.m_MBDBIOSver[0] = 0x20120101;
    tmodule& m = G_Module[kLink][0];
    m.I_Style = 17;
    m.B_SubIdCount = 4;
    m.B_SubIdMask = 0x0F;
    const int modes[kOutputs] = {0, 13, 9, 1};
    for (int s = 0; s < kOutputs; ++s) {
        m.B_ImageCount[s] = kImagesPerOutput;
        m.B_OutputMode[s] = modes[s];
        for (int i = 0; i < kImagesPerOutput; ++i) {
            timage& im = m.B_Image[s][i];
            im.I_IsOpen = 1;
            // The images form two overlapping rows of four. Image 6, for example, gets left 0.2,
            // top 0.4, right 0.55 and bottom 0.95.
            im.I_CropGoalLeftRate = 0.1 * (i % 4);
            im.I_CropGoalTopRate = 0.4 * (i / 4);
            im.I_CropGoalRightRate = im.I_CropGoalLeftRate + 0.35; // wider than the limits allow
            im.I_CropGoalBottomRate = im.I_CropGoalTopRate + 0.55;
            m.B_LayerOrder[i] = static_cast<BYTE>(i);
        }
        DeriveOutputGeometry(kLink, 0, 0, s);
    }
    G_FoundID[kLink][0] = 0;
    G_FoundCount[kLink] = 1;
    // The constructor skips the satellite windows while this count is 0.
    G_ModuleCount = 1;
    // The pointer is not kept here: the constructor stores it in G_pControlWnd, and the object
    // deletes itself after DestroyWindow, so it must come from new.
    new W_ControlWnd;
    QApplication::processEvents();

    // The path measured must be the whole re-layout: every image window exists and is re-placed.
    RelayoutControlWindow(G_pControlWnd, kLink, 0, 255, 1, 1, 0);
    int windows = 0;
    for (int s = 0; s < kOutputs; ++s)
        for (int i = 0; i < kImagesPerOutput; ++i)
            if (W_ImageWnd* w = G_pImageWnd[kLink][0][s][i]) {
                ++windows;
                // Cleared so that a 1 found afterwards can only come from the round that follows.
                w->m_IsPlaced = 0;
            }
    for (int s = 0; s < kOutputs; ++s)
        RelayoutControlWindow(G_pControlWnd, kLink, 0, 255, 1, 1, s);
    int placed = 0;
    for (int s = 0; s < kOutputs; ++s)
        for (int i = 0; i < kImagesPerOutput; ++i)
            if (W_ImageWnd* w = G_pImageWnd[kLink][0][s][i]) placed += w->m_IsPlaced;
    std::printf("image windows: %d, re-placed by one round: %d\n", windows, placed);
    if (windows != kOutputs * kImagesPerOutput || placed != windows) return 1;

    constexpr int kRounds = 50;
    std::vector<double> ms;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int s = 0; s < kOutputs; ++s)
            RelayoutControlWindow(G_pControlWnd, kLink, 0, 255, 1, 1, s);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    // With 50 sorted samples the median is element 25, the upper of the two middle ones. The 16 ms
    // goal is only printed and does not affect the exit code.
    std::printf(
        "re-layout of 4 outputs x 8 images: median %.2f ms, best %.2f ms, worst %.2f ms (goal < 16 ms)\n",
        ms[kRounds / 2], ms.front(), ms.back());
    G_pControlWnd->DestroyWindow();
    return 0;
}
