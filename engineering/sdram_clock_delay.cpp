// The SDRAM clock delay dialog: bars 1740-1743 and edits 1736-1739 for processes 1 to 4.
#include "engineering/sdram_clock_delay.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ctrl_zol/czol_net.h"
#include "firmware/module_info_record.h"
#include "moduledb/mirror/firmware_files.h"
#include "moduledb/tables/globals.h"
#include "platform/input.h"
#include "platform/user_dialogs.h"
#include "scroll_step.h"

namespace {

// Bar and edit of process p are found by adding p to these, so each set of four IDs must stay
// consecutive.
constexpr int kFirstBar = 1740, kFirstEdit = 1736, kRead = 1006, kSave = 1005, kDefault = 1484;
constexpr UINT kBusyCursor = 186;
// The hex digits spell year, month and day, so comparing the numbers compares the dates. The
// message in PassFirmwareGate names the same day and must change with this value.
constexpr DWORD kExDataFirmware = 0x20051130;
constexpr int kDelayRegister = 0x26, kDefaultDelay = 19, kMaxDelay = 31;
// The four delays take bytes 316 to 319, one per process, and the switch byte follows them
// directly.
constexpr size_t kDelayAt = 316, kSwitchAt = 320;

} // namespace

D_SDRAMClockDelay::D_SDRAMClockDelay(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_SDRAMClockDelay::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_SDRAMClockDelay::OnRead>(kRead),
                                    OnCommand<&D_SDRAMClockDelay::OnSave>(kSave),
                                    OnCommand<&D_SDRAMClockDelay::OnDefault>(kDefault),
                                    OnMessage<WM_HSCROLL, &D_SDRAMClockDelay::OnHScroll>(),
                                }};
    return &map;
}

BOOL D_SDRAMClockDelay::OnInitDialog() {
    CDialog::OnInitDialog();
    std::fill(std::begin(m_Delay), std::end(m_Delay), 0);
    m_bChanged = 0;
    for (int p = 0; p < 4; ++p) {
        auto* bar = Control<CScrollBar>(kFirstBar + p);
        bar->SetScrollRange(0, kMaxDelay);
        bar->SetScrollPos(0);
    }
    // Save, Default and the bars stay off until OnRead has filled in the delays, so zeros from
    // this start-up state cannot be saved by mistake.
    Enable(FALSE);
    return TRUE;
}

void D_SDRAMClockDelay::Enable(BOOL on) {
    EnableDlgItem(kSave, on);
    EnableDlgItem(kDefault, on);
    for (int p = 0; p < 4; ++p)
        EnableDlgItem(kFirstBar + p, on);
}

// The date starts at zero, so a version query that leaves it alone fails the test.
bool D_SDRAMClockDelay::PassFirmwareGate() {
    unsigned long date = 0;
    G_ZOLNet[G_V.G_nCom].GetBIOSver(G_V.G_nID, &date);
    if (date >= kExDataFirmware) return true;
    MessageBox(this, "Please Update Firmware to 11.30.2005 or later Version!!", "WARNING",
               MB_ICONEXCLAMATION);
    return false;
}

// Changes the running module only. The delay reaches the stored record through OnSave.
void D_SDRAMClockDelay::Send(int process, int delay) {
    G_ZOLNet[G_V.G_nCom].RUV_HD_Adjustment(G_V.G_nID, process, kDelayRegister, delay, 0);
}

