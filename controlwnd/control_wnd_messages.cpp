// The control window's messages: creation and destruction, accelerators, the progress relay, the
// menu hook, the rubber band's start and drawing, and the Option panel commands.
#include "controlwnd/contract_calls.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/shared_bitmaps.h"
#include "ctrl_zol/private_messages.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"

std::unique_ptr<CBitmap> G_ImageButtonBitmaps[10];
std::unique_ptr<CBitmap> G_LayoutBitmapA;
std::unique_ptr<CBitmap> G_LayoutBitmapB;

namespace {

std::unique_ptr<CBitmap> LoadShared(UINT number) {
    auto b = std::make_unique<CBitmap>();
    b->LoadBitmap(number);
    return b;
}

} // namespace

const MessageMap* W_ControlWnd::GetMessageMap() const {
    static const MessageMap map{CWnd::GetMessageMap(),
                                {
                                    OnMessage<WM_CREATE, &W_ControlWnd::OnCreate>(),
                                    OnMessage<WM_SIZE, &W_ControlWnd::OnSize>(),
                                    OnMessage<WM_TIMER, &W_ControlWnd::OnTimer>(),
                                    OnMessage<WM_NCLBUTTONDOWN, &W_ControlWnd::OnNcLButtonDown>(),
                                    OnMessage<WM_NCDESTROY, &W_ControlWnd::OnNcDestroy>(),
                                    OnMessage<WM_SYSCOMMAND, &W_ControlWnd::OnSysCommand>(),
                                    OnMessage<&W_ControlWnd::OnProgress>(ctrl_zol::kMsgMainProgress),
                                    OnMessage<WM_INITMENU, &W_ControlWnd::OnInitMenu>(),
                                    OnMessage<WM_LBUTTONDOWN, &W_ControlWnd::OnLButtonDown>(),
                                    OnMessage<WM_PAINT, &W_ControlWnd::OnPaint>(),
                                    OnMessage<WM_MOUSEMOVE, &W_ControlWnd::OnMouseMove>(),
                                    OnMessage<WM_NCMOUSEMOVE, &W_ControlWnd::OnNcMouseMove>(),
                                    OnMessage<WM_CONTEXTMENU, &W_ControlWnd::OnContextMenu>(),
                                    // The exit-and-save sequence.
                                    OnMessage<WM_CLOSE, &W_ControlWnd::OnClose>(),
                                    // Set Initial State (no menu carries it).
                                    OnCommand<&W_ControlWnd::OnSetInitialState>(32812),
                                    // Read BIOS Version.
                                    OnCommand<&W_ControlWnd::OnReadBIOSVersion>(32813),
                                    OnCommand<&W_ControlWnd::OnAbout>(32837),
                                    OnCommand<&W_ControlWnd::OnFlashingWindowBorder>(32868),
                                    OnCommand<&W_ControlWnd::OnOpenOptionMenu>(32772),
                                    OnUpdateCommandUI<&W_ControlWnd::OnUpdateOpenOptionMenu>(32772),
                                    OnCommand<&W_ControlWnd::OnDockOptionMenu>(32808),
                                    OnCommand<&W_ControlWnd::OnNothing>(1732),
                                    OnCommand<&W_ControlWnd::OnNothing>(32870),
                                    OnCommand<&W_ControlWnd::OnNothing>(32930),
                                    OnCommand<&W_ControlWnd::OnNothing>(32931),
                                    OnCommand<&W_ControlWnd::OnNothing>(33159),
                                    OnCommand<&W_ControlWnd::OnNothing>(33160),
                                    OnCommandRange<&W_ControlWnd::OnNothingRange>(33176, 33184),
                                }};
    return &map;
}

int W_ControlWnd::OnCreate(LPCREATESTRUCT) {
    if (Default() == -1) return -1;
    m_bHovering = 0;
    m_SaveAfterBaudReport = 1;
    m_bModeChanging = 0;
    m_nLayoutDlgLink = m_nLayoutDlgID = 0;
    for (int i = 0; i < 10; ++i)
        if (!G_ImageButtonBitmaps[i]) G_ImageButtonBitmaps[i] = LoadShared(229 + static_cast<UINT>(i));
    if (!G_LayoutBitmapA) G_LayoutBitmapA = LoadShared(227);
    if (!G_LayoutBitmapB) G_LayoutBitmapB = LoadShared(228);
    return 0;
}

