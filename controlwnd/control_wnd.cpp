// The control window's construction: menus, the top-level window, the Option panel, the module
// layout window, the satellite windows of every module, the first display and the title.
#include "controlwnd/control_wnd.h"
#include "ctrl_zol/link_event_tag.h"

#include "adjust/split_screen_panel.h"
#include "adjust/vga_router.h"
#include "controlwnd/control_window_title.h"
#include "controlwnd/place_clear_of.h"
#include "controlwnd/satellite_windows.h"
#include "imagewnd/image_wnd.h"
#include "layout/group_layout_file.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/transfer_progress.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/clock.h"
#include "platform/window_class.h"
#include "startup/detection_state.h"
#include "startup/later_steps.h"
#include "startup/progress_transfer.h"

W_ControlWnd* G_pControlWnd = nullptr;

namespace {

constexpr DWORD kControlWndStyle = 0x2CC0000; // clip children, caption, system menu, sizing frame
const char* const kControlWndClass = "GlimmerlyControlWnd";

// In group mode a module that keeps no "Latest" (a type without bit 7, other than 17 to 20) takes
// its windows back from its link's group layout file, which the last exit wrote for it.
void LoadKeptGroupLayout(W_ControlWnd& wnd, int link, int id) {
    const int type = G_Module[link][id].I_Style;
    const bool keepsLatest = (type & 0x80) || (type >= 17 && type <= 20);
    if (G_IsSystem_agi == 1 && !keepsLatest && HasGroupLayout(link, id)) wnd.LoadGroupLayout(link, id);
}

void RegisterControlWndClass() {
    WindowClass c;
    c.name = kControlWndClass;
    c.background = RGB(72, 72, 72);
    RegisterWindowClass(c);
}

std::unique_ptr<D_ProgressTransfer> g_progressTransfer;

} // namespace

UINT W_ControlWnd::MainMenuOf(int productMode, int subType) {
    switch (productMode) {
    case 1:
        return 457;
    case 2:
        return 458;
    case 3:
        return subType == 0x78 ? 459 : 460;
    default:
        return 131;
    }
}

RECT W_ControlWnd::PlacementOf(const RECT& stored) {
    RECT r;
    r.left = stored.left / 2 * 2; // toward zero
    r.top = stored.top / 2 * 2;
    r.right = r.left + (stored.right - stored.left);
    r.bottom = r.top + (stored.bottom - stored.top);
    return r;
}

W_ControlWnd::W_ControlWnd() {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    tmodule& cur = G_Module[link][id];

    // 1, 2. Accelerators and menus.
    m_hAccel = LoadAccelerators(371);
    m_MainMenu.LoadMenu(MainMenuOf(G_ProductMode, cur.B_SubType));
    m_ImageMenu.LoadMenu(143);
    m_MeterMenu.LoadMenu(354);
    m_ClockMenu.LoadMenu(347);

    // 3. The window at the module's stored rectangle.
    RegisterControlWndClass();
    CreateEx(0, kControlWndClass, " Control Window", kControlWndStyle, PlacementOf(cur.B_CanvasRect[sid]),
             nullptr, 0);
    SetMenu(&m_MainMenu);
    G_pControlWnd = this;
    G_pControlWndServices = this;

    // 4. The module layout window.
    if (G_ProductMode != 2 && G_ProductMode != 3) m_pModuleLayoutWnd = new W_ModuleLayoutWnd(this, link);

    // 5. The Option panel beside the window.
    m_pOption = new D_Option;
    ShowWindow(SW_SHOW);
    m_pOption->Create();
    PlacePanel();
    m_GroupLayoutMenu.LoadMenu(337);
    TraceDataEx(0, "W_ControlWnd Start 0", 0, nullptr, 0);

    // 6. The satellite windows of every found module.
    if (G_ModuleCount != 0) {
        for (auto& l : G_pTEQMeterWnd)
            for (auto& m : l)
                for (auto& s : m)
                    for (auto& w : s)
                        w.reset();
        for (int k = 0; k < G_LinkCount && k < kLinkSlots; ++k) {
            const int l = G_LinkList[k];
            if (l < 1 || l >= kLinkSlots) continue;
            ForEachFoundModule(l, [&](int found) {
                LoadKeptGroupLayout(*this, l, found);
                CreateModuleWindows(l, found);
            });
        }
    }

    // 7, 8. The first display.
    ShowFirstDisplay();
    if (G_ProductMode == 2) ReadSignalTypes();

    // 9. The panel again, the link's message target, the menu check.
    PlacePanel();
    if (m_pOption->GetSafeHwnd()) {
        m_pOption->ShowWindow(SW_SHOW);
        G_ZOLNet[link].SetOption_m_hWnd(m_pOption->GetSafeHwnd());
        ctrl_zol::SetLinkEventTag(G_ZOLNet[link], link);
    }
    m_bOptionShown = 1;
    m_MainMenu.CheckMenuItem(32772, MF_BYCOMMAND | MF_CHECKED);
    // The current module's special layout panel, made hidden at start-up if it was not, is shown.
    if (cur.B_LayoutNumber == 2) {
        ShowSpecialScreenLayoutDlg(link, id);
        if (cur.m_pSpecialScreenLayoutDlg) cur.m_pSpecialScreenLayoutDlg->ShowWindow(SW_SHOW);
    }
    if (cur.B_LayoutNumber == 4) {
        ShowVGARouterDlg(link, id);
        if (cur.m_pVGARouterDlg) cur.m_pVGARouterDlg->ShowWindow(SW_SHOW);
    }
    RefreshMenuState(link, id, sid);

    // 10. The title.
    SetWindowText(ControlWindowTitle());
    m_nOutputModeIndex = cur.B_OutputMode[sid];

    // 11, 12.
    if (m_pModuleLayoutWnd) m_pModuleLayoutWnd->SetLink(link);
    if (G_IsSystem_agi == 1) m_pOption->RefreshPanel();
    ShowClockWindows();

    // 13. The start-up checks.
    TraceDataEx(0, "W_ControlWnd Start", 0, nullptr, 0);
    RunStartupChecks();
}

