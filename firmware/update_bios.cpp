// The Update BIOS dialog: construction, data exchange, message map, hidden keys, activation
// bookkeeping and the progress message.
#include "firmware/update_bios.h"

#include <cstdio>

#include "engineering/check_file_state.h"
#include "moduledb/helpers.h"
#include "platform/ddx.h"
#include "startup/progress_window.h"

// Wires the dialog's controls, commands and private messages to the class, while the enabling
// rules live in other methods. DoDataExchange ties each control id to its member, and
// GetMessageMap then routes the commands of those same ids to their handlers. Keys reach these
// handlers too, because PreTranslateMessage turns accelerators into commands. Progress and
// boot-loader messages come in through the map as well, and OnProgressMessage passes its values on
// to the window in m_pProgress. m_pBootJob is the shared busy mark: while it is set OnCancel
// refuses to close, and the destructor resets it first.
D_UpdataBIOS::D_UpdataBIOS(CWnd* owner, int standalone)
    : CDialog(IDD, owner), m_IsStandalone(static_cast<BYTE>(standalone)),
      m_hAccel(LoadAccelerators(kAccelerators)) {}

D_UpdataBIOS::~D_UpdataBIOS() {
    // Done in the body because members are destroyed only after it ends, so the rest of the dialog
    // still exists while the job is being waited for.
    m_pBootJob.reset(); // waits for its worker
}

void D_UpdataBIOS::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEL_CB, m_SelCB);
    DDX_Control(pDX, IDC_CB_STYLE, m_CBStyle);
    DDX_Control(pDX, IDC_CB_COM_LABEL, m_CBComLabel);
    DDX_Control(pDX, IDC_CB_COM, m_CBCom);
    DDX_Control(pDX, IDC_CB_IP_LABEL, m_CBIPLabel);
    DDX_Control(pDX, IDC_CB_IP, m_CBIP);
    DDX_Control(pDX, IDC_CB_ID, m_CBID);
    DDX_Control(pDX, IDC_RATE_57600, m_Rate57600);
    DDX_Control(pDX, IDC_RATE_115200, m_Rate115200);
    DDX_Control(pDX, IDC_DELAY, m_Delays);
    DDX_Control(pDX, IDC_RESET, m_Reset);
    // The four chip boxes are reached by adding 0 to 3 to the first id, so their resource ids must
    // stay consecutive. The same holds for IDC_GM_CHIP1 below.
    for (int i = 0; i < 4; ++i)
        DDX_Control(pDX, int(IDC_CHIP1) + i, m_Chip[i]);
    DDX_Control(pDX, IDC_CB_PATH, m_CBPath);
    DDX_Control(pDX, IDC_BROWSE_CB, m_BrowseCB);
    DDX_Control(pDX, IDC_CB_VERSION, m_CBVersion);
    DDX_Control(pDX, IDC_SEL_OTHERS, m_SelOthers);
    DDX_Control(pDX, IDC_MODULE_STYLE, m_ModuleStyle);
    DDX_Control(pDX, IDC_LINK_COM, m_LinkCOM);
    DDX_Control(pDX, IDC_LINK_IP, m_LinkIP);
    DDX_Control(pDX, IDC_OTHERS_COM, m_OthersCom);
    DDX_Control(pDX, IDC_OTHERS_IP, m_OthersIP);
    DDX_Control(pDX, IDC_OTHERS_ID, m_OthersID);
    DDX_Control(pDX, IDC_PING, m_Ping);
    DDX_Control(pDX, IDC_CLEAR_ALL_FILES, m_ClearAllFiles);
    DDX_Control(pDX, IDC_CHANGE_IP, m_ChangeIP);
    DDX_Control(pDX, IDC_DIGITAL_CLOCK, m_DigitalClock);
    DDX_Control(pDX, IDC_ANALOG_CLOCK, m_AnalogClock);
    DDX_Control(pDX, IDC_COM_A_SETUP, m_COMASetup);
    // The rows take their ids from kRow, which the message map and the enabling rules also use, so
    // a changed id in the table carries through to all of them.
    for (int r = 0; r < kRows; ++r) {
        DDX_Control(pDX, int(kRow[r].check), m_RowCheck[r]);
        DDX_Control(pDX, int(kRow[r].browse), m_RowBrowse[r]);
        DDX_Control(pDX, int(kRow[r].path), m_RowPath[r]);
        // A label id of 0 marks a row without a version label; its m_RowVersion entry then stays
        // unbound and must not be used as a window.
        if (kRow[r].label) DDX_Control(pDX, int(kRow[r].label), m_RowVersion[r]);
    }
    for (int i = 0; i < 4; ++i)
        DDX_Control(pDX, int(IDC_GM_CHIP1) + i, m_GmChip[i]);
    DDX_Control(pDX, IDC_FORCES, m_Forces);
    DDX_Control(pDX, IDC_BUILD_BOOT_LOGO, m_BuildBootLogo);
    DDX_Control(pDX, IDC_BUILD_SCREEN_LOGO, m_BuildScreenLogo);
    DDX_Control(pDX, IDC_BUILD_CLOCK, m_BuildClock);
    DDX_Control(pDX, IDC_MODULE_INFO_LIST, m_ModuleInfoList);
    DDX_Control(pDX, IDC_MODEL, m_Model);
    DDX_Control(pDX, IDC_CB_REVISION, m_CBRevision);
    DDX_Control(pDX, IDC_MB_REVISION, m_MBRevision);
    DDX_Control(pDX, IDC_UB_REVISION, m_UBRevision);
    DDX_Control(pDX, IDC_INFO_READ, m_InfoRead);
    DDX_Control(pDX, IDC_INFO_SAVE, m_InfoSave);
    DDX_Control(pDX, IDC_INFO_CLEAR, m_InfoClear);
    DDX_Control(pDX, IDC_UPDATE, m_Update);
    // Unlike the control bindings, these four copy text, and the direction of pDX decides whether
    // from edit to string or from string to edit.
    DDX_Text(pDX, IDC_SERIAL, m_strSerial);
    DDX_Text(pDX, IDC_ALIAS, m_strAlias);
    DDX_Text(pDX, IDC_ASSET_ID, m_strAssetID);
    DDX_Text(pDX, IDC_DESCRIPTION, m_strDescription);
}

