// The progress window and the initialising notice.
#include "startup/progress_window.h"

#include "ctrl_zol/private_messages.h"
#include "moduledb/image_geometry.h"
#include "platform/clock.h"
#include "startup/startup_trace.h"

#include <mutex>

namespace {

// The position is the caption index given to D_Progress, so entries must keep their places.
// OnInitDialog also tests 0, 2, 34, 36 and 38 for special texts and layouts, and the empty entry
// holds its number open.
const char* const kCaptions[39] = {
    "Detecting Module",
    "Loading Preview !!",
    "Connect To Module And Download Preset Files!!",
    "Upload Preset Files to Module And Close Program !!",
    "Update BIOS !!",
    "Delete System.agi And Refresh Module.sys !!",
    "Update System.agi, Module.sys and Preset File !!",
    "Update FPGA MB Digital Clock!!",
    "Update FPGA UB!!",
    "Update Font, Table!!",
    "Update Boot Logo!!",
    "Update ExData!!",
    "",
    "Delete All File In Flash!!",
    "Update Clock Background BMP!!",
    "Update FPGA MB Analog Clock!!",
    "Update Screen Logo!!",
    "Download Screen Logo!!",
    "Update FPGA MB!!",
    "Update FPGA UB-B!!",
    "Update FPGA UB!!",
    "Update gm1601 !!",
    "Check IP!!",
    "Update Module.sys!!",
    "Update System Files to Flash!!",
    "Update Module.sys And System Files!!",
    "Closure Quillon-G!!",
    "Update Meter Background BMP!!",
    "Update RUV8001U MCU!!",
    "Update AX11015 Bootloader!!",
    "Update AX11015 Firmware!!",
    "Update Ostrell4U1v CPLD!!",
    "Sync. Module -> PC!!",
    "Update Halvard-2x2V CPLD!!",
    "Updating Halvard-4H CPLD!!",
    "Update Background Picture!!",
    "Updating Halvard-2H2U CPLD!!",
    "Update Brennic-C-A EPF",
    "Copy File",
};

const char* kHintSecond =
    "Be sure the number 2 and 3 dip switches have been pushed downward to the ON position. ";
const char* kHintThird = "If not, do it now!";

// Guards g_clock, which is only read and written as a whole copy. A reader therefore never sees
// the prefix of one clock with the start time of another.
std::mutex g_clockMutex;
ProgressRelayClock g_clock;

// Client rectangle of a child control in its dialog's coordinates.
RECT ChildRect(CWnd* dialog, CWnd* child) {
    RECT r;
    child->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    return r;
}

} // namespace

std::string ProgressCaption(int index) {
    return index >= 0 && index <= 38 ? kCaptions[index] : "";
}

void SetProgressRelayClock(const ProgressRelayClock& clock) {
    std::lock_guard lock(g_clockMutex);
    g_clock = clock;
}

ProgressRelayClock GetProgressRelayClock() {
    std::lock_guard lock(g_clockMutex);
    return g_clock;
}

std::string ProgressElapsedText() {
    const ProgressRelayClock clock = GetProgressRelayClock();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x300 is
    // 1024 ms, shown as 1 second.
    const DWORD elapsed = (GetTickCount() - clock.startTicks) / 1000;
    return clock.prefix.substr(0, 1024) + std::to_string(elapsed) + " seconds";
}

D_Progress::D_Progress(CWnd* parent, int captionIndex) : CDialog(IDD, parent), m_nCaption(captionIndex) {}

const MessageMap* D_Progress::GetMessageMap() const {
    // Built once and chained to the CDialog map, so messages not listed here still reach the base
    // class.
    static const MessageMap map{CDialog::GetMessageMap(),
                                {OnMessage<&D_Progress::OnProgress>(ctrl_zol::kMsgProgressWindow)}};
    return &map;
}

