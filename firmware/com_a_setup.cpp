// The COM A rate and mode editor of "COM A Setup".
#include "firmware/com_a_setup.h"

#include <iterator>

#include "platform/ddx.h"

namespace {

// Edits a rate code and a mode byte through three lists: OnInitDialog turns the stored values into
// list entries, and OnOK turns the entries back. List positions differ from stored codes, so two
// tables translate the rates. The module type, board and firmware date decide which entries exist
// and whether slow detection can be chosen. The caller's values must be in the members before the
// dialog initialises, because the lists are built from them only once.
const char* const kRates[] = {"9600 bps", "14400 bps", "19200 bps", "38400 bps", "57600 bps", "115200 bps"};
// The last entry, so deleting it leaves the positions of the other rates, and with them both
// tables, valid.
constexpr int kRate115200 = 5;
// Rate codes 0-10 (14400, 300, ..., 115200) to entries; the rates below 9600 show as 38400.
constexpr int kEntryOfCode[] = {1, 3, 3, 3, 3, 3, 0, 2, 3, 4, 5};
// Indexed by list entry, in the order of kRates: entry 0, 9600 bps, is code 6 and entry 1, 14400
// bps, is code 0.
constexpr BYTE kCodeOfEntry[] = {6, 0, 7, 8, 9, 10};

} // namespace

// The combo boxes must exist before DoDataExchange dereferences them; the destructor frees them.
D_COMASetup::D_COMASetup(CWnd* parent, BYTE type)
    : CDialog(IDD, parent), m_Type(type), m_pSlowDetect(new CComboBox), m_pMode(new CComboBox),
      m_pBaudRate(new CComboBox) {}

D_COMASetup::~D_COMASetup() {
    delete m_pSlowDetect;
    delete m_pMode;
    delete m_pBaudRate;
}

void D_COMASetup::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SLOW_DETECT, *m_pSlowDetect);
    DDX_Control(pDX, IDC_MODE, *m_pMode);
    DDX_Control(pDX, IDC_BAUD_RATE, *m_pBaudRate);
}

const MessageMap* D_COMASetup::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {OnCommand<&D_COMASetup::OnSelchangeMode>(IDC_MODE, CBN_SELCHANGE),
                                 OnCommand<&D_COMASetup::OnSelchangeBaudRate>(IDC_BAUD_RATE, CBN_SELCHANGE)}};
    return &map;
}

int D_COMASetup::EntryOfRateCode(BYTE code) {
    return code < std::size(kEntryOfCode) ? kEntryOfCode[code] : -1;
}

// There is no range check, so the caller must rule out -1, as OnOK does.
BYTE D_COMASetup::RateCodeOfEntry(int entry) {
    return kCodeOfEntry[entry];
}

bool D_COMASetup::SlowDetectAllowed() const {
    if (m_FirmwareDate < kSlowDetectFirmware) return false;
    return !(m_Type == 17 && m_NoSlowDetect == 1);
}

BOOL D_COMASetup::OnInitDialog() {
    CDialog::OnInitDialog();
    for (const char* rate : kRates)
        m_pBaudRate->AddString(rate);
    if (m_Type == 15 || m_Type == 17 || (m_Type == 18 && m_IsIPBoard == 1))
        m_pBaudRate->DeleteString(kRate115200);
    const int entry = EntryOfRateCode(m_RateCode);
    // Where 115200 was deleted only five entries remain, so code 10, entry 5, becomes -1 and no
    // rate is selected.
    m_ShownRateEntry = entry < m_pBaudRate->GetCount() ? entry : -1;
    m_pBaudRate->SetCurSel(m_ShownRateEntry);

    m_pMode->AddString("Normal");
    m_pMode->AddString("Load File");
    if (m_Type == 15) m_pMode->AddString("TSL V3.1");
    if (m_Type == 18) m_pMode->AddString("TSL");
    const int mode = m_ModeByte & kModeMask;
    m_pMode->SetCurSel(mode);

    m_pSlowDetect->AddString("Fast  (Default)");
    m_pSlowDetect->AddString("Slow (Ostrell4x1v_RS232...)");
    if (SlowDetectAllowed())
        m_pSlowDetect->SetCurSel((m_ModeByte & kSlowDetect) ? 1 : 0);
    else
        m_pSlowDetect->EnableWindow(FALSE);

    // Mode values are not list positions: 2 is entry 1 and 4 is entry 2. Only mode 0, Normal,
    // leaves the rate open to change.
    if (mode == 0) {
        m_pMode->SetCurSel(0);
        m_pBaudRate->EnableWindow(TRUE);
    } else if (mode == 2) {
        m_pMode->SetCurSel(1);
        m_pBaudRate->EnableWindow(FALSE);
    } else if (mode == 4 && (m_Type == 15 || m_Type == 18)) {
        m_pMode->SetCurSel(2);
        m_pBaudRate->EnableWindow(FALSE);
    }
    // This comes last so that it overrides the enabling above; OnOK then keeps the stored slow
    // bit.
    if (m_Type == 18 && m_IsIPBoard == 0) m_pSlowDetect->EnableWindow(FALSE);
    return TRUE;
}

void D_COMASetup::OnSelchangeMode() {
    m_pBaudRate->EnableWindow(m_pMode->GetCurSel() == 0 ? TRUE : FALSE);
}

void D_COMASetup::OnSelchangeBaudRate() {
    m_RatePicked = true;
}

void D_COMASetup::OnOK() {
    // Copied before the mask is applied, since the last branch takes the slow bit from the
    // original byte.
    const BYTE stored = m_ModeByte;
    m_ModeByte &= kKeptBits;
    const int mode = m_pMode->GetCurSel();
    if (mode == 1) m_ModeByte |= 2;
    if (mode == 2 && (m_Type == 15 || m_Type == 18)) m_ModeByte |= 4;
    // The stored code stays unless a rate was picked (the one shown counts): codes below 9600 and
    // codes without an entry only show as an approximation.
    const int rate = m_pBaudRate->GetCurSel();
    // Stored code 3 shows as entry 3, 38400. Left alone it stays 3; if the operator picks 38400,
    // m_RatePicked is set and it becomes 8.
    if (rate >= 0 && (rate != m_ShownRateEntry || m_RatePicked)) m_RateCode = RateCodeOfEntry(rate);
    const bool slowAllowed = (m_Type == 17 && m_NoSlowDetect != 1) || (m_Type == 18 && m_ModuleStyle != 3) ||
                             (m_Type != 17 && m_Type != 18);
    if (m_pSlowDetect->IsWindowEnabled()) {
        if (m_FirmwareDate >= kSlowDetectFirmware && m_pSlowDetect->GetCurSel() == 1 && slowAllowed)
            m_ModeByte |= kSlowDetect;
    } else if (m_FirmwareDate == 0 || m_FirmwareDate >= kSlowDetectFirmware) {
        // A choice the operator could not make (no date read, or the list greyed on a newer module)
        // leaves the stored bit; firmware read as too old has no slow detection.
        m_ModeByte |= stored & kSlowDetect;
    }
    EndDialog(IDOK);
}
