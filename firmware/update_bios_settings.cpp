// The Update BIOS dialog's radio buttons, combo boxes and address fields: each writes its setting
// to section [Firmware] at once.
#include "busy_cursor.h"
#include "firmware/update_bios.h"

namespace {

// Held as int, the type in which OnCmdMsg receives its code, so that the comparison there does not
// mix signed and unsigned values.
constexpr int kCodeUpdateUI = CN_UPDATE_COMMAND_UI;

} // namespace

// Stores the settings that have no handler of their own here, then passes every message on to
// CDialog, so handlers reached through the base class still run. Update-UI messages carry the same
// control IDs as real notifications; without the first test they would write to the settings as
// well.
BOOL D_UpdataBIOS::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (code != kCodeUpdateUI) {
        const bool clicked = code == static_cast<int>(BN_CLICKED);
        if (clicked && id == IDC_RATE_57600) {
            m_BaudRate = 0;
            WriteInt("BaudRate", m_BaudRate);
        } else if (clicked && id == IDC_RATE_115200) {
            m_BaudRate = 1;
            WriteInt("BaudRate", m_BaudRate);
        } else if (clicked && id == IDC_SEL_CB) {
            m_SelType = 0;
            WriteInt("SelType", m_SelType);
            UpdateControls();
        } else if (clicked && id == IDC_SEL_OTHERS) {
            m_SelType = 1;
            // Going to "Others" starts with no step ticked, so OnBiosupdate refuses to run until
            // the user ticks at least one row.
            for (const OthersRow& row : kRow)
                Check(row.check, false);
            Enable(IDC_CB_IP, false);
            WriteInt("SelType", m_SelType);
            UpdateControls();
        } else if (clicked && id == kRow[kRowD].check) {
            const bool on = Checked(id);
            // Row D has a different meaning per style. Styles 1 and 5 to 8 store it as gm1601Check
            // and open the chip boxes: four for style 1, two for 5, 6 and 8, one for 7. The
            // remaining styles store OSDCheck and leave the chip boxes alone.
            switch (m_FirmwareType) {
            case 1:
                WriteInt("gm1601Check", on ? 1 : 0);
                ChipRule(4, true, false);
                break;
            case 5:
            case 6:
            case 8:
                WriteInt("gm1601Check", on ? 1 : 0);
                ChipRule(2, false, false);
                break;
            case 7:
                WriteInt("gm1601Check", on ? 1 : 0);
                ChipRule(1, false, true);
                break;
            default:
                WriteInt("OSDCheck", on ? 1 : 0);
                break;
            }
        } else if (id == IDC_CB_COM) {
            // The combo branches do not look at the code, so any notification from the combo
            // stores its current selection. Index 2 is stored as 3; with no selection, -1 is
            // stored as 0, which SelectStoredPort turns into the first entry.
            WriteInt("nCOM", m_CBCom.GetCurSel() + 1);
        } else if (id == IDC_OTHERS_COM) {
            WriteInt("nCOM2", m_OthersCom.GetCurSel() + 1);
        }
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

// The scaler chips of row D: with D checked the first `chips` enabled (and "Forces" with them when
// `forces`; the first checked when `checkFirst`), otherwise all unchecked and disabled.
void D_UpdataBIOS::ChipRule(int chips, bool forces, bool checkFirst) {
    if (Checked(kRow[kRowD].check)) {
        // With `chips` at 2 the first two boxes are enabled and the other two disabled.
        for (int i = 0; i < 4; ++i)
            Enable(IDC_GM_CHIP1 + UINT(i), i < chips);
        Enable(IDC_FORCES, forces);
        if (checkFirst) Check(IDC_GM_CHIP1, true);
        return;
    }
    // Disabling alone would not do: OnBiosupdate looks only at the ticks, and a chip box left
    // ticked would start step 8.
    for (int i = 0; i < 4; ++i) {
        Check(IDC_GM_CHIP1 + UINT(i), false);
        Enable(IDC_GM_CHIP1 + UINT(i), false);
    }
    Check(IDC_FORCES, false);
    Enable(IDC_FORCES, false);
}

// The choice is kept in m_IsIP only and not stored; OnInitDialog works it out anew. Style 4 is the
// one whose controls are refreshed when the link changes.
void D_UpdataBIOS::OnRadioIP() {
    m_IsIP = 1;
    Check(IDC_LINK_COM, false);
    Check(IDC_LINK_IP, true);
    if (m_FirmwareType == 4) UpdateControls();
}

void D_UpdataBIOS::OnRadioCOM() {
    m_IsIP = 0;
    Check(IDC_LINK_COM, true);
    Check(IDC_LINK_IP, false);
    if (m_FirmwareType == 4) UpdateControls();
}

void D_UpdataBIOS::OnSelchangeDelay() {
    const int entry = m_Delays.GetCurSel();
    // Entry 0, or no selection, means 1; entry 3 gives 15. The largest entry, 8, gives 40, the
    // upper limit OnInitDialog accepts.
    m_Delay = static_cast<BYTE>(entry <= 0 ? 1 : 5 * entry);
    WriteInt("Delay", m_Delay);
}

void D_UpdataBIOS::OnSelchangeCBID() {
    // Stores the index, not the number shown: the entry "5" is stored as 4, as OnInitDialog
    // expects.
    WriteInt("CB_ID", m_CBID.GetCurSel());
}

void D_UpdataBIOS::OnSelchangeOthersID() {
    WriteInt("Others_ID", m_OthersID.GetCurSel());
}

void D_UpdataBIOS::OnFieldchangedOthersIP() {
    WriteAddress("Firmware", IDC_OTHERS_IP);
}

// The two address fields share their key names, so the section is all that keeps them apart.
void D_UpdataBIOS::OnFieldchangedCBIP() {
    WriteAddress("Firmware CB", IDC_CB_IP);
}

void D_UpdataBIOS::OnSelchangeModuleStyle() {
    const int style = m_ModuleStyle.GetCurSel();
    // Without this test a missing selection, -1, would become 255 in the BYTE and later index past
    // the arrays in RunOthersStep.
    if (style < 0 || style >= kModuleStyles) return;
    m_FirmwareType = static_cast<BYTE>(style);
    WriteInt("FirmwareType", m_FirmwareType);
    // The same row leads to other files and routines under another style, so old ticks are not
    // carried over.
    for (const OthersRow& row : kRow)
        Check(row.check, false);
    if (m_SelType == 1) UpdateControls();
}

// The CB style sets its own controls, rate and file.
void D_UpdataBIOS::OnSelchangeStyle() {
    struct StyleRow {
        int type;
        bool ip, com, delay;
        FirmwareKind kind;
        bool id;
        BYTE rate;
        bool ratesOff;    // both rate radios disabled
        int reset;        // -1 "Reset", state kept; 0 "Reset EEPROM" disabled; 1 enabled
        bool chips;       // "Chip 1" to "Chip 4" enabled
        bool chipVersion; // the network chip file's version follows
    };
    // One row per entry of the CB style combo, in the same order. The type is what m_SelFirmware
    // holds and RunCBUpdate switches on; OnInitDialog maps it back to an entry by arithmetic, so
    // the types must stay 2, then 4 to 10.
    static constexpr StyleRow kStyles[] = {
        {2, false, true, true, kC21, false, 0, false, -1, false, false},
        {4, false, true, true, kOstrellCB, false, 1, false, -1, false, false},
        {5, false, true, true, kRUV8668CB, true, 1, true, 1, true, false},
        {6, false, true, true, kMCU, false, 1, true, 0, false, false},
        {7, false, false, true, kAX11015BL, false, 1, true, 0, false, false},
        {8, true, true, true, kAX11015CB, false, 1, true, 0, false, true},
        {9, false, true, true, kOstrell4UCB, false, 1, false, -1, false, false},
        {10, true, false, false, kHYD2x2vCB, false, 1, true, -2, false, true},
    };
    const int entry = m_CBStyle.GetCurSel();
    // The chip boxes are all disabled first, so only a row with `chips` set has them enabled
    // further down.
    for (int i = 0; i < 4; ++i)
        Enable(IDC_CHIP1 + UINT(i), false);
    // Puts the stored port back, because entry 4 below shows the first port without storing it.
    // Entry 7 works over IP and skips this.
    if (entry != 7) {
        SelectStoredPort(IDC_CB_COM, "nCOM");
        Enable(IDC_CB_COM, true);
    }
    // No selection is -1, which must not reach the table.
    if (entry < 0 || entry > 7) return;
    BusyCursor busy;
    const StyleRow& s = kStyles[entry];
    Enable(IDC_CB_IP, s.ip);
    Enable(IDC_CB_IP_LABEL, s.ip);
    if (entry == 4) m_CBCom.SetCurSel(0);
    Enable(IDC_CB_COM, s.com);
    Enable(IDC_CB_COM_LABEL, s.com);
    Enable(IDC_DELAY, s.delay);
    Enable(IDC_CB_ID, s.id);
    if (s.ratesOff) {
        Enable(IDC_RATE_57600, false);
        Enable(IDC_RATE_115200, false);
    }
    // Here -2 means the caption "Reset" with the button disabled, while -1 leaves the button's
    // state alone.
    if (s.reset == -1 || s.reset == -2) {
        m_Reset.SetWindowText("Reset");
        if (s.reset == -2) Enable(IDC_RESET, false);
    } else {
        m_Reset.SetWindowText("Reset EEPROM");
        Enable(IDC_RESET, s.reset == 1);
    }
    for (int i = 0; i < 4 && s.chips; ++i)
        Enable(IDC_CHIP1 + UINT(i), true);

    m_SelFirmware = s.type;
    WriteInt("SelFirmware", m_SelFirmware);
    ShowPath(IDC_CB_PATH, s.kind);
    // Clears the label, so the previous file's version does not stand beside the new path while
    // the new file is read.
    SetText(IDC_CB_VERSION, "");
    m_BaudRate = s.rate;
    Check(IDC_RATE_57600, m_BaudRate == 0);
    Check(IDC_RATE_115200, m_BaudRate == 1);
    WriteInt("BaudRate", m_BaudRate);
    // Paints the new state before the file work below, which runs inside this handler and holds up
    // normal painting.
    RedrawWindow();
    if (s.type == 2) ReadFileVersion(m_Files[kC21].path, m_Files[kC21].name);
    if (s.type == 5) HexToBankedBin(m_Files[kRUV8668CB].path, m_Files[kRUV8668CB].name, 1);
    if (s.type == 6) ReadMCUFileVersion();
    // The last argument is 1 for type 4 and 2 for type 9; the row's own kind supplies the file.
    if (s.type == 4 || s.type == 9) HexToBin(m_Files[s.kind].path, m_Files[s.kind].name, s.type == 4 ? 1 : 2);
    if (s.chipVersion) ShowAX11015FileVersion();
}
