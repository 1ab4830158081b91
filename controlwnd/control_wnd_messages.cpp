// The control window's messages: creation and destruction, accelerators, the progress relay, the
// menu hook and the Option panel commands.
#include "controlwnd/control_wnd.h"
#include "controlwnd/shared_bitmaps.h"
#include "ctrl_zol/private_messages.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"

// Routes the control window's messages and menu commands to its methods, and implements those for
// creation, destruction, accelerators, progress display, menu opening and the Option panel.
// OnCreate sets the first state and loads the bitmaps shared through these globals, which outlive
// the window until DeleteSharedBitmaps runs. Progress messages drive the bar of the window that
// OpenProgress made. The Option panel methods share m_bOptionShown, which decides what the toggle
// does, whether the menu item is checked and whether docking has an effect.
std::unique_ptr<CBitmap> G_ImageButtonBitmaps[10];
// Both layout bitmaps are null until the first OnCreate and again after DeleteSharedBitmaps. The
// window's destructor leaves them alone, so a later window finds them loaded.
std::unique_ptr<CBitmap> G_LayoutBitmapA;
std::unique_ptr<CBitmap> G_LayoutBitmapB;

namespace {

// Hands back an owning pointer that is non-null whatever LoadBitmap returned. The null tests in
// OnCreate therefore tell whether a load has been attempted, not whether it succeeded.
std::unique_ptr<CBitmap> LoadShared(UINT number) {
    auto b = std::make_unique<CBitmap>();
    b->LoadBitmap(number);
    return b;
}

} // namespace

// Resetting leaves null pointers behind, so a second call does nothing and the next OnCreate loads
// the bitmaps afresh. Raw pointers taken from these globals dangle afterwards, so drawing code
// must have finished with them.
void DeleteSharedBitmaps() {
    for (auto& b : G_ImageButtonBitmaps)
        b.reset();
    G_LayoutBitmapA.reset();
    G_LayoutBitmapB.reset();
}

