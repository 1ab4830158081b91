// The gm1601 register tool: every register access is one parameter-block call on chip kind 7.
#include "engineering/rw_1601_register.h"

#include <cstdio>
#include <cstring>

#include "ctrl_zol/czol_net.h"
#include "hex_digits.h"
#include "moduledb/tables/globals.h"
#include "platform/data_root.h"
#include "platform/ddx.h"
#include "platform/input.h"
#include "platform/user_dialogs.h"

namespace {

constexpr int kDumpFile = 1971, kReadFile = 1972, kIncrement = 1973, kWriteReg = 1974, kAddress = 1976,
              kDumpAddress = 1978, kRead = 1006, kWrite = 1007, kValue = 1443, kFirstChip = 1984;
constexpr UINT kBusyCursor = 186;
constexpr char kGm1601 = 7;
// The count covers both ends in steps of two: 0x5A2 / 2 + 1 = 722. At two bytes each that makes
// the 1444 bytes of the image, so these constants must change together.
constexpr unsigned kFirst = 0x3000, kLast = 0x35A2, kRegisters = 722;
constexpr size_t kImageFileBytes = 1444;

// The registers "Read  File" writes to chip 0 from the image.
constexpr unsigned kImageRegisters[] = {
    0x302C, 0x3030, 0x304E, 0x3054, 0x313E, 0x3190, 0x3192, 0x319A, 0x31C2, 0x31CA, 0x31CC, 0x31CE, 0x31D0,
    0x31D2, 0x31D6, 0x31D8, 0x31EE, 0x31F0, 0x31F2, 0x31F4, 0x31F6, 0x3212, 0x321A, 0x321C, 0x321E, 0x3220,
    0x3222, 0x3224, 0x3226, 0x3228, 0x322A, 0x322E, 0x3230, 0x3238, 0x329C, 0x32C2, 0x32C8, 0x32D2, 0x32DC,
    0x32E0, 0x331E, 0x332C, 0x332E, 0x3332, 0x3334, 0x333A, 0x3340, 0x3404, 0x340C, 0x340E, 0x3412, 0x3416,
    0x341C, 0x3420, 0x3456, 0x348E, 0x3572, 0x3574, 0x357A, 0x357C, 0x357E, 0x3580, 0x3582, 0x3584, 0x35A0};

void BusyCursor() {
    SetCursor(LoadAppCursor(kBusyCursor));
}

} // namespace

// Takes exactly four hex digits, so 12 must be typed as 0012. On failure the output is left
// untouched.
bool ParseHexWord(const std::string& text, unsigned* value) {
    unsigned long v = 0;
    if (text.size() != 4 || !ParseHexDigits(text, &v)) return false;
    *value = unsigned(v);
    return true;
}

D_RW1601Register::D_RW1601Register(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_RW1601Register::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnCommand<&D_RW1601Register::OnReadRegisterToFile>(kDumpFile),
            OnCommand<&D_RW1601Register::OnReadFile>(kReadFile),
            OnCommand<&D_RW1601Register::OnWriteReg>(kWriteReg),
            OnCommand<&D_RW1601Register::OnRead>(kRead),
            OnCommand<&D_RW1601Register::OnWrite>(kWrite),
            OnCommand<&D_RW1601Register::OnIncrementChange>(kIncrement, CBN_SELCHANGE),
        }};
    return &map;
}

void D_RW1601Register::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kAddress, m_strStartAddress);
    DDX_Text(pDX, kValue, m_strValue);
}

BOOL D_RW1601Register::OnInitDialog() {
    CDialog::OnInitDialog();
    CheckRadioButton(kFirstChip, kFirstChip + 3, kFirstChip);
    m_nChip = 0;
    m_nIncrement = 1;
    auto* increment = Control<CComboBox>(kIncrement);
    // The entries go in as 1 to 64 in order, because OnIncrementChange takes the index plus one as
    // the count.
    for (int i = 1; i <= 64; ++i)
        increment->AddString(std::to_string(i));
    increment->SetCurSel(0);
    return TRUE;
}

BOOL D_RW1601Register::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // The chip buttons have no entry in the message map. Their commands are noticed here on the
    // way through, and normal routing goes on afterwards.
    if (id >= UINT(kFirstChip) && id <= UINT(kFirstChip + 3)) m_nChip = int(id) - kFirstChip;
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_RW1601Register::OnIncrementChange() {
    m_nIncrement = Control<CComboBox>(kIncrement)->GetCurSel() + 1;
}

