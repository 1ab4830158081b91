// The Briefing dialog: opening, closing, the list rows and the title.
#include "params/briefing.h"

#include <cstdio>
#include <fstream>

#include "controlwnd/control_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "optionpanel/option_panel.h"
#include "params/brief_list.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"

namespace {

// Pads to five places, so 7 becomes four spaces and a 7.
std::string Number5(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%5d", n);
    return text;
}

// One hour and thirty minutes shows as H:1_M:30_S:0.
std::string TimeColumn(const tbriefprocess& e) {
    char text[64];
    std::snprintf(text, sizeof text, "H:%d_M:%d_S:%d", e.hours, e.minutes, e.seconds);
    return text;
}

bool Readable(const std::string& path) {
    return static_cast<bool>(std::ifstream(path));
}

} // namespace

D_Briefing::D_Briefing(CWnd* parent) : CDialog(IDD, parent) {}

D_Briefing::~D_Briefing() {
    // A dialog torn down without its close sequence leaves no pointer behind on the panel.
    if (D_Option* p = Panel(); p && p->m_pBriefing == this) p->m_pBriefing = nullptr;
}

const MessageMap* D_Briefing::GetMessageMap() const {
    // Built on the first call and shared by all instances. The Auto and Manual buttons are absent
    // because OnCmdMsg handles them.
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_Briefing::OnAdd>(kAdd),
                                    OnCommand<&D_Briefing::OnInsert>(kInsert),
                                    OnCommand<&D_Briefing::OnAlteration>(kAlteration),
                                    OnCommand<&D_Briefing::OnRemove>(kRemove),
                                    OnCommand<&D_Briefing::OnClear>(kClear),
                                    OnCommand<&D_Briefing::OnLoad>(kLoad),
                                    OnCommand<&D_Briefing::OnSave>(kSave),
                                    OnNotify<&D_Briefing::OnClickList>(kList, NM_CLICK),
                                    OnNotify<&D_Briefing::OnDblClkList>(kList, NM_DBLCLK),
                                    OnCommand<&D_Briefing::OnPlay>(kPlay),
                                    OnCommand<&D_Briefing::OnNext>(kNext),
                                    OnCommand<&D_Briefing::OnStop>(kStop),
                                    OnCommand<&D_Briefing::OnRepeat>(kRepeat),
                                }};
    return &map;
}

void D_Briefing::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
}

D_Option* D_Briefing::Panel() const {
    return G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
}

BOOL D_Briefing::OnInitDialog() {
    // 1.
    CDialog::OnInitDialog();
    m_nCount = 0;
    // Starts stopped and in manual mode; m_isstep = 1 has to agree with the kManual radio button
    // checked below.
    m_isauto = 0;
    m_isstop = 1;
    m_isstep = 1;
    m_ispush = 0;
    m_nCurrent = 0;
    m_isrepeat = 0;
    m_bModified = 0;
    m_hbmPlay.LoadBitmap(239);
    m_hbmStop.LoadBitmap(240);
    m_hbmNext.LoadBitmap(241);
    m_hbmPause.LoadBitmap(242);
    // 2-3.
    if (D_Option* p = Panel()) p->m_pBriefing = this;
    m_nLink = G_V.G_nCom;
    m_Marked.clear();
    // The test keeps the index inside G_Module and leaves out link 0.
    if (m_nLink >= 1 && m_nLink < kLinkSlots)
        for (int id = 0; id < kModuleIDs; ++id)
            if (G_Module[m_nLink][id].I_IsBriefingLayout() == 1) m_Marked.push_back(id);
    // The table is global and would still hold the entries of an earlier opening, and reading a
    // list fills only the slots that list uses.
    for (tbriefprocess& e : G_BriefProcess)
        e = {};
    // 4.
    CListCtrl& list = PlayList();
    list.InsertColumn(0, "Order", 0, 50);
    list.InsertColumn(1, "Process Name", 0, 100);
    list.InsertColumn(2, "Time (H/M/S)", 0, 100);
    list.InsertColumn(3, "Load File Path", 0, 1000);
    Control<CButton>(kPlay)->SetBitmap(&m_hbmPlay);
    Control<CButton>(kStop)->SetBitmap(&m_hbmStop);
    Control<CButton>(kNext)->SetBitmap(&m_hbmNext);
    EnableDlgItem(kNext, FALSE);
    EnableDlgItem(kStop, FALSE);
    CheckRadioButton(kAuto, kManual, kManual);
    // 5.
    const BriefListKind kind = CurrentBriefListKind(BriefCodeForm::OpenClose);
    // This path may be swapped for the default one just below, so the title and the list are
    // filled only after that. Close later writes changes to it and remembers it.
    m_strFilePath = RememberedBriefList(kind);
    // 6.
    SetCountdown("0 : 0 : 0");
    CheckDlgButton(kRepeat, BST_UNCHECKED);
    EnableDlgItem(kRepeat, TRUE);
    // 7.
    if (!Readable(m_strFilePath)) m_strFilePath = DefaultBriefListPath(kind);
    // 8-9.
    SetTitle(false);
    ReadList(m_strFilePath);
    if (m_nCount > 0) SelectRow(m_nCurrent);
    return TRUE;
}

// Close runs while the window and its controls still exist. OnCancel does the same work, so
// cancelling also offers to save; only the result code differs.
void D_Briefing::OnOK() {
    Close();
    EndDialog(IDOK);
}

void D_Briefing::OnCancel() {
    Close();
    EndDialog(IDCANCEL);
}