// A record with a bad checksum is still shown here; only an unreadable one is replaced by zeros.
// OnSave is stricter and wants a good record.
void D_SDRAMClockDelay::OnRead() {
    if (!PassFirmwareGate()) return;
    std::vector<uint8_t> record;
    if (ReadModuleExData(G_ZOLNet[G_V.G_nCom], G_V.G_nID, &record) == ExDataRead::Unreadable) {
        MessageBox(this, "Read ExData Error or Not Find!!", "Error", MB_ICONHAND);
        record.clear();
    }
    // Guarantees that the delay bytes exist, even in a short or cleared record.
    record.resize(kExData8000Size, 0);
    for (int p = 0; p < 4; ++p) {
        const BYTE v = record[kDelayAt + size_t(p)];
        // The edit shows the byte as signed: 200 appears as -56. OnSave turns -56 back into 200,
        // so a value outside the bar's range survives a read and a save.
        SetDlgItemText(kFirstEdit + p, std::to_string(static_cast<signed char>(v)));
        m_Delay[p] = v;
        Control<CScrollBar>(kFirstBar + p)->SetScrollPos(v);
    }
    Enable(TRUE);
}

void D_SDRAMClockDelay::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    m_bChanged = 1;
    if (!bar) return;
    const int v = ScrollStep(*bar, code, pos, 0, kMaxDelay);
    const int p = bar->GetDlgCtrlID() - kFirstBar;
    // Drag and end messages often repeat the same position; those are not sent again.
    if (p < 0 || p > 3 || v == m_Delay[p]) return;
    bar->SetScrollPos(v);
    SetDlgItemText(kFirstEdit + p, std::to_string(v));
    m_Delay[p] = BYTE(v);
    Send(p, v);
}

// Puts the default into the running module for the four processes, then brings the bars and edits
// in line with it.
void D_SDRAMClockDelay::OnDefault() {
    m_bChanged = 1;
    for (int p = 0; p < 4; ++p) {
        m_Delay[p] = kDefaultDelay;
        Send(p, kDefaultDelay);
    }
    for (int p = 0; p < 4; ++p) {
        Control<CScrollBar>(kFirstBar + p)->SetScrollPos(kDefaultDelay);
        SetDlgItemText(kFirstEdit + p, std::to_string(kDefaultDelay));
    }
}

// Reads the record afresh and changes only the four delays and the switch byte, so the other
// fields keep what the module holds.
void D_SDRAMClockDelay::OnSave() {
    m_bChanged = 0;
    if (!PassFirmwareGate()) return;
    // The delays go into the record the module holds; without a sound one nothing is written (new
    // records are made in the Update BIOS dialog).
    std::vector<uint8_t> record;
    const ExDataRead read = ReadModuleExData(G_ZOLNet[G_V.G_nCom], G_V.G_nID, &record);
    if (read != ExDataRead::Good) {
        MessageBox(this,
                   read == ExDataRead::BadCrc ? "Check CRC16 Error!!" : "Read ExData Error or Not Find!!",
                   "Error", MB_ICONHAND);
        return;
    }
    record.resize(kExData8000Size, 0);
    // What is saved is the text of the edits, not m_Delay. Text that does not start with a number
    // gives 0.
    for (int p = 0; p < 4; ++p)
        record[kDelayAt + size_t(p)] = static_cast<BYTE>(std::atoi(GetDlgItemText(kFirstEdit + p).c_str()));
    record[kSwitchAt] = 1;
    // Must follow the last change to the record, so that it works on the bytes that are uploaded.
    SealExData(record, ExDataForm::Series8000);
    SetCursor(LoadAppCursor(kBusyCursor));
    BOOL written = FALSE;
    // A failed upload is tried once more, and the first success ends the loop.
    for (int attempt = 0; attempt < 2 && !written; ++attempt)
        written = UploadEPC1Font(G_V.G_nCom, G_V.G_nID, "KV-RUV-FLASH-30.OSD", record.data(),
                                 static_cast<unsigned>(record.size()), GetSafeHwnd());
    MessageBox(this, written ? "Update Module Information Succeed!!" : "Update Module Information Error!!",
               "WARNING", MB_ICONEXCLAMATION);
}

// Asks only after a bar or Default was used. The dialog closes whatever the answer and however the
// save ends.
void D_SDRAMClockDelay::OnOK() {
    if (m_bChanged == 1 && MessageBox(this, "Delay Value had change. Save it to flash?", "WARNING",
                                      MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK)
        OnSave();
    CDialog::OnOK();
}