// Each row ties a message or command number to a method. Rows that name the message as a template
// argument unpack its parameters for the handler, while the form used for OnProgress passes wParam
// and lParam as they are. The command numbers must match those in the menu resources, or a menu
// item will not reach its method. One method may serve several numbers, as OnNothing does, and the
// range row covers the nine numbers from 33176 to 33184.
const MessageMap* W_ControlWnd::GetMessageMap() const {
    // Built at the first call and kept until the program ends, so the returned pointer stays valid
    // for the message layer. The first element links to the map of CWnd, where the search goes on
    // for numbers that have no row here. A row names a member function, not an object, so one
    // table serves whichever window is asked.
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
                                    OnCommand<&W_ControlWnd::OnExportAllFWHWInfo>(33126),
                                    OnCommand<&W_ControlWnd::OnExportBMPLabelUnicode>(33071),
                                    OnCommand<&W_ControlWnd::OnExportLabelANSI>(33098),
                                    OnCommand<&W_ControlWnd::OnImportBMPLabelUnicode>(33070),
                                    OnCommand<&W_ControlWnd::OnImportLabelANSI>(33097),
                                    OnCommand<&W_ControlWnd::OnAbout>(32837),
                                    OnCommand<&W_ControlWnd::OnFlashingWindowBorder>(32868),
                                    OnCommand<&W_ControlWnd::OnOpenOptionMenu>(32772),
                                    OnUpdateCommandUI<&W_ControlWnd::OnUpdateOpenOptionMenu>(32772),
                                    OnCommand<&W_ControlWnd::OnDockOptionMenu>(32808),
                                    OnCommand<&W_ControlWnd::OnSpecialLayout7Group>(32916),
                                    // Group Layout popup.
                                    OnCommand<&W_ControlWnd::OnGroupLayout2x2>(33035),
                                    OnCommand<&W_ControlWnd::OnGroupLayout2x2Aspect4x3>(33204),
                                    OnCommand<&W_ControlWnd::OnGroupLayout2x2Aspect16x9>(33205),
                                    OnCommand<&W_ControlWnd::OnGroupLayout3x3>(33104),
                                    OnCommand<&W_ControlWnd::OnGroupLayout3x4>(33102),
                                    OnCommand<&W_ControlWnd::OnGroupLayout4x3>(33103),
                                    OnCommand<&W_ControlWnd::OnGroupLayout4x4>(33036),
                                    OnCommand<&W_ControlWnd::OnGroupLayout5x5>(33308),
                                    OnCommand<&W_ControlWnd::OnGroupLayout6x6>(33145),
                                    OnCommand<&W_ControlWnd::OnGroupLayout7x7>(33309),
                                    OnCommand<&W_ControlWnd::OnGroupLayout8x8>(33037),
                                    OnCommand<&W_ControlWnd::OnGroupLayout10x10>(33085),
                                    OnCommand<&W_ControlWnd::OnNothing>(1732),
                                    OnCommand<&W_ControlWnd::OnNothing>(32870),
                                    OnCommand<&W_ControlWnd::OnNothing>(32930),
                                    OnCommand<&W_ControlWnd::OnNothing>(32931),
                                    OnCommand<&W_ControlWnd::OnNothing>(33159),
                                    OnCommand<&W_ControlWnd::OnNothing>(33160),
                                    OnCommandRange<&W_ControlWnd::OnNothingRange>(33176, 33184),
                                    // Output mode, video standard, reset, reconnect and maintenance.
                                    OnCommand<&W_ControlWnd::OnSetOutputMode>(32817),
                                    OnCommand<&W_ControlWnd::OnVideoStandardNTSC>(32824),
                                    OnCommand<&W_ControlWnd::OnVideoStandardPAL>(32825),
                                    OnCommand<&W_ControlWnd::OnModuleReset>(32828),
                                    OnCommand<&W_ControlWnd::OnReconnectNetwork>(32871),
                                    OnCommand<&W_ControlWnd::OnUpdateBIOS>(32874),
                                    OnCommand<&W_ControlWnd::OnResetLatestFileStates>(32875),
                                    OnCommand<&W_ControlWnd::OnFrameStore>(32925),
                                    OnCommand<&W_ControlWnd::OnBypassIn>(32926),
                                    OnCommand<&W_ControlWnd::OnBypassOut>(32941),
                                    OnCommand<&W_ControlWnd::OnCascadeInAutoScanOn>(32939),
                                    OnCommand<&W_ControlWnd::OnCascadeInAutoScanOff>(32940),
                                    OnCommand<&W_ControlWnd::OnUpdateSignalType>(32948),
                                    OnCommand<&W_ControlWnd::OnReconnectCOMPort>(32949),
                                    // Group Reset and the display-resolution detection.
                                    OnCommand<&W_ControlWnd::OnGroupReset>(33105),
                                    OnCommand<&W_ControlWnd::OnSetDefaultLayout>(33174),
                                    OnCommand<&W_ControlWnd::OnDetectDisplayResolution>(33167),
                                    OnCommand<&W_ControlWnd::OnGroupDetectResolutionOn>(33332),
                                    OnCommand<&W_ControlWnd::OnGroupDetectResolutionOff>(33333),
                                    OnCommand<&W_ControlWnd::OnReturnGroupIndexToDefault>(33032),
                                    OnCommand<&W_ControlWnd::OnOneModulePerGroup>(33206),
                                    OnCommand<&W_ControlWnd::OnIPAddress>(32950),
                                    OnCommand<&W_ControlWnd::OnBackupAllInformation>(33033),
                                    OnCommand<&W_ControlWnd::OnSaveSystemFilesToFlash>(33038),
                                    OnCommand<&W_ControlWnd::OnRestoreModuleInformation>(33034),
                                    // Module Parameter commands.
                                    OnCommand<&W_ControlWnd::OnYDelay>(33043),
                                    OnCommand<&W_ControlWnd::OnDetectSignalOn>(33046),
                                    OnCommand<&W_ControlWnd::OnDetectSignalOff>(33047),
                                    OnCommand<&W_ControlWnd::OnTestReadSDIStatus>(33048),
                                    OnCommand<&W_ControlWnd::OnClockWindow>(33050),
                                    OnCommand<&W_ControlWnd::OnAspectDetectOn>(33057),
                                    OnCommand<&W_ControlWnd::OnAspectDetectOff>(33058),
                                    OnCommand<&W_ControlWnd::OnTally>(32954),
                                    OnCommand<&W_ControlWnd::OnModuleSignalState>(33074),
                                    OnCommand<&W_ControlWnd::OnTimingColorGraphicCard>(33076),
                                    OnCommand<&W_ControlWnd::OnFrameLockHD60>(33088),
                                    OnCommand<&W_ControlWnd::OnFrameLockHD5994>(33089),
                                    OnCommand<&W_ControlWnd::OnTimingNormal>(33086),
                                    OnCommand<&W_ControlWnd::OnTimingVESA>(33152),
                                    OnCommand<&W_ControlWnd::OnCascadeInVGAOnly>(33090),
                                    OnCommand<&W_ControlWnd::OnVGAToBackground>(33113),
                                    OnCommand<&W_ControlWnd::OnClockLogoTop>(33117),
                                    OnCommand<&W_ControlWnd::OnClockLogoBackground>(33118),
                                    OnCommand<&W_ControlWnd::OnGPIDefinitions>(33127),
                                    OnCommand<&W_ControlWnd::OnPresetTime>(33128),
                                    OnCommand<&W_ControlWnd::OnTEQSetup>(33129),
                                    OnCommand<&W_ControlWnd::OnTEQAlarm>(33132),
                                    OnCommand<&W_ControlWnd::OnOSD>(33137),
                                    OnCommand<&W_ControlWnd::OnOstrellCascadeIn>(33168),
                                    OnCommand<&W_ControlWnd::OnAutoImageAdjustment>(33171),
                                    OnCommand<&W_ControlWnd::OnAutoGain>(33172),
                                    OnCommand<&W_ControlWnd::OnVGAAutoDetectOn>(33208),
                                    OnCommand<&W_ControlWnd::OnVGAAutoDetectOff>(33209),
                                    OnCommand<&W_ControlWnd::OnVGAAutoGainOn>(33220),
                                    OnCommand<&W_ControlWnd::OnVGAAutoGainOff>(33221),
                                    OnCommand<&W_ControlWnd::OnFrameLockFullScreen>(33214),
                                    OnCommand<&W_ControlWnd::OnLineLock>(33215),
                                    OnCommand<&W_ControlWnd::OnBMPLabelResources>(33217),
                                    OnCommand<&W_ControlWnd::OnCompositeBlack75>(33230),
                                    OnCommand<&W_ControlWnd::OnCompositeBlack0>(33231),
                                    OnCommand<&W_ControlWnd::OnModuleTSL>(33243),
                                    OnCommand<&W_ControlWnd::OnHDCPDetection>(33342),
                                    OnCommand<&W_ControlWnd::OnBackgroundPicture>(33346),
                                    OnCommand<&W_ControlWnd::OnColorBar>(33348),
                                    OnCommand<&W_ControlWnd::OnMetadata>(33347),
                                    OnCommand<&W_ControlWnd::OnAFDDetect>(33349),
                                    OnCommand<&W_ControlWnd::OnClosedCaptionLine21>(33350),
                                    OnCommand<&W_ControlWnd::OnColorCorrect>(33361),
                                    OnCommand<&W_ControlWnd::OnForceDVIMode>(33362),
                                    OnCommand<&W_ControlWnd::OnLoopOutDVI>(33373),
                                    OnCommand<&W_ControlWnd::OnFlipImage>(33374),
                                    // Group Parameter commands.
                                    OnCommand<&W_ControlWnd::OnGroupMeter>(33060),
                                    OnCommand<&W_ControlWnd::OnGroupLabel>(33061),
                                    OnCommand<&W_ControlWnd::OnGroupBorder>(33062),
                                    OnCommand<&W_ControlWnd::OnGroupTally>(33063),
                                    OnCommand<&W_ControlWnd::OnGroupAlarm>(33064),
                                    OnCommand<&W_ControlWnd::OnGroupClock>(33065),
                                    OnCommand<&W_ControlWnd::OnGroupUnderscan>(33068),
                                    OnCommand<&W_ControlWnd::OnGroupCOMA>(33069),
                                    OnCommand<&W_ControlWnd::OnGroupAspectDetectOn>(33091),
                                    OnCommand<&W_ControlWnd::OnGroupAspectDetectOff>(33092),
                                    OnCommand<&W_ControlWnd::OnGroupTimingNormal>(33093),
                                    OnCommand<&W_ControlWnd::OnGroupTimingColorGraphicCard>(33094),
                                    OnCommand<&W_ControlWnd::OnGroupTimingVESA>(33151),
                                    OnCommand<&W_ControlWnd::OnGroupFrameLockHD60>(33096),
                                    OnCommand<&W_ControlWnd::OnGroupFrameLockHD5994>(33095),
                                    OnCommand<&W_ControlWnd::OnGroupVGAToBackgroundOn>(33114),
                                    OnCommand<&W_ControlWnd::OnGroupVGAToBackgroundOff>(33115),
                                    OnCommand<&W_ControlWnd::OnGroupClockLogoTop>(33119),
                                    OnCommand<&W_ControlWnd::OnGroupClockLogoBackground>(33120),
                                    OnCommand<&W_ControlWnd::OnGroupCloseCaptionOn>(33123),
                                    OnCommand<&W_ControlWnd::OnGroupCloseCaptionOff>(33124),
                                    OnCommand<&W_ControlWnd::OnGroupFrameLockFSOn>(33212),
                                    OnCommand<&W_ControlWnd::OnGroupFrameLockFSOff>(33213),
                                    OnCommand<&W_ControlWnd::OnGroupSafeArea>(33232),
                                    OnCommand<&W_ControlWnd::OnGroupTSL>(33240),
                                    OnCommand<&W_ControlWnd::OnGroupFrameStore>(33245),
                                    OnCommand<&W_ControlWnd::OnGroupBypass>(33246),
                                    OnCommand<&W_ControlWnd::OnGroupHDCPOn>(33344),
                                    OnCommand<&W_ControlWnd::OnGroupHDCPOff>(33345),
                                    // System Parameter commands.
                                    OnCommand<&W_ControlWnd::OnAllTSLOn>(33310),
                                    OnCommand<&W_ControlWnd::OnAllTSLOff>(33311),
                                    OnCommand<&W_ControlWnd::OnClearTallyStatus>(33312),
                                    OnCommand<&W_ControlWnd::OnClearAlarmMessage>(33202),
                                    OnCommand<&W_ControlWnd::OnModuleCascadeSeries>(33163),
                                    OnCommand<&W_ControlWnd::OnAdvanced>(33170),
                                    OnCommand<&W_ControlWnd::OnSetupModuleSpeakerID>(33175),
                                    OnCommand<&W_ControlWnd::OnSetupGroup>(33244),
                                    OnCommand<&W_ControlWnd::OnHalvardProperties>(33314),
                                    OnCommand<&W_ControlWnd::OnPresetToASCII>(33210),
                                    // All Clocks.
                                    OnCommand<&W_ControlWnd::OnAllClocksOn>(33099),
                                    OnCommand<&W_ControlWnd::OnAllClocksOff>(33100),
                                    // All Meters.
                                    OnCommand<&W_ControlWnd::OnAllMetersOn>(33052),
                                    OnCommand<&W_ControlWnd::OnAllMetersOff>(33053),
                                    // All Labels.
                                    OnCommand<&W_ControlWnd::OnAllLabelsOn>(33083),
                                    OnCommand<&W_ControlWnd::OnAllLabelsOff>(33084),
                                    // Copy Module Preset.
                                    OnCommand<&W_ControlWnd::OnCopyModulePreset>(33216),
                                    // Special Screen Layout, the half-screen split, aspect and TEQ layouts.
                                    OnCommand<&W_ControlWnd::OnSpecialLayout1Default2x2>(32861),
                                    OnCommand<&W_ControlWnd::OnSpecialLayout2Default16x9>(32889),
                                    OnCommand<&W_ControlWnd::OnSpecialLayout2DefaultOthers>(32879),
                                    OnCommand<&W_ControlWnd::OnSpecialLayout3SplitScreen>(32848),
                                    OnCommand<&W_ControlWnd::OnSpecialLayout4FullScreen>(32860),
                                    OnCommand<&W_ControlWnd::OnSpecialLayout5VgaRouter>(32847),
                                    OnCommand<&W_ControlWnd::OnSpecialLayout6Briefing>(32862),
                                    OnCommand<&W_ControlWnd::OnSpecialLayout8DualMonitor>(32915),
                                    OnCommand<&W_ControlWnd::OnLayout1Image1LeftImage3Right>(32840),
                                    OnCommand<&W_ControlWnd::OnLayout1Image3LeftImage1Right>(32841),
                                    OnCommand<&W_ControlWnd::OnLayout1Restore>(32842),
                                    OnCommand<&W_ControlWnd::OnSetAspectRatio4x3>(33235),
                                    OnCommand<&W_ControlWnd::OnSetAspectRatio16x9>(33236),
                                    OnCommand<&W_ControlWnd::OnLockAspectRatioOn>(33238),
                                    OnCommand<&W_ControlWnd::OnLockAspectRatioOff>(33239),
                                    OnCommand<&W_ControlWnd::OnTEQLayoutNx4>(33142),
                                    OnCommand<&W_ControlWnd::OnNudgeLeft>(33155),
                                    OnCommand<&W_ControlWnd::OnNudgeUp>(33156),
                                    OnCommand<&W_ControlWnd::OnNudgeRight>(33157),
                                    OnCommand<&W_ControlWnd::OnNudgeDown>(33158),
                                }};
    return &map;
}

