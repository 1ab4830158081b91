// The Option panel's window: construction, control binding, message map and key translation.
#include "optionpanel/option_panel.h"

#include "ctrl_zol/private_messages.h"
#include "platform/ddx.h"
#include "platform/notify.h"
#include "platform/tagwright.h"

// Sets up and tears down the panel around its window and steers messages to the handlers. The
// constructor loads the menu and key table and registers the panel in G_pPresetFileHost; dialog
// initialisation then binds the controls through DoDataExchange, which has to happen before
// OnInitDialog uses the members. PreTranslateMessage may turn a key press into a command, and
// commands pass OnCmdMsg before they reach the message map here. Cleanup is split: OnDestroy
// releases what goes with the window, while the destructor withdraws the registration and covers a
// panel whose window was never created.
D_Option::D_Option(CWnd* parent) : CDialog(IDD, parent) {
    // Loaded before any window exists, because OnInitDialog takes submenu 1 from it and the tree's
    // right click takes submenus 2 to 4.
    m_Menu.LoadMenu(kMenu);
    m_hAccel = LoadAccelerators(kAccelerators);
    G_pPresetFileHost = this;
}

D_Option::~D_Option() {
    // A panel constructed later has overwritten the pointer with itself; the comparison keeps the
    // end of the older panel from clearing the newer one's registration.
    if (G_pPresetFileHost == this) G_pPresetFileHost = nullptr;
    // Repeats the call in OnDestroy, since the menu dates from the constructor and OnDestroy does
    // not run for a panel that never got a window.
    m_Menu.DestroyMenu();
}

void D_Option::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kLinkCombo, m_LinkCombo);
    DDX_Control(pDX, kGroupCombo, m_GroupCombo);
    DDX_Control(pDX, kTree, m_Tree);
    // Relies on 15 consecutive control IDs; the router and the layout code address the same radios
    // as kFirstIDRadio + i.
    for (int i = 0; i < 15; ++i)
        DDX_Control(pDX, kFirstIDRadio + i, m_IDRadio[i]);
    // Only the first sub-ID radio gets a member; the other three are reached by number, as
    // kFirstSubIDRadio + 1 to + 3.
    DDX_Control(pDX, kFirstSubIDRadio, m_SubIDRadio);
    DDX_Control(pDX, kSubIDBox, m_SubIDBox);
    DDX_Control(pDX, kSelectIDBox, m_SelectIDBox);
    // The ID helpers count images from 1 and the arrays from 0, so image 1 is bound to
    // m_WindowSwitch[0] and m_RaiseButton[0].
    for (int n = 1; n <= kSlots; ++n) {
        DDX_Control(pDX, WindowSwitchId(n), m_WindowSwitch[n - 1]);
        DDX_Control(pDX, RaiseButtonId(n), m_RaiseButton[n - 1]);
    }
    DDX_Control(pDX, kStatusLine, m_StatusLine);
    // LayOutCompact places or hides the controls by these same plain numbers, so a changed ID has
    // to be changed there too.
    DDX_Control(pDX, 1018, m_Adjustment);
    DDX_Control(pDX, 1035, m_LoadFile);
    DDX_Control(pDX, 1036, m_SaveFile);
    DDX_Control(pDX, 1055, m_PositionFine);
    DDX_Control(pDX, 1056, m_SizeFine);
    DDX_Control(pDX, 1146, m_FaderControl);
    DDX_Control(pDX, 1206, m_ImageTrim);
    DDX_Control(pDX, kLinkBox, m_LinkBox);
    DDX_Control(pDX, 1366, m_SetAudioSource);
    // OnInitDialog hides this control at first, and the compact layout of product mode 3 shows it
    // again.
    DDX_Control(pDX, 2236, m_HDMIAudio);
}