W_ControlWnd::~W_ControlWnd() {
    if (G_pControlWndServices == this) G_pControlWndServices = nullptr;
    if (G_pControlWnd == this) G_pControlWnd = nullptr;
    while (m_pProgress)
        CloseProgress();
    for (auto& l : G_pTEQMeterWnd)
        for (auto& m : l)
            for (auto& s : m)
                for (auto& w : s)
                    w.reset();
    for (auto& l : G_pImageWnd)
        for (auto& m : l)
            for (auto& s : m)
                for (auto*& w : s) {
                    delete w;
                    w = nullptr;
                }
    for (auto& l : G_pClockWnd)
        for (auto& m : l)
            for (auto*& w : m) {
                delete w;
                w = nullptr;
            }
    delete m_pModuleLayoutWnd;
    if (m_pOption) m_pOption->DestroyWindow();
    delete m_pOption;
    m_ClockMenu.DestroyMenu();
    m_MeterMenu.DestroyMenu();
    m_ImageMenu.DestroyMenu();
    m_GroupLayoutMenu.DestroyMenu();
}

void W_ControlWnd::PlacePanel() {
    if (!m_pOption || !m_pOption->GetSafeHwnd()) return;
    RECT me, panel;
    GetWindowRect(&me);
    m_pOption->GetWindowRect(&panel);
    m_pOption->MoveWindow(me.right, me.top, panel.Width(), panel.Height(), TRUE);
}

std::unique_ptr<AnalogMeterWindow> W_ControlWnd::CreateAnalogMeterWnd(int link, int id, int sid, int index) {
    return std::make_unique<W_AnalogMeterWnd>(this, link, id, sid, index);
}

D_Progress* W_ControlWnd::OpenProgress(int captionIndex, const std::string& prefix) {
    if (m_pProgress) m_OuterProgress.emplace_back(m_pProgress, GetProgressRelayClock());
    m_pProgress = new D_Progress(nullptr, captionIndex);
    m_pProgress->Create();
    if (m_pProgressClearOf && m_pProgressClearOf->GetSafeHwnd())
        PlaceClearOf(*m_pProgress, *m_pProgressClearOf);
    SetProgressRelayClock({prefix, GetTickCount()});
    g_progressTransfer = std::make_unique<D_ProgressTransfer>(m_pProgress);
    G_pControlProgress = g_progressTransfer.get();
    return m_pProgress;
}

void W_ControlWnd::CloseProgress() {
    if (!m_pProgress) return;
    G_pControlProgress = nullptr;
    g_progressTransfer.reset();
    m_pProgress->DestroyWindow();
    delete m_pProgress;
    m_pProgress = nullptr;
    if (m_OuterProgress.empty()) return;
    // The window this one stood over takes the lines again.
    m_pProgress = m_OuterProgress.back().first;
    SetProgressRelayClock(m_OuterProgress.back().second);
    m_OuterProgress.pop_back();
    g_progressTransfer = std::make_unique<D_ProgressTransfer>(m_pProgress);
    G_pControlProgress = g_progressTransfer.get();
    m_pProgress->BringWindowToTop();
}

CWnd* CreateControlWindow() {
    return new W_ControlWnd;
}
