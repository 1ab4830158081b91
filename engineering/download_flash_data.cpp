// The flash data viewer: each Next reads the next 256 bytes of the chosen bank page and appends them
// as 16 dump lines.
#include "engineering/download_flash_data.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/globals.h"
#include "platform/profile_ini.h"

namespace {

// Shows flash contents as a growing dump, read over a COM port, a network address or the main
// window's current link. OnInitDialog opens the link for the first two kinds, and m_bConnected
// then gates every read. OnNext reads at the chosen page times 256 plus m_Position, which grows
// with each good read and returns to 0 when the bank or page changes. OK and Cancel both close a
// link the dialog opened before it ends.
constexpr int kBankCombo = 1915, kNext = 1916, kBack = 1917, kOffsetCombo = 1918, kDump = 1557;
constexpr int kScratchLink = 1;
constexpr unsigned kStep = 256, kLineBytes = 16, kBankBytes = 0x10000;
constexpr char kFlashChip = 6;

// The typed page number, -1 when it is not one of 0 to 255.
int PageOf(const std::string& text) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    return v >= 0 && v <= 255 ? static_cast<int>(v) : -1;
}

// "%.8x:%.8x   " and the 16 bytes in hex (a wider gap after the eighth), then as characters.
std::string DumpLine(unsigned start, const unsigned char* b) {
    char line[128];
    // The second address is the exclusive end: a line starting at 0x100 is headed
    // 00000100:00000110.
    int n = std::snprintf(line, sizeof line, "%.8x:%.8x   ", start, start + kLineBytes);
    // Each call appends at n; the header takes 20 characters, the hex part 48 and the gap 3, so 71
    // of the 128 are used.
    for (unsigned i = 0; i < kLineBytes; ++i)
        n += std::snprintf(line + n, sizeof line - size_t(n), i == 8 ? "  %.2x" : i ? " %.2x" : "%.2x", b[i]);
    n += std::snprintf(line + n, sizeof line - size_t(n), "   ");
    std::string text(line, size_t(n));
    for (unsigned i = 0; i < kLineBytes; ++i)
        text += b[i] ? static_cast<char>(b[i]) : '.';
    return text;
}

} // namespace

D_DownloadFlashData::D_DownloadFlashData(CWnd* parent, BYTE linkKind, const std::string& ip, BYTE com)
    : CDialog(IDD, parent), m_LinkKind(linkKind), m_strIP(ip), m_nCOM(com) {}

const MessageMap* D_DownloadFlashData::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnCommand<&D_DownloadFlashData::OnNext>(kNext),
            OnCommand<&D_DownloadFlashData::OnBankChange>(kBankCombo, CBN_SELCHANGE),
            OnCommand<&D_DownloadFlashData::OnOffsetChange>(kOffsetCombo, CBN_SELCHANGE),
            OnCommand<&D_DownloadFlashData::OnOffsetEdit>(kOffsetCombo, CBN_EDITCHANGE),
        }};
    return &map;
}

BOOL D_DownloadFlashData::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* bank = Control<CComboBox>(kBankCombo);
    auto* offset = Control<CComboBox>(kOffsetCombo);
    for (int i = 0; i < 256; ++i) {
        bank->AddString(std::to_string(i));
        offset->AddString(std::to_string(i));
    }
    offset->SetCurSel(0);
    char stored[512] = {};
    GetPrivateProfileString("DownloadFlashData", "Bank", "", stored, sizeof stored, G_InitialDataIni.c_str());
    const int chosen = stored[0] ? std::atoi(stored) : 0;
    // A stored bank outside 0 to 255 falls back to bank 0, as does a missing one.
    bank->SetCurSel(chosen >= 0 && chosen < 256 ? chosen : 0);

    unsigned char reply[4] = {};
    char name[32] = {};
    CZOL_Net& link = G_ZOLNet[kScratchLink];
    if (m_LinkKind == 1) {
        CZOL_Net probe;
        // A separate object checks the address first, so the shared link object connects only
        // after that check succeeds.
        if (probe.CheckIP(m_strIP.c_str(), 0) && link.NetConnect_IPEPC(m_strIP.c_str(), reply, 0) == 1)
            m_ID = reply[0], m_Type = reply[1], m_bConnected = 1;
    } else if (m_LinkKind == 0) {
        if (link.PLOX_AutoDetect_UpBIOS(m_nCOM, name, reply, 0))
            m_ID = reply[0], m_Type = reply[1], m_bConnected = 1;
    } else if (m_LinkKind == 2) {
        // The main window's link is used as it is, so nothing is opened here and CloseOwnLink
        // leaves it alone.
        m_bConnected = 1;
    }
    m_Position = 0;
    EnableDlgItem(kBack, FALSE);
    return TRUE;
}