void W_ControlWnd::OnNcDestroy() {
    Default();
}

// After the layer's last message the object deletes itself (as the main window, its destruction
// has ended the message loop).
void W_ControlWnd::PostNcDestroy() {
    delete this;
}

void W_ControlWnd::OnSysCommand(UINT id, LPARAM lParam) {
    CWnd::OnSysCommand(id, lParam);
}

BOOL W_ControlWnd::PreTranslateMessage(MSG* msg) {
    if (m_hAccel && TranslateAccelerator(GetSafeHwnd(), m_hAccel, msg)) return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

LRESULT W_ControlWnd::OnProgress(WPARAM wParam, LPARAM lParam) {
    if (!m_pProgress || !m_pProgress->m_Progress) return 1;
    CProgressCtrl* bar = m_pProgress->m_Progress;
    const int value = static_cast<int>(wParam);
    switch (lParam) {
    case 0:
        bar->SetPos(0);
        bar->SetRange32(0, value);
        break;
    case 2:
        if (value % 50 == 0) {
            RECT r;
            m_pProgress->GetWindowRect(&r);
            m_pProgress->SetWindowPos(HWND_TOPMOST, r.left, r.top, r.Width(), r.Height(), 0);
        }
        if (m_pProgress->m_Second) m_pProgress->m_Second->SetWindowText(ProgressElapsedText());
        [[fallthrough]];
    case 1:
        bar->SetPos(value);
        bar->Invalidate();
        if (lParam == 1) UpdateWindow();
        m_pProgress->SetRedraw(TRUE);
        m_pProgress->UpdateWindow();
        bar->UpdateWindow();
        break;
    default:
        break;
    }
    return 1;
}

void W_ControlWnd::OnInitMenu(CMenu*) {
    Default();
    RefreshMenuState(G_V.G_nCom, G_V.G_nID, G_V.G_nSID);
    if (G_IsSystem_agi == 1 && !m_Exiting) DeselectGroupMeters();
}

void W_ControlWnd::OnLButtonDown(UINT, CPoint point) {
    m_bBandActive = 1;
    m_ptBand[0] = m_ptBand[2] = point.x;
    m_ptBand[1] = m_ptBand[3] = point.y;
    SetTimer(kBandTimer, 1);
}

void W_ControlWnd::OnPaint() {
    CPaintDC dc(this);
    if (!m_bBandActive) return;
    RECT band{std::min(m_ptBand[0], m_ptBand[2]), std::min(m_ptBand[1], m_ptBand[3]),
              std::max(m_ptBand[0], m_ptBand[2]), std::max(m_ptBand[1], m_ptBand[3])};
    dc.DrawFocusRect(band);
    m_bBandActive = 0;
}

void W_ControlWnd::OnOpenOptionMenu() {
    if (!m_pOption) return;
    if (m_bOptionShown == 0) {
        m_pOption->ShowWindow(SW_SHOW);
        m_bOptionShown = 1;
        m_MainMenu.EnableMenuItem(32808, MF_BYCOMMAND | MF_ENABLED);
    } else {
        m_pOption->ShowWindow(SW_HIDE);
        m_bOptionShown = 0;
        m_MainMenu.EnableMenuItem(32808, MF_BYCOMMAND | MF_GRAYED);
    }
}

void W_ControlWnd::OnUpdateOpenOptionMenu(CCmdUI* ui) {
    ui->SetCheck(m_bOptionShown ? 1 : 0);
}

void W_ControlWnd::OnDockOptionMenu() {
    if (!m_bOptionShown || !m_pOption) return;
    PlacePanel();
    m_pOption->Invalidate();
}

void W_ControlWnd::StartHoverTimer() {
    if (m_bHovering) return;
    m_bHovering = 1;
    SetTimer(kHoverTimer, 10);
}