// Runs inside the CreateEx call of the constructor. The accelerators and the first menus are
// loaded by then, but G_pControlWnd is not yet set to this window and the Option panel and the
// module layout window do not exist. Code added here must not rely on them.
int W_ControlWnd::OnCreate(LPCREATESTRUCT) {
    // The default handling comes first. If it refuses the window, returning -1 abandons the
    // creation before any bitmap is loaded.
    if (Default() == -1) return -1;
    // The hover flag must start at 0, because StartHoverTimer returns at once while it is set.
    // m_SaveAfterBaudReport is the one flag here that starts at 1.
    m_bHovering = 0;
    m_SaveAfterBaudReport = 1;
    m_bModeChanging = 0;
    m_nLayoutDlgLink = m_nLayoutDlgID = 0;
    // The ten button bitmaps have consecutive numbers: slot 0 takes 229 and slot 9 takes 238.
    // Filled slots are skipped, so a second window reuses what the first one loaded.
    for (int i = 0; i < 10; ++i)
        if (!G_ImageButtonBitmaps[i]) G_ImageButtonBitmaps[i] = LoadShared(229 + static_cast<UINT>(i));
    // The two layout bitmaps are tested separately, so one that is already there is kept while the
    // other is loaded.
    if (!G_LayoutBitmapA) G_LayoutBitmapA = LoadShared(227);
    if (!G_LayoutBitmapB) G_LayoutBitmapB = LoadShared(228);
    return 0;
}