void D_DownloadFlashData::OnNext() {
    if (!m_bConnected) return;
    auto* dump = Control<CListBox>(kDump);
    auto* offset = Control<CComboBox>(kOffsetCombo);
    dump->AddString("");
    int page = PageOf(offset->GetWindowText());
    if (page < 0) {
        page = 0;
        offset->SetCurSel(0);
    }
    // Page 3 starts at 0x300; after two good reads m_Position is 512, so the next read starts at
    // 0x500.
    const unsigned base = unsigned(page) * kStep;
    const bool current = m_LinkKind == 2;
    CZOL_Net& link = current ? G_ZOLNet[G_V.G_nCom] : G_ZOLNet[kScratchLink];
    const int id = current ? G_V.G_nID : m_ID;
    unsigned char buffer[kStep] = {};
    // The frame carries a 16-bit address: past the bank's end a read would wrap to its start.
    if (base + m_Position < kBankBytes &&
        link.RUV_8000_Parameter(id, Control<CComboBox>(kBankCombo)->GetCurSel(), 1, kFlashChip,
                                base + m_Position, kStep, reinterpret_cast<char*>(buffer), 0) == 1) {
        for (unsigned at = 0; at < kStep; at += kLineBytes) {
            m_strLine = DumpLine(base + m_Position, buffer + at);
            dump->AddString(m_strLine);
            // Advances only after a successful read, so a failed Next asks for the same address
            // again. From page 255 one read reaches the bank's end, and further ones add no dump
            // lines.
            m_Position += kLineBytes;
        }
    }
    // Selecting the last line scrolls the newest part of the dump into view.
    dump->SetCurSel(dump->GetCount() - 1);
}

void D_DownloadFlashData::OnBankChange() {
    m_Position = 0;
    EnableDlgItem(kBack, FALSE);
    WritePrivateProfileString("DownloadFlashData", "Bank",
                              std::to_string(Control<CComboBox>(kBankCombo)->GetCurSel()).c_str(),
                              G_InitialDataIni.c_str());
    // Setting the selection from code sends no CBN_SELCHANGE, so m_Position is reset above and not
    // through OnOffsetChange.
    Control<CComboBox>(kOffsetCombo)->SetCurSel(0);
}

void D_DownloadFlashData::OnOffsetChange() {
    m_Position = 0;
}

void D_DownloadFlashData::OnOffsetEdit() {
    auto* offset = Control<CComboBox>(kOffsetCombo);
    // A typed 300 is out of range and puts the selection back to page 0.
    if (PageOf(offset->GetWindowText()) < 0) offset->SetCurSel(0);
    m_Position = 0;
}

void D_DownloadFlashData::CloseOwnLink() {
    if (!m_bConnected || m_LinkKind == 2) return;
    if (m_LinkKind == 1)
        G_ZOLNet[kScratchLink].CloseNet();
    else
        G_ZOLNet[kScratchLink].CloseCOM();
    // Cleared so that a second call does not close the link object again.
    m_bConnected = 0;
}

void D_DownloadFlashData::OnOK() {
    CloseOwnLink();
    CDialog::OnOK();
}

void D_DownloadFlashData::OnCancel() {
    CloseOwnLink();
    CDialog::OnCancel();
}