// Undoes what OnInitDialog set up. Declining to save drops the changes but does not stop the
// closing, and the path is remembered either way. Saving here goes straight to m_strFilePath
// without a file dialog.
void D_Briefing::Close() {
    // 1-2.
    D_Option* panel = Panel();
    // Clears the panel's pointer only if it is this dialog's, and before StopTimedPlay, so the
    // panel no longer points here during that call.
    if (panel && panel->m_pBriefing == this) panel->m_pBriefing = nullptr;
    // Only automatic play that is still running needs stopping: m_isstep is 0 in automatic mode
    // and m_isstop is 0 when not stopped.
    if (m_isstep == 0 && m_isstop == 0 && panel) panel->StopTimedPlay();
    // 3.
    for (CButton* b : {Control<CButton>(kPlay), Control<CButton>(kStop), Control<CButton>(kNext)})
        b->SetBitmap(nullptr);
    // The buttons let go of their bitmaps first, so none is left holding a deleted handle.
    m_hbmPlay.DeleteObject();
    m_hbmStop.DeleteObject();
    m_hbmNext.DeleteObject();
    m_hbmPause.DeleteObject();
    // 4.
    if (m_bModified == 1 && MessageBox(this, "Save changes to " + m_strFilePath, "WARNING",
                                       MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK)
        WriteBriefListFile(m_strFilePath, m_nCount);
    // 5.
    RememberBriefList(CurrentBriefListKind(BriefCodeForm::OpenClose), m_strFilePath);
    // 6.
    const int link = G_V.G_nCom;
    // In a group the layout flag is cleared on each module found on the link, otherwise on the
    // current module alone, with its ID checked before it is used as an index.
    if (link >= 1 && link < kLinkSlots) {
        if (G_LinkInUse[link] == 1)
            ForEachFoundModule(link, [link](int id) { G_Module[link][id].I_IsBriefingLayout() = 0; });
        else if (G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs)
            G_Module[link][G_V.G_nID].I_IsBriefingLayout() = 0;
    }
    // 7.
    if (panel) panel->RefreshPanel();
    // Comes last, after the layout flags have been cleared.
    if (G_pControlWnd) G_pControlWnd->RefreshMenuState(G_V.G_nCom, G_V.G_nID, G_V.G_nSID);
}

// Catches clicks on the two mode buttons, sets m_isauto and m_isstep to opposite values, then
// still passes the message on to the base class.
BOOL D_Briefing::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (code == BN_CLICKED && (id == kAuto || id == kManual)) {
        const bool automatic = id == kAuto;
        m_isauto = automatic ? 1 : 0;
        m_isstep = automatic ? 0 : 1;
        TraceDataEx(0, automatic ? "m_isauto=TRUE" : "m_isauto=FALSE", 0, nullptr, 0);
        TraceDataEx(0, automatic ? "m_isstep=FALSE" : "m_isstep=TRUE", 0, nullptr, 0);
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

CListCtrl& D_Briefing::PlayList() {
    return *Control<CListCtrl>(kList);
}

void D_Briefing::SetCountdown(const std::string& text) {
    SetDlgItemText(kTime, text);
}

void D_Briefing::RepaintDialog() {
    Invalidate();
    UpdateWindow();
}

void D_Briefing::SetTitle(bool modified) {
    SetWindowText((modified ? "Briefing - *" : "Briefing - ") + m_strFilePath);
}

// Row i shows G_BriefProcess[i] and must already exist. The order number in column 0 is left
// alone, which is why NumberRows is separate.
void D_Briefing::WriteRowText(int i) {
    CListCtrl& list = PlayList();
    const tbriefprocess& e = G_BriefProcess[i];
    list.SetItemText(i, 1, e.name);
    list.SetItemText(i, 2, TimeColumn(e));
    list.SetItemText(i, 3, e.path);
}

// The row has to be inserted before its other columns can take text. Rows pushed down keep their
// old numbers.
void D_Briefing::InsertRow(int i) {
    PlayList().InsertItem(i, Number5(i + 1));
    WriteRowText(i);
}

void D_Briefing::NumberRows() {
    CListCtrl& list = PlayList();
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemText(i, 0, Number5(i + 1));
}

// An out-of-range row is ignored, so callers may pass -1 for an empty list.
void D_Briefing::SelectRow(int row) {
    CListCtrl& list = PlayList();
    if (row < 0 || row >= list.GetItemCount()) return;
    list.SetItemState(row, TRUE);
    list.SetFocus();
}

// Takes the row height from row 1, so a list with fewer than two rows does not scroll. Scroll
// wants pixels: 3 rows of 17 pixels move it by 51, and a negative count moves it up.
void D_Briefing::ScrollRows(int rows) {
    CListCtrl& list = PlayList();
    RECT r{};
    if (!list.GetItemRect(1, &r)) return;
    list.Scroll(SIZE{0, rows * (r.bottom - r.top)});
}

// Scrolling is relative, so the list first goes up by its whole length to reach the top, then down
// by row.
void D_Briefing::ScrollToRow(int row) {
    ScrollRows(-PlayList().GetItemCount());
    RepaintDialog();
    ScrollRows(row);
}

// Expects an empty list control, since it only adds rows. It sets m_nCount but leaves m_nCurrent
// to the caller.
void D_Briefing::ReadList(const std::string& path) {
    m_nCount = ReadBriefListFile(path);
    for (int i = 0; i < m_nCount; ++i)
        InsertRow(i);
}