// Does the default handling and nothing more. The object must survive this message, since
// PostNcDestroy, which deletes it, comes after it.
void W_ControlWnd::OnNcDestroy() {
    Default();
}

// After the layer's last message the object deletes itself (as the main window, its destruction
// has ended the message loop).
void W_ControlWnd::PostNcDestroy() {
    // The window must therefore have been made with new, as CreateControlWindow does, and nobody
    // may delete it a second time. The destructor that runs here clears G_pControlWnd, closes open
    // progress windows and frees the image windows, clock windows and the Option panel. Pointers
    // to those are invalid afterwards, and no member may be touched after this statement.
    delete this;
}

void W_ControlWnd::OnSysCommand(UINT id, LPARAM lParam) {
    CWnd::OnSysCommand(id, lParam);
}

// Offers each message to the accelerator table before the usual handling. A key that matches is
// turned into a command for this window and goes through the same map rows as a menu choice. TRUE
// tells the message loop that the message is used up, so it is not dispatched again as a plain
// key. Without a loaded table the test is skipped and the base class decides alone.
BOOL W_ControlWnd::PreTranslateMessage(MSG* msg) {
    if (m_hAccel && TranslateAccelerator(GetSafeHwnd(), m_hAccel, msg)) return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

// lParam says what wParam means: 0 starts a run with wParam as its maximum, 1 moves the bar to
// wParam, and 2 moves it and also renews the elapsed-time text. A run of 200 steps would thus send
// (200, 0) first and then, for example, (50, 2) and (100, 2). The range has to come before the
// positions, which are measured against it. The answer is 1 in each case, so the sender cannot
// tell whether anything was shown.
LRESULT W_ControlWnd::OnProgress(WPARAM wParam, LPARAM lParam) {
    // CloseProgress leaves m_pProgress null when no outer progress window remains, and a message
    // may still arrive then. It is accepted and dropped.
    if (!m_pProgress || !m_pProgress->m_Progress) return 1;
    CProgressCtrl* bar = m_pProgress->m_Progress;
    const int value = static_cast<int>(wParam);
    switch (lParam) {
    case 0:
        // The position goes back to 0 before the new maximum is set, so the end position of an
        // earlier run is not shown against the new range.
        bar->SetPos(0);
        bar->SetRange32(0, value);
        break;
    case 2:
        // At 0, 50, 100 and so on the progress window is put on top again, in case another window
        // has covered it. It is given its own current rectangle, so its place and size stay the
        // same. A sender whose values skip the multiples of 50 does not trigger this.
        if (value % 50 == 0) {
            RECT r;
            m_pProgress->GetWindowRect(&r);
            m_pProgress->SetWindowPos(HWND_TOPMOST, r.left, r.top, r.Width(), r.Height(), 0);
        }
        // The second text line is optional; without it the bar still moves.
        if (m_pProgress->m_Second) m_pProgress->m_Second->SetWindowText(ProgressElapsedText());
        // Kind 2 goes on into kind 1, because its value is a bar position as well.
        [[fallthrough]];
    case 1:
        bar->SetPos(value);
        bar->Invalidate();
        // Kind 2 arrives here too, so lParam is tested again: the control window itself is
        // repainted at once for kind 1 alone.
        if (lParam == 1) UpdateWindow();
        m_pProgress->SetRedraw(TRUE);
        // UpdateWindow paints immediately instead of waiting for the message loop. During a long
        // transfer that does not return to the loop, the dialog and its bar would otherwise stand
        // still on the screen.
        m_pProgress->UpdateWindow();
        bar->UpdateWindow();
        break;
    default:
        // Other kinds change nothing and are still answered with 1.
        break;
    }
    return 1;
}

// Arrives just before a menu opens. The states are worked out here for the module and output that
// G_V names at that moment, so code that changes the selection need not refresh the menu itself.
// The work is repeated at each opening, and its duration delays the menu.
void W_ControlWnd::OnInitMenu(CMenu*) {
    Default();
    RefreshMenuState(G_V.G_nCom, G_V.G_nID, G_V.G_nSID);
    // In group mode, opening a menu also drops the selection of the group's meters. Once m_Exiting
    // is set the meters are left as they are.
    if (G_IsSystem_agi == 1 && !m_Exiting) DeselectGroupMeters();
}

// Switches the Option panel between shown and hidden. Hiding does not destroy it: its window
// handle stays valid, which matters because the constructor registered that handle with the link
// as its message target. The check mark is not set here, since OnUpdateOpenOptionMenu derives it
// from the flag.
void W_ControlWnd::OnOpenOptionMenu() {
    if (!m_pOption) return;
    // The decision rests on the flag and not on the panel's real visibility. Code that shows or
    // hides the panel elsewhere must keep the flag in step, as the constructor does by setting it
    // to 1; otherwise the next choice of this command appears to do nothing.
    if (m_bOptionShown == 0) {
        m_pOption->ShowWindow(SW_SHOW);
        m_bOptionShown = 1;
        // 32808 is the docking command. It is available while the panel is shown and greyed in the
        // other branch, matching the test at the start of OnDockOptionMenu.
        m_MainMenu.EnableMenuItem(32808, MF_BYCOMMAND | MF_ENABLED);
    } else {
        m_pOption->ShowWindow(SW_HIDE);
        m_bOptionShown = 0;
        m_MainMenu.EnableMenuItem(32808, MF_BYCOMMAND | MF_GRAYED);
    }
}

// Called when the menu item's state is wanted. Reading the flag each time keeps the mark right
// however the flag was changed, and a non-zero value counts as checked.
void W_ControlWnd::OnUpdateOpenOptionMenu(CCmdUI* ui) {
    ui->SetCheck(m_bOptionShown ? 1 : 0);
}

// Puts the panel back against the control window after either has been moved. PlacePanel sets the
// panel's left edge to the window's right edge and aligns their tops, keeping the panel's size: a
// window with right edge 1000 and top 40 gets its panel at (1000, 40). With the panel hidden or
// absent nothing happens, so the command does no harm even if it arrives while its menu item is
// greyed.
void W_ControlWnd::OnDockOptionMenu() {
    if (!m_bOptionShown || !m_pOption) return;
    PlacePanel();
    m_pOption->Invalidate();
}

// May be called repeatedly, for instance on successive mouse moves: the flag lets the first call
// through and turns the others away, so the running timer is not restarted over and over. Whatever
// stops the timer must also clear m_bHovering, or later calls will return without starting it.
void W_ControlWnd::StartHoverTimer() {
    if (m_bHovering) return;
    m_bHovering = 1;
    // The interval is 10 ms, and each tick reaches OnTimer through the WM_TIMER row of the map.
    SetTimer(kHoverTimer, 10);
}