// The buffer must hold two bytes, low byte first, for reads as well as writes.
void D_RW1601Register::Access(int chip, bool read, unsigned address, BYTE* word) {
    G_ZOLNet[G_V.G_nCom].RUV_8000_Parameter(G_V.G_nID, chip, read ? 1 : 0, kGm1601, address, 2,
                                            reinterpret_cast<char*>(word), 0);
}

// Refreshes the value member along with the address, which is why OnWrite calls it before parsing
// the value. On failure the user has already been told, so callers just return.
bool D_RW1601Register::StartAddress(unsigned* address) {
    UpdateData(TRUE);
    if (ParseHexWord(m_strStartAddress, address)) return true;
    MessageBox(this, "Address Error!!", "Error", MB_ICONHAND);
    return false;
}

// Dumps the selected chip's whole range, one register per line with address and value in hex. If
// the file cannot be opened, no register is read.
void D_RW1601Register::OnReadRegisterToFile() {
    BusyCursor();
    std::FILE* f = std::fopen(DataPath("C:\\Korvane_ZOL\\ZOL80001601REG.txt").c_str(), "wb");
    if (!f) return;
    BYTE word[2] = {}; // a failed read repeats the value before it
    char text[16];
    for (unsigned a = kFirst; a <= kLast; a += 2) {
        // Shows the address being read as progress during the long loop.
        std::snprintf(text, sizeof text, "%.4x", a);
        SetDlgItemText(kDumpAddress, text);
        Access(m_nChip, true, a, word);
        std::fprintf(f, "%x \t%x\r\n", a, unsigned(word[0] | (word[1] << 8)));
    }
    std::fclose(f);
}

// Loads the image that OnWriteReg later sends from, then writes the listed registers. These go to
// chip 0 whichever chip button is chosen.
void D_RW1601Register::OnReadFile() {
    std::memset(m_RegImage, 0, sizeof m_RegImage);
    if (std::FILE* f = std::fopen(DataPath("C:\\Korvane_ZOL\\SD.txt").c_str(), "rb")) {
        const size_t got = std::fread(m_RegImage, 1, kImageFileBytes, f);
        (void)got; // a short file leaves the rest zero
        std::fclose(f);
    }
    // The low 12 bits of the address are the byte offset, since the image begins at 0x3000:
    // register 0x302C is at byte 44. The last one, 0x35A0, starts at byte 1440 and still fits.
    for (unsigned a : kImageRegisters)
        Access(0, false, a, m_RegImage + (a & 0xFFF));
}

// Sends a run of image words to the selected chip and moves the start address past them, so that
// pressing again goes on from there. From 3010 with a count of 8 the next start is 3020.
void D_RW1601Register::OnWriteReg() {
    BusyCursor();
    unsigned a = 0;
    if (!StartAddress(&a)) return;
    // Index of the register in the image: 0x3010 gives 8. An address below the range wraps to a
    // large number here, and the next line refuses it by its own test.
    const unsigned k = ((a - kFirst) & 0xFFFF) / 2;
    if (a < kFirst || k >= kRegisters) return;
    for (int i = 0; i < m_nIncrement; ++i) {
        // A run that reaches the end of the image stops there, and the start address stays as
        // typed.
        if (k + unsigned(i) >= kRegisters) return;
        Access(m_nChip, false, a + 2 * unsigned(i), m_RegImage + 2 * (k + unsigned(i)));
    }
    char text[16];
    std::snprintf(text, sizeof text, "%.4x", a + 2 * unsigned(m_nIncrement));
    m_strStartAddress = text;
    SetDlgItemText(kAddress, m_strStartAddress);
}

void D_RW1601Register::OnRead() {
    BusyCursor();
    unsigned a = 0;
    if (!StartAddress(&a)) return;
    BYTE word[2] = {};
    Access(m_nChip, true, a, word);
    char text[16];
    // The low byte comes first, so bytes 34 12 show as 1234.
    std::snprintf(text, sizeof text, "%.4x", unsigned(word[0] | (word[1] << 8)));
    m_strValue = text;
    SetDlgItemText(kValue, m_strValue);
}

void D_RW1601Register::OnWrite() {
    BusyCursor();
    unsigned a = 0, v = 0;
    // A bad address brings up a box, a bad value just ends the command. In both cases the chip is
    // not touched.
    if (!StartAddress(&a) || !ParseHexWord(m_strValue, &v)) return;
    BYTE word[2] = {BYTE(v & 0xFF), BYTE(v >> 8)};
    Access(m_nChip, false, a, word);
}
