// The product-mode-3 output mode dialog: the status read, the format list, genlock and the delay line.
#include "output/brennic_set_output_mode.h"

#include <algorithm>
#include <cstring>

#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/c_number_text.h"
#include "platform/ddx.h"
#include "platform/input.h"
#include "platform/scroll_position.h"
#include "platform/user_dialogs.h"

// The order is fixed: entry i stands for mode value i + 2, and FillWithout, ModeName and OnOK all
// count on it. The last entry is the fallback name and is not offered by FillWithout.
const char* const D_BrennicSetOutputMode::kModeNames[kNameCount + 1] = {
    "SD_525",        "SD_625",        "720p 23.98Hz", "720p 24Hz",     "720p 25Hz",        "720p 29.97Hz",
    "720p 30Hz",     "720p 50Hz",     "720p 59.94Hz", "720p 60Hz",     "1080 psf 23.98Hz", "1080 psf 24Hz",
    "1080i 50Hz",    "1080i 59.94Hz", "1080i 60Hz",   "1080p 23.98Hz", "1080p 24Hz",       "1080p 25Hz",
    "1080p 29.97Hz", "1080p 30Hz",    "1080p 50Hz",   "1080p 59.94Hz", "1080p 60Hz",       "Unknown"};

namespace {

constexpr UINT kBusyCursor = 186;
constexpr int kNoGenlockRange = 525;

} // namespace

// The count comes from the module, so it is limited to what fits behind the first five bytes of
// the buffer.
int D_BrennicSetOutputMode::Status::OfferedCount() const {
    return std::min<int>(bytes[4], static_cast<int>(sizeof bytes) - 5);
}

const char* D_BrennicSetOutputMode::ModeName(int value) {
    if (value < 0 || value >= kNoSync) return kModeNames[kNameCount];
    // Value 14 gives entry 12, "1080i 50Hz". Values 0 and 1 would fall before the table and are
    // given its first name.
    return kModeNames[std::max(value - 2, 0)];
}

// The upper end of the delay bar follows from the picture height in the mode's name: value 14 is a
// 1080 format and gives 1124. An unknown mode falls through to 525.
int D_BrennicSetOutputMode::DelayRange(int syncMode) {
    const std::string name = ModeName(syncMode);
    if (name.find("1080") != std::string::npos) return 1124;
    if (name.find("720") != std::string::npos) return 749;
    if (name.find("625") != std::string::npos) return 624;
    if (name.find("525") != std::string::npos) return 524;
    return kNoGenlockRange;
}

D_BrennicSetOutputMode::D_BrennicSetOutputMode(CWnd* parent)
    : CDialog(IDD, parent), m_nLink(std::clamp(G_V.G_nCom, 0, kLinkSlots - 1)),
      m_nID(std::clamp(G_V.G_nID, 0, kModuleIDs - 1)) {}

void D_BrennicSetOutputMode::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MODE, m_ModeList);
    DDX_Control(pDX, IDC_DELAY_BAR, m_DelayBar);
    DDX_Control(pDX, IDC_DELAY_TEXT, m_DelayText);
}

const MessageMap* D_BrennicSetOutputMode::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_HSCROLL, &D_BrennicSetOutputMode::OnHScroll>(),
                                }};
    return &map;
}

tmodule& D_BrennicSetOutputMode::Module() const {
    return G_Module[m_nLink][m_nID];
}

// The output is looked up at every call, whereas link and module stay as they were when the dialog
// was constructed.
int D_BrennicSetOutputMode::Sid() const {
    return std::clamp(G_V.G_nSID, 0, kOutputs - 1);
}

bool D_BrennicSetOutputMode::ReadStatus(Status* out) const {
    *out = Status{};
    // Only a return of 1 counts as success, and the callers use the bytes in that case alone.
    return G_ZOLNet[m_nLink].RUV_8000_Parameter(m_nID, 0, 1, static_cast<char>(0xF9), 0, sizeof out->bytes,
                                                reinterpret_cast<char*>(out->bytes), 0) == 1;
}

// The formats offered with the sync found; the current one selected when offered, else the first.
void D_BrennicSetOutputMode::FillFrom(const Status& s) {
    // The rows follow the module's own list, so a row number says nothing about the mode value
    // here; OnOK has to search by name.
    for (int k = 0; k < s.OfferedCount(); ++k)
        m_ModeList.AddString(ModeName(s.Offered(k)));
    const int at = m_ModeList.FindStringExact(-1, ModeName(Module().B_OutputMode[Sid()]));
    m_ModeList.SetCurSel(at < 0 ? 0 : at);
}

void D_BrennicSetOutputMode::FillWithout() {
    for (int k = 0; k < kNameCount; ++k)
        m_ModeList.AddString(kModeNames[k]);
    // Here row k is mode k + 2, which OnOK uses directly. A current mode outside the table leaves
    // the list without a selection.
    const int at = Module().B_OutputMode[Sid()] - 2;
    m_ModeList.SetCurSel(at >= 0 && at < kNameCount ? at : -1);
}

// The delay line as the bar shows it (held to its range), its text; OK stores what is shown.
void D_BrennicSetOutputMode::ShowDelayLine() {
    m_DelayBar.SetScrollPos(m_DelayLine);
    // Reading the position back picks up the bar's limit: with a range up to 524, a delay of 600
    // becomes 524. The range must therefore be set before this call.
    m_DelayLine = static_cast<WORD>(m_DelayBar.GetScrollPos());
    m_Text = CFormat("%d", m_DelayLine);
    SetDlgItemText(IDC_DELAY_TEXT, m_Text);
}