// Fetches the control pointers before anything uses them. A caption index outside 0 to 38 leaves
// the texts of the dialog template in place.
BOOL D_Progress::OnInitDialog() {
    CDialog::OnInitDialog();
    m_Status = Control<CStatic>(1013);
    m_Second = Control<CStatic>(1014);
    m_Third = Control<CStatic>(1015);
    m_Picture = Control<CStatic>(2262);
    m_Progress = Control<CProgressCtrl>(1316);
    G_ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    G_ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    m_Third->ShowWindow(SW_HIDE);
    if (m_nCaption < 0 || m_nCaption > 38) return TRUE;
    m_Status->SetWindowText(kCaptions[m_nCaption]);
    if (m_nCaption == 0 || m_nCaption == 2) m_Second->SetWindowText("Waiting...");
    if (m_nCaption == 34 || m_nCaption == 36) {
        m_Second->SetWindowText(kHintSecond);
        m_Third->SetWindowText(kHintThird);
        ApplyHintLayout();
    }
    if (m_nCaption == 38) ApplyCopyLayout();
    return TRUE;
}

// Makes room for the third line by growing the dialog 30 units, then stacks the controls from the
// top down. If the second text ends at 60 and the third is 20 high, the third moves to 66 and the
// bar to 92.
void D_Progress::ApplyHintLayout() {
    m_Third->ShowWindow(SW_SHOW);
    RECT w;
    GetWindowRect(&w);
    MoveWindow(w.left, w.top, w.Width(), w.Height() + 30);
    const RECT second = ChildRect(this, m_Second);
    RECT third = ChildRect(this, m_Third);
    m_Third->MoveWindow(third.left, second.bottom + 6, third.Width(), third.Height());
    // Read again because the bar is placed from the third line's new bottom edge, not its old one.
    third = ChildRect(this, m_Third);
    const RECT bar = ChildRect(this, m_Progress);
    m_Progress->MoveWindow(bar.left, third.bottom + 6, bar.Width(), bar.Height());
    m_Second->SetAlignment(SS_LEFT);
}

void D_Progress::ApplyCopyLayout() {
    m_Picture->ShowWindow(SW_HIDE);
    RECT w;
    GetWindowRect(&w);
    MoveWindow(w.left, w.top, w.Width() + 50, w.Height());
    const RECT second = ChildRect(this, m_Second);
    m_Second->MoveWindow(second.left, second.top, second.Width() + 90, second.Height());
    const RECT bar = ChildRect(this, m_Progress);
    m_Progress->MoveWindow(bar.left, bar.top, bar.Width() + 50, bar.Height());
}

// UpdateWindow paints at once and does not wait for the message loop, so progress shows even while
// the thread is busy.
void D_Progress::RepaintNow() {
    m_Progress->Invalidate();
    UpdateWindow();
    SetRedraw(TRUE);
    UpdateWindow();
    m_Progress->UpdateWindow();
}

// lParam selects the action and wParam carries the number: 0 sets the upper limit and returns the
// bar to the start, 1 moves the bar, and 2 moves it and refreshes the elapsed time. Other values
// are ignored, and the result is 1 in each case.
LRESULT D_Progress::OnProgress(WPARAM wParam, LPARAM lParam) {
    const int value = static_cast<int>(wParam);
    switch (lParam) {
    case 0:
        m_Progress->SetRange32(0, value);
        m_Progress->SetPos(0);
        break;
    case 1:
        m_Progress->SetPos(value);
        RepaintNow();
        break;
    case 2: {
        m_Second->SetWindowText(ProgressElapsedText());
        m_Progress->SetPos(value);
        RepaintNow();
        break;
    }
    default:
        break;
    }
    return 1;
}

// Measures the text but does not set it. A text wider than the control is switched to left
// alignment so that its beginning stays visible; a later short text does not switch it back.
void D_Progress::FitText(const std::string& text) {
    const SIZE tt = MeasureText(text);
    RECT size;
    m_Second->GetClientRect(&size);
    if (tt.cx > size.Width()) m_Second->SetAlignment(SS_LEFT);
    StartupTrace("tt.cx : size.Width() = " + std::to_string(tt.cx) + " : " + std::to_string(size.Width()));
}

D_InitializingNotice::D_InitializingNotice(CWnd* parent, int kind) : CDialog(IDD, parent), m_nKind(kind) {}

BOOL D_InitializingNotice::OnInitDialog() {
    CDialog::OnInitDialog();
    // Other kinds keep the text of the dialog template.
    if (m_nKind == 1) SetDlgItemText(1013, "Read Firmware Version!!");
    return TRUE;
}