// The ID radios, sub-ID radios, group-member keys and move-to-group commands have no entry,
// because OnCmdMsg acts on them before it passes the command on to this lookup.
const MessageMap* D_Option::GetMessageMap() const {
    // Built once, on the first call, and chained to CDialog's map for messages without an entry
    // here. Slot handlers are templates on the image number, counted from 1, so each slot needs
    // its own line and a larger kSlots would need more of them. The full-screen keys do not run in
    // step with the images: 33177 is image 1 and 33176 is image 2, then 33178 to 33183 are images
    // 3 to 8.
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_CLOSE, &D_Option::OnClose>(),
                                    OnMessage<WM_TIMER, &D_Option::OnTimer>(),
                                    OnMessage<&D_Option::OnLinkEvent>(ctrl_zol::kMsgLinkEvent),
                                    OnCommand<&D_Option::OnImageWindowSwitch<1>>(WindowSwitchId(1)),
                                    OnCommand<&D_Option::OnImageWindowSwitch<2>>(WindowSwitchId(2)),
                                    OnCommand<&D_Option::OnImageWindowSwitch<3>>(WindowSwitchId(3)),
                                    OnCommand<&D_Option::OnImageWindowSwitch<4>>(WindowSwitchId(4)),
                                    OnCommand<&D_Option::OnImageWindowSwitch<5>>(WindowSwitchId(5)),
                                    OnCommand<&D_Option::OnImageWindowSwitch<6>>(WindowSwitchId(6)),
                                    OnCommand<&D_Option::OnImageWindowSwitch<7>>(WindowSwitchId(7)),
                                    OnCommand<&D_Option::OnImageWindowSwitch<8>>(WindowSwitchId(8)),
                                    OnCommand<&D_Option::OnRaiseButton<1>>(RaiseButtonId(1)),
                                    OnCommand<&D_Option::OnRaiseButton<2>>(RaiseButtonId(2)),
                                    OnCommand<&D_Option::OnRaiseButton<3>>(RaiseButtonId(3)),
                                    OnCommand<&D_Option::OnRaiseButton<4>>(RaiseButtonId(4)),
                                    OnCommand<&D_Option::OnRaiseButton<5>>(RaiseButtonId(5)),
                                    OnCommand<&D_Option::OnRaiseButton<6>>(RaiseButtonId(6)),
                                    OnCommand<&D_Option::OnRaiseButton<7>>(RaiseButtonId(7)),
                                    OnCommand<&D_Option::OnRaiseButton<8>>(RaiseButtonId(8)),
                                    OnCommand<&D_Option::OnLabelCheckBox<1>>(LabelSwitchId(1)),
                                    OnCommand<&D_Option::OnLabelCheckBox<2>>(LabelSwitchId(2)),
                                    OnCommand<&D_Option::OnLabelCheckBox<3>>(LabelSwitchId(3)),
                                    OnCommand<&D_Option::OnLabelCheckBox<4>>(LabelSwitchId(4)),
                                    OnCommand<&D_Option::OnLabelCheckBox<5>>(LabelSwitchId(5)),
                                    OnCommand<&D_Option::OnLabelCheckBox<6>>(LabelSwitchId(6)),
                                    OnCommand<&D_Option::OnLabelCheckBox<7>>(LabelSwitchId(7)),
                                    OnCommand<&D_Option::OnLabelCheckBox<8>>(LabelSwitchId(8)),
                                    OnCommand<&D_Option::OnSelchangeLink>(kLinkCombo, CBN_SELCHANGE),
                                    OnCommand<&D_Option::OnGroupComboSelChange>(kGroupCombo, CBN_SELCHANGE),
                                    OnCommand<&D_Option::OnDockControlWindow>(kDockControlWindow),
                                    OnNotify<&D_Option::OnTreeRightClick>(kTree, NM_RCLICK),
                                    OnCommand<&D_Option::OnTreeCollapse>(kTreeCollapse),
                                    OnCommand<&D_Option::OnTreeExpand>(kTreeExpand),
                                    OnCommand<&D_Option::OnLoadFile>(kLoadFile),
                                    OnCommand<&D_Option::OnSaveFile>(kSaveFile),
                                    OnCommand<&D_Option::OnTestOpen>(kTestOpen),
                                    OnCommand<&D_Option::OnTestSave>(kTestSave),
                                    OnCommand<&D_Option::OnAdjustment>(kAdjustment),
                                    OnCommand<&D_Option::OnImageTrim>(kImageTrim),
                                    OnCommand<&D_Option::OnSizeFineAdjustment>(kSizeFine),
                                    OnCommand<&D_Option::OnPositionFineAdjustment>(kPositionFine),
                                    OnCommand<&D_Option::OnSetAudioSource>(kAudioButton),
                                    OnCommand<&D_Option::ToggleCommandStates>(kCommandLogKey),
                                    OnCommand<&D_Option::OnOpentestdialog>(kTestWindowKey),
                                    OnMessage<WM_SETCURSOR, &D_Option::OnSetCursor>(),
                                    OnCommand<&D_Option::OnRepeatImageSwitch>(kRepeatSwitch),
                                    OnCommand<&D_Option::OnBriefingCommand>(kBriefingCommand),
                                    OnCommand<&D_Option::OnToggleSpareFlag>(kSpareFlag),
                                    OnCommand<&D_Option::OnGetAudioBoardInfo>(kGetAudioBoardInfo),
                                    OnCommand<&D_Option::OnFullScreenKey<1>>(33177),
                                    OnCommand<&D_Option::OnFullScreenKey<2>>(33176),
                                    OnCommand<&D_Option::OnFullScreenKey<3>>(33178),
                                    OnCommand<&D_Option::OnFullScreenKey<4>>(33179),
                                    OnCommand<&D_Option::OnFullScreenKey<5>>(33180),
                                    OnCommand<&D_Option::OnFullScreenKey<6>>(33181),
                                    OnCommand<&D_Option::OnFullScreenKey<7>>(33182),
                                    OnCommand<&D_Option::OnFullScreenKey<8>>(33183),
                                    OnCommand<&D_Option::OnLeaveFullScreen>(kLeaveFullScreenKey),
                                    OnCommand<&D_Option::OnTEQSetupKey>(kTEQSetupKey),
                                    OnCommand<&D_Option::OnFaderControl>(kFaderControl),
                                    OnCommand<&D_Option::OnSetCOMA>(kSetCOMA),
                                    OnCommand<&D_Option::OnHDMIAudio>(kHDMIAudio),
                                    OnCommand<&D_Option::OnToggleAllOSD>(kToggleAllOSD),
                                    OnMessage<WM_DESTROY, &D_Option::OnDestroy>(),
                                    OnMessage<WM_CONTEXTMENU, &D_Option::OnContextMenu>(),
                                }};
    // The address stays valid after the return because the map is static; all panels share it.
    return &map;
}