void D_BrennicSetOutputMode::EnableDelay(BOOL enable) {
    m_DelayBar.EnableWindow(enable);
    m_DelayText.EnableWindow(enable);
}

BOOL D_BrennicSetOutputMode::OnInitDialog() {
    CDialog::OnInitDialog();
    tmodule& m = Module();
    m_Genlock = 0;
    m_DelayLine = m.HB_147();
    Status s;
    m_StatusRead = ReadStatus(&s);
    // The list stays empty and m_StatusRead false, which makes OnOK close the dialog like Cancel.
    if (!m_StatusRead) return TRUE;
    m_DelayLine = static_cast<WORD>(s.DelayLine());
    if (s.Locked()) {
        m_Genlock = 1;
        FillFrom(s);
    } else {
        FillWithout();
    }
    // The module's table takes over the genlock state found on opening, without waiting for OK.
    m.HB_130() = m_Genlock;
    int upper = kNoGenlockRange;
    if (m_Genlock) {
        upper = DelayRange(s.SyncMode());
        CheckDlgButton(IDC_GENLOCK, BST_CHECKED);
    } else {
        EnableDelay(FALSE);
    }
    // With no sync signal there is nothing to lock to, so the box can't be checked.
    if (s.SyncMode() == kNoSync) EnableDlgItem(IDC_GENLOCK, FALSE);
    m_DelayBar.SetScrollRange(0, upper);
    ShowDelayLine();
    return TRUE;
}

BOOL D_BrennicSetOutputMode::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // The genlock click is handled here, ahead of the base class, which still receives the message
    // afterwards.
    if (id == IDC_GENLOCK && code == BN_CLICKED && GetSafeHwnd()) OnGenlock();
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_BrennicSetOutputMode::OnGenlock() {
    m_Genlock = IsDlgButtonChecked(IDC_GENLOCK) == BST_CHECKED ? 1 : 0;
    Status s;
    if (m_Genlock) {
        // If the module doesn't answer, the list and the delay line stay as they were.
        if (!ReadStatus(&s)) return;
        m_StatusRead = true;
        m_ModeList.ResetContent();
        m_DelayLine = static_cast<WORD>(s.DelayLine());
        // Without a sync signal the click is undone: the full list returns, the box is cleared and
        // m_Genlock goes back to 0, so OnOK reads the list by row again.
        if (s.SyncMode() == kNoSync) {
            FillWithout();
            CheckDlgButton(IDC_GENLOCK, BST_UNCHECKED);
            m_Genlock = 0;
            MessageBox(this, "Didn't Find Sync Signal!", "Message", MB_OK);
            return;
        }
        FillFrom(s);
        // The new range must be in place before ShowDelayLine, which holds the delay to it.
        m_DelayBar.SetScrollRange(0, DelayRange(s.SyncMode()));
        ShowDelayLine();
        EnableDelay(TRUE);
        return;
    }
    // When genlock is switched off, a failed read only means that the last known delay stays; the
    // full list is filled in either case.
    if (ReadStatus(&s)) {
        m_StatusRead = true;
        m_DelayLine = static_cast<WORD>(s.DelayLine());
        ShowDelayLine();
    }
    m_ModeList.ResetContent();
    FillWithout();
    EnableDelay(FALSE);
}

void D_BrennicSetOutputMode::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (!bar || bar->GetSafeHwnd() != m_DelayBar.GetSafeHwnd()) return;
    SetCursor(LoadAppCursor(kBusyCursor));
    int lower = 0, upper = 0;
    m_DelayBar.GetScrollRange(&lower, &upper);
    // A line step is one unit and a page step four, counted from the stored delay and held to the
    // bar's range.
    int p = ScrollPosition(code, static_cast<int>(pos), m_DelayLine, 1, 4, lower, upper);
    m_DelayBar.SetScrollPos(p);
    // Nothing is sent to the module while scrolling; the new delay is only kept for OnOK.
    if (p == m_DelayLine) return;
    m_Text = CFormat("%d", p);
    SetDlgItemText(IDC_DELAY_TEXT, m_Text);
    m_DelayLine = static_cast<WORD>(p);
}

void D_BrennicSetOutputMode::OnOK() {
    // No status was read: there is no module state to store, and the opener sends none.
    if (!m_StatusRead) {
        EndDialog(IDCANCEL);
        return;
    }
    tmodule& m = Module();
    m.HB_130() = m_Genlock;
    m.SetHB_147(m_DelayLine);
    int& mode = m.B_OutputMode[Sid()];
    if (m_Genlock) {
        // The list may hold only the offered formats, so the name is looked up in the table:
        // "1080p 50Hz" is entry 20 and gives mode 22. With no selection, or a row reading
        // "Unknown", the stored mode is kept.
        const int sel = m_ModeList.GetCurSel();
        const std::string text = sel >= 0 ? m_ModeList.GetLBText(sel) : std::string();
        for (int i = 0; i < kNameCount; ++i)
            if (text == kModeNames[i]) mode = i + 2;
    } else if (const int sel = m_ModeList.GetCurSel(); sel >= 0) {
        // FillWithout filled the list in table order, so the row alone gives the mode.
        mode = sel + 2;
    }
    CDialog::OnOK();
}