const MessageMap* D_UpdataBIOS::GetMessageMap() const {
    // Built once, on the first call, and kept for the life of the program, so the returned pointer
    // stays valid. Ids not listed here are looked up in CDialog's map. Entries for combo boxes and
    // address fields name a notification code, because they react to a change and not to a click.
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnCommand<&D_UpdataBIOS::OnBiosupdate>(IDC_UPDATE),
            OnCommand<&D_UpdataBIOS::OnBrowseCB>(IDC_BROWSE_CB),
            OnCommand<&D_UpdataBIOS::OnBrowseMBFPGA>(kRow[kRowA].browse),
            OnCommand<&D_UpdataBIOS::OnBrowseMBAnalog>(kRow[kRowB].browse),
            OnCommand<&D_UpdataBIOS::OnBrowseUBFPGA>(kRow[kRowC].browse),
            OnCommand<&D_UpdataBIOS::OnBrowseOSDFont>(kRow[kRowD].browse),
            OnCommand<&D_UpdataBIOS::OnBrowseOSDData>(kRow[kRowE].browse),
            OnCommand<&D_UpdataBIOS::OnBrowseBootLogo>(kRow[kRowF].browse),
            OnCommand<&D_UpdataBIOS::OnBrowseScreenLogo>(kRow[kRowG].browse),
            OnCommand<&D_UpdataBIOS::OnBrowseClockBackground>(kRow[kRowH].browse),
            OnCommand<&D_UpdataBIOS::OnClearModuleInfo>(IDC_INFO_CLEAR),
            OnCommand<&D_UpdataBIOS::OnReadModuleInfo>(IDC_INFO_READ),
            OnCommand<&D_UpdataBIOS::OnSaveModuleInfo>(IDC_INFO_SAVE),
            OnCommand<&D_UpdataBIOS::OnRadioIP>(IDC_LINK_IP),
            OnCommand<&D_UpdataBIOS::OnRadioCOM>(IDC_LINK_COM),
            OnCommand<&D_UpdataBIOS::OnSelchangeDelay>(IDC_DELAY, CBN_SELCHANGE),
            OnCommand<&D_UpdataBIOS::OnSelchangeCBID>(IDC_CB_ID, CBN_SELCHANGE),
            OnCommand<&D_UpdataBIOS::OnSelchangeOthersID>(IDC_OTHERS_ID, CBN_SELCHANGE),
            OnCommand<&D_UpdataBIOS::OnSelchangeStyle>(IDC_CB_STYLE, CBN_SELCHANGE),
            OnCommand<&D_UpdataBIOS::OnSelchangeModuleStyle>(IDC_MODULE_STYLE, CBN_SELCHANGE),
            OnCommand<&D_UpdataBIOS::OnFieldchangedOthersIP>(IDC_OTHERS_IP, IPN_FIELDCHANGED),
            OnCommand<&D_UpdataBIOS::OnFieldchangedCBIP>(IDC_CB_IP, IPN_FIELDCHANGED),
            OnCommand<&D_UpdataBIOS::OnDownloadFlashData>(ID_DOWNLOAD_FLASH_DATA),
            OnCommand<&D_UpdataBIOS::OnModuleInfoList>(IDC_MODULE_INFO_LIST),
            OnCommand<&D_UpdataBIOS::OnPing>(IDC_PING),
            OnCommand<&D_UpdataBIOS::OnChangeIPAddress>(IDC_CHANGE_IP),
            OnCommand<&D_UpdataBIOS::OnUsingDigitalClock>(IDC_DIGITAL_CLOCK),
            OnCommand<&D_UpdataBIOS::OnUsingAnalogClock>(IDC_ANALOG_CLOCK),
            OnCommand<&D_UpdataBIOS::OnCOMASetup>(IDC_COM_A_SETUP),
            OnCommand<&D_UpdataBIOS::OnClearAllFiles>(IDC_CLEAR_ALL_FILES),
            OnCommand<&D_UpdataBIOS::OnReset>(IDC_RESET),
            OnCommand<&D_UpdataBIOS::OnCheckFileState>(ID_CHECK_FILE_STATE),
            OnCommand<&D_UpdataBIOS::OnNothing>(ID_NOTHING),
            OnMessage<WM_LBUTTONDOWN, &D_UpdataBIOS::OnLButtonDown>(),
            OnMessage<&D_UpdataBIOS::OnProgressMessage>(kProgressMessage),
            OnMessage<WM_TIMER, &D_UpdataBIOS::OnTimer>(),
            OnCommand<&D_UpdataBIOS::OnBuildScreenLogo>(IDC_BUILD_SCREEN_LOGO),
            OnCommand<&D_UpdataBIOS::OnBuildBootLogo>(IDC_BUILD_BOOT_LOGO),
            OnCommand<&D_UpdataBIOS::OnBuildClock>(IDC_BUILD_CLOCK),
            OnMessage<&D_UpdataBIOS::OnBootPort>(kBootPortMessage),
            OnMessage<&D_UpdataBIOS::OnBootDone>(kBootDoneMessage),
        }};
    return &map;
}