void D_Option::OnTimer(UINT_PTR id) {
    // Two timers share this handler, 3774 for the play tick and 3773 for the link watchdog; any
    // other ID only gets the default handling.
    if (id == 3774)
        OnPlayTick();
    else if (id == 3773)
        OnWatchdogTick();
    Default();
}

void D_Option::OnClose() {
    // Nothing is released here: the cleanup hangs on WM_DESTROY, so it also runs when the window
    // goes without a close request.
    Default();
}

// The menu, the label statics and the factory test window go with the panel.
void D_Option::OnDestroy() {
    Default();
    m_Menu.DestroyMenu();
    // m_pPopup came from m_Menu.GetSubMenu, so it is of no use once the parent menu is destroyed.
    m_pPopup = nullptr;
    // Runs over all kSlots in either layout, although the compact one created only slots 0 to 3.
    for (int slot = 0; slot < kSlots; ++slot)
        JRP_DelStatic(slot);
    if (m_pTestDialog) {
        // The window may already be gone while the object remains, hence the handle test; a live
        // window is destroyed before its object is deleted.
        if (m_pTestDialog->GetSafeHwnd()) m_pTestDialog->DestroyWindow();
        delete m_pTestDialog;
        // Cleared so that a later test of m_pTestDialog does not find the deleted object.
        m_pTestDialog = nullptr;
    }
}

BOOL D_Option::PreTranslateMessage(MSG* msg) {
    // Accelerators come before the dialog's own key handling, which could otherwise take the key
    // for navigation. A match is sent to the panel as a command, so key command 33190 reaches
    // OnCmdMsg and selects module ID 3 (33190 - 33187). TRUE marks the message as used up; without
    // a loaded table the keys go straight to CDialog.
    if (m_hAccel && TranslateAccelerator(GetSafeHwnd(), m_hAccel, msg)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}