BOOL D_UpdataBIOS::PreTranslateMessage(MSG* msg) {
    // Accelerators are tried before the dialog's own key handling. A match is delivered as a
    // command and TRUE ends the message there, so the focused control does not see the key. If the
    // table failed to load, keys go straight to CDialog.
    if (m_hAccel && TranslateAccelerator(GetSafeHwnd(), m_hAccel, msg)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

LRESULT D_UpdataBIOS::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATEAPP) {
        // Both flags must be 1 before the owner is restored, and both are cleared at once so that
        // the next activation message does not restore it again. The message arrives on gaining
        // and on losing activation, and wParam is not looked at.
        if (m_isMin == 1 && m_isRestore == 1) {
            if (m_pParentWnd) m_pParentWnd->ShowWindow(SW_RESTORE);
            m_isMin = m_isRestore = 0;
        }
        // The fixed text is 54 characters and two ints add at most 22, so 96 bytes hold the line
        // with its terminator. It is written after the reset above and shows 0 and 0 when a
        // restore has just happened.
        char line[96];
        std::snprintf(line, sizeof line, "D_UpdataBIOS::WM_ACTIVATEAPP m_isMin %d m_isRestore %d....",
                      m_isMin, m_isRestore);
        TraceDataEx(0, line, 0, nullptr, 0);
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void D_UpdataBIOS::OnCancel() {
    // The request is dropped without a message, so the dialog stays open until m_pBootJob is empty
    // and the user cancels again.
    if (m_pBootJob) return; // the boot-loader job's worker still writes the flash
    TraceDataEx(0, "D_UpdataBIOS::OnCancel()....", 0, nullptr, 0);
    EndDialog(IDCANCEL);
}

void D_UpdataBIOS::OnCheckFileState() {
    D_CheckFileState dialog(this);
    dialog.DoModal();
}

// The library's upload and reboot-wait routines: lParam 0 range, 1 and 2 position, 3 status text. With
// no progress window open there is nothing to move.
LRESULT D_UpdataBIOS::OnProgressMessage(WPARAM wParam, LPARAM lParam) {
    if (!m_pProgress || !m_pProgress->m_Progress) return 1;
    CProgressCtrl* bar = m_pProgress->m_Progress;
    // RedrawWindow paints at once by default and does not wait for a paint message, so progress
    // shows even while the thread is busy with a long transfer. It runs before and after the
    // change.
    auto redraw = [&] {
        RedrawWindow();
        m_pProgress->RedrawWindow();
        bar->RedrawWindow();
    };
    redraw();
    switch (lParam) {
    case 0:
        // wParam is the upper end of the range, which starts at 0. With a range of 200, a later
        // position of 50 fills a quarter of the bar.
        bar->SetPos(0);
        bar->SetRange32(0, static_cast<int>(wParam));
        break;
    case 1:
        bar->SetPos(static_cast<int>(wParam));
        break;
    case 2:
        bar->SetPos(static_cast<int>(wParam));
        bar->RedrawWindow();
        break;
    case 3:
        // Here wParam carries a pointer to a zero-terminated string, which has to stay valid until
        // this handler returns. A null pointer leaves the old status text in place.
        if (wParam && m_pProgress->m_Status)
            m_pProgress->m_Status->SetWindowText(reinterpret_cast<const char*>(wParam));
        break;
    default:
        break;
    }
    redraw();
    return 1;
}

void D_UpdataBIOS::OnClearModuleInfo() {
    for (UINT id : {IDC_SERIAL, IDC_ALIAS, IDC_ASSET_ID, IDC_DESCRIPTION})
        SetText(id, "");
    // An index of -1 removes the selection but keeps the entries of each list, so the user can
    // choose again without a refill.
    for (CComboBox* combo : {&m_Model, &m_CBRevision, &m_MBRevision, &m_UBRevision})
        combo->SetCurSel(-1);
    RedrawWindow();
}
