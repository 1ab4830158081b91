// The Set Serial Port Communication Mode dialog.
#include "startup/serial_port_mode.h"

#include <string>

#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/baud_rates.h"
#include "moduledb/tables/globals.h"
#include "platform/ddx.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"
#include "startup/tsl_address_table.h"

namespace {

// Interface code sent to the module by interface index (RS232, RS422, RS485).
constexpr char kInterfaceCode[3] = {3, 0, 1};
// Baud code of each item of the baud list.
constexpr int kItemCode[6] = {6, 0, 7, 8, 9, 10};

// The low four bits of B_SerialMode are the mode and the bits from 0x20 up are flags, so 0x82 is
// Load File with the keypad bit set.
constexpr BYTE kModeMask = 0x0F;
constexpr BYTE kSlaveDetect = 0x20;
constexpr BYTE kAnalogBoard = 0x40;
constexpr BYTE kKeypadBit = 0x80;
constexpr int kModeAVR = 1;
constexpr int kModeLoadFile = 2;
constexpr int kModeDisplay = 3;
constexpr int kModeTSL = 4;

// The dates are written as hex digits in year, month, day order, so they compare as plain numbers.
// A date ending in 2F lies above the 29th and below the 30th: 0x20070829 is not later than
// 0x2007082F, but 0x20070830 is.
constexpr DWORD kModeListDate = 0x20050930;
constexpr DWORD kTSLV31Date = 0x20060926;
constexpr DWORD kOstrellBaudDate = 0x2007082F;
constexpr DWORD kOstrellLoadFileDate = 0x20071204; // Load File from the next day on
constexpr DWORD kSlaveDetectDate = 0x20090419;

const char* const kSlaveItems[2] = {"Fast  (Default)", "Slow (Ostrell4x1v_RS232...)"};

bool NetworkMode() {
    return G_CommMode == 1 || G_CommMode == 2;
}

// Drops the 0x80 bit, so styles 0x0F and 0x8F are both family 15. Tests on I_Style itself, such as
// type == 17, do not match a style with that bit set.
int Family(const tmodule& m) {
    return m.I_Style & 0x7F;
}

bool NewType(int type) {
    return type >= 17 && type <= 20;
}

// An Ostrell with the second main board (sub-type bit 0x40).
bool OstrellB(const tmodule& m) {
    return m.I_Style == 18 && (m.B_SubType & 0x40) != 0;
}

// The inverse of kItemCode: code 7 gives item 2. A code without an item gives -1, which clears the
// selection when passed to SetCurSel.
int ItemOfCode(int code) {
    for (int i = 0; i < 6; ++i)
        if (kItemCode[i] == code) return i;
    return -1;
}

// Whether a member of this type keeps its mode when the group gets `mode`.
bool KeepsMode(int type, int mode, bool network) {
    // True makes the group functions skip TakeMode for the member, while its baud code is still
    // written. A type-20 module keeps its mode against AVR and Load File on either kind of link;
    // types 17 and 18 keep theirs only in the network modes.
    if (type == 20) return mode == 1 || mode == 2 || (network && mode == 5);
    if (!network) return false;
    if (type == 17) return mode == 1 || mode == 4 || mode == 5;
    if (type == 18) return mode == 1 || mode == 3 || mode == 5;
    return false;
}

// The link's connected module, of a kind whose firmware chooses how it detects slave modules.
bool DetectsSlaves(int link, int id) {
    // Just one module per link can pass, the one the PC is connected to. The date test is strict:
    // firmware dated exactly kSlaveDetectDate does not qualify.
    if (id != G_ConnectToPcID[link]) return false;
    const tmodule& m = G_Module[link][id];
    const bool kind = Family(m) == 15 || m.I_Style == 17 || OstrellB(m);
    return kind && ModuleBIOSDate(link, id) > kSlaveDetectDate;
}

// The members of the module's group (by the group of its current output) among the link's modules.
bool InGroup(const tmodule& m, int group) {
    // An output count outside 1 to kOutputs is treated as one output, which keeps the loop inside
    // B_GroupIndex and still tests the first entry.
    const int outputs = m.B_SubIdCount > 0 && m.B_SubIdCount <= kOutputs ? m.B_SubIdCount : 1;
    for (int s = 0; s < outputs; ++s)
        if (m.B_GroupIndex[s] == group) return true;
    return false;
}

// Runs `apply` on every member of the current module's group on the link; type-18 and type-20
// members are left out when the current module is of family 15 or of type 17 or 19.
template <class F> void ForEachGroupMember(int link, int id, int sid, F apply) {
    const tmodule& current = G_Module[link][id];
    // An output number out of range falls back to output 0. The group and the skip rule are worked
    // out before the loop, so what `apply` writes to the current record cannot change who is
    // visited.
    const int group = current.B_GroupIndex[sid >= 0 && sid < kOutputs ? sid : 0];
    const bool skip = Family(current) == 15 || current.I_Style == 17 || current.I_Style == 19;
    ForEachFoundModule(link, [&](int member) {
        const tmodule& m = G_Module[link][member];
        if (InGroup(m, group) && !(skip && (m.I_Style == 18 || m.I_Style == 20))) apply(member);
    });
}

} // namespace

D_SetSerialPortMode::D_SetSerialPortMode(CWnd* parent, BOOL group) : CDialog(IDD, parent), m_bGroup(group) {}

const MessageMap* D_SetSerialPortMode::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_SetSerialPortMode::OnRS232>(IDC_RS232),
                                    OnCommand<&D_SetSerialPortMode::OnRS422>(IDC_RS422),
                                    OnCommand<&D_SetSerialPortMode::OnRS485>(IDC_RS485),
                                    OnCommand<&D_SetSerialPortMode::OnBaudChange>(IDC_BAUD, CBN_SELCHANGE),
                                    OnCommand<&D_SetSerialPortMode::OnModeChange>(IDC_MODE, CBN_SELCHANGE),
                                }};
    return &map;
}

void D_SetSerialPortMode::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BAUD, m_BaudList);
    DDX_Control(pDX, IDC_MODE, m_ModeList);
    DDX_Control(pDX, IDC_SLAVE, m_SlaveList);
    DDX_Control(pDX, IDC_KEYPAD_TIME, m_KeypadTime);
    DDX_Control(pDX, IDC_RS232, m_RS232);
    DDX_Control(pDX, IDC_RS422, m_RS422);
    DDX_Control(pDX, IDC_RS485, m_RS485);
}

BOOL D_SetSerialPortMode::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // The keypad check box has no entry in the message map, so its click is picked up here and
    // mirrored into bit 0x80 of m_nMode. The handle test keeps the control from being read before
    // it is attached, and the message still goes on to the base class.
    if (id == IDC_KEYPAD_TIME && code == BN_CLICKED && m_KeypadTime.GetSafeHwnd()) {
        if (m_KeypadTime.GetCheck() == BST_CHECKED)
            m_nMode |= kKeypadBit;
        else
            m_nMode &= static_cast<BYTE>(~kKeypadBit);
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

// The index must be 0 to 2, because the network functions use m_nInterface to index
// kInterfaceCode. Setting all three radios here keeps exactly one checked.
void D_SetSerialPortMode::SelectInterface(int index) {
    m_nInterface = index;
    m_RS232.SetCheck(index == 0 ? BST_CHECKED : BST_UNCHECKED);
    m_RS422.SetCheck(index == 1 ? BST_CHECKED : BST_UNCHECKED);
    m_RS485.SetCheck(index == 2 ? BST_CHECKED : BST_UNCHECKED);
}

void D_SetSerialPortMode::OnRS232() {
    SelectInterface(0);
}

void D_SetSerialPortMode::OnRS422() {
    SelectInterface(1);
}

void D_SetSerialPortMode::OnRS485() {
    SelectInterface(2);
}

void D_SetSerialPortMode::OnBaudChange() {
    const int item = m_BaudList.GetCurSel();
    // With nothing selected the item is -1 and m_nBaud keeps the code it had, normally the one
    // read from the record.
    if (item >= 0 && item < 6) m_nBaud = kItemCode[item];
}

// Turns the chosen item into a mode number. The item positions depend on the order in which
// FillModeList adds the strings for the type: item 1 is Load File on type 17 but TSL on type 18.
// The two functions and SelectMode have to be changed together.
void D_SetSerialPortMode::OnModeChange() {
    const tmodule& m = G_Module[m_nLink][m_nID];
    const int type = m.I_Style;
    const int item = m_ModeList.GetCurSel();
    int mode = 0;
    if (type == 17)
        mode = item == 1 ? kModeLoadFile : 0;
    else if (type == 18 || type == 20)
        mode = item == 1 ? kModeTSL : item == 2 ? kModeLoadFile : 0;
    else if (type == 19)
        mode = item == 1 ? kModeTSL : item == 2 ? 5 : 0;
    else
        mode = item == 1 ? kModeAVR : item == 2 ? kModeLoadFile : item == 3 ? kModeTSL : 0;
    // Keeps bits 0x80 and 0x40 and replaces the rest: 0xA1 with Load File chosen becomes 0x82. Bit
    // 0x20 is dropped here and set again from the slave list by ApplySlaveDetect on a module that
    // has that choice.
    m_nMode = static_cast<BYTE>((m_nMode & 0xC0) | mode);

    const bool oldOstrell = type == 18 && ModuleBIOSDate(m_nLink, m_nID) <= kOstrellBaudDate;
    // The baud rate can be chosen only in Normal mode; choosing another mode greys the list but
    // leaves m_nBaud as it is.
    m_BaudList.EnableWindow(m_bBaudAvailable && (m_nMode & 0x3F) == 0 && !oldOstrell);
    m_KeypadTime.EnableWindow(FALSE);
    // OnCmdMsg updates the bit on a click, so the check mark and the bit are cleared together
    // here.
    if (mode != kModeLoadFile && mode != kModeDisplay) {
        m_KeypadTime.SetCheck(BST_UNCHECKED);
        m_nMode &= static_cast<BYTE>(~kKeypadBit);
    }
}

// The order of the strings is a contract with OnModeChange and SelectMode, which work by item
// position.
void D_SetSerialPortMode::FillModeList() {
    tmodule& m = G_Module[m_nLink][m_nID];
    const int type = m.I_Style;
    const DWORD date = ModuleBIOSDate(m_nLink, m_nID);
    if (type == 17) {
        if (m.B_SubType & 0x10) {
            // This changes the record itself, before SelectMode reads it, so the dialog starts in
            // Normal. The flag bits above the mode stay.
            m.B_SerialMode &= static_cast<BYTE>(~kModeMask);
            m_ModeList.AddString("Normal");
            m_ModeList.EnableWindow(FALSE);
        } else {
            m_ModeList.AddString("Normal");
            m_ModeList.AddString("Load File");
        }
    } else if (type == 18 || type == 20) {
        m_ModeList.AddString("Normal");
        m_ModeList.AddString("TSL");
    } else if (type != 19) {
        m_ModeList.AddString("Normal");
        m_ModeList.AddString("AVR");
        m_ModeList.AddString("Load File");
    }
    // Has to follow the three common strings, so that TSL V3.1 becomes item 3.
    if ((Family(m) == 15 || Family(m) == 16) && date > kTSLV31Date) m_ModeList.AddString("TSL V3.1");
    if (type == 19) m_ModeList.AddString("Normal");
    // Comes after Normal and TSL, which makes Load File item 2 on type 18. In the network modes it
    // also needs sub-type bit 0x40; on either link it needs sub-type bit 0x80 or firmware later
    // than kOstrellLoadFileDate.
    if (type == 18 && (!NetworkMode() || (m.B_SubType & 0x40)) &&
        ((m.B_SubType & 0x80) || date > kOstrellLoadFileDate))
        m_ModeList.AddString("Load File");
    m_ModeList.SetCurSel(-1); // nothing chosen until the record's mode is shown
}

void D_SetSerialPortMode::FillBaudList() {
    const tmodule& m = G_Module[m_nLink][m_nID];
    const int type = m.I_Style;
    const bool common = type == 17 || type == 19 || (type & 0x80);
    if (NetworkMode())
        m_bBaudAvailable = common || OstrellB(m);
    else
        m_bBaudAvailable =
            common || type == 20 || (type == 18 && ModuleBIOSDate(m_nLink, m_nID) <= kOstrellBaudDate);
    // The list stays empty and disabled. SelectBaud still loads the record's code into m_nBaud, so
    // a later write does not change the rate.
    if (!m_bBaudAvailable) {
        m_BaudList.EnableWindow(FALSE);
        return;
    }
    // The sixth item, code 10, is offered only to type 20 and to type 18 without sub-type bit
    // 0x40; the others stop at code 9.
    const bool fastest = (type == 18 && !(m.B_SubType & 0x40)) || type == 20;
    for (int i = 0; i < (fastest ? 6 : 5); ++i)
        m_BaudList.AddString(BaudRateNameOfCode(kItemCode[i]));
    m_BaudList.SetCurSel(-1);
}

void D_SetSerialPortMode::SelectBaud() {
    const tmodule& m = G_Module[m_nLink][m_nID];
    const int code = m.B_BaudRateIndex;
    // The code is taken before it is matched to an item, so pressing OK without choosing a rate
    // writes back what was read, even when the list cannot show it.
    m_nBaudRead = m_nBaud = code;
    if (code == 0 || (code >= 6 && code <= 9)) {
        m_BaudList.SetCurSel(ItemOfCode(code));
        return;
    }
    const bool wider = NetworkMode() ? OstrellB(m) : m.I_Style == 18 || m.I_Style == 20;
    // Codes 1 to 5 have no item of their own and are shown as item 3, while m_nBaud keeps the real
    // code until the user picks another item.
    if (wider && code >= 1 && code <= 5) {
        m_BaudList.SetCurSel(3);
    } else if (wider && code == 10) {
        m_BaudList.SetCurSel(5);
    } else {
        MessageBox(this, "BaudRate: " + BaudRateNameOfCode(code) + " Not Support!!", "WARNING",
                   MB_ICONEXCLAMATION);
    }
}

// Loads m_nMode from the record and shows it, the reverse of OnModeChange. In families 15 and 16
// modes 0 to 2 equal their item numbers and TSL, mode 4, is item 3. Families 15 and 16 and type 17
// with firmware not later than kModeListDate reach the last branch, where the list is disabled.
void D_SetSerialPortMode::SelectMode() {
    tmodule& m = G_Module[m_nLink][m_nID];
    const int type = m.I_Style;
    const DWORD date = ModuleBIOSDate(m_nLink, m_nID);
    m_nMode = m.B_SerialMode;
    const int mode = m_nMode & kModeMask;
    // Replaces a mode the list cannot show. The record and m_nMode are changed together and keep
    // their flags, so 0x83 becomes 0x82; `item` is where Load File stands in this type's list.
    auto toLoadFile = [&](int item) {
        MessageBox(this, "Keypad doesn't support Display mode. It Will be set \"Load File\" mode.", "WARNING",
                   MB_ICONEXCLAMATION);
        m.B_SerialMode = static_cast<BYTE>((m.B_SerialMode & ~kModeMask) | kModeLoadFile);
        m_nMode = static_cast<BYTE>((m_nMode & ~kModeMask) | kModeLoadFile);
        m_ModeList.SetCurSel(item);
    };
    if ((Family(m) == 15 || Family(m) == 16) && date > kModeListDate) {
        if (mode <= 2)
            m_ModeList.SetCurSel(mode);
        else if (mode == kModeTSL)
            m_ModeList.SetCurSel(3);
        else
            toLoadFile(2);
    } else if (type == 17 && date > kModeListDate) {
        if (mode == 0)
            m_ModeList.SetCurSel(0);
        else if (mode == kModeLoadFile)
            m_ModeList.SetCurSel(1);
        else if (mode != kModeTSL)
            toLoadFile(1);
    } else if (type == 18 || type == 20) {
        if (mode == 0)
            m_ModeList.SetCurSel(0);
        else if (mode == kModeLoadFile)
            m_ModeList.SetCurSel(2);
        else if (mode == kModeTSL)
            m_ModeList.SetCurSel(1);
    } else if (type == 19) {
        m_ModeList.SetCurSel(0);
    } else {
        m_ModeList.EnableWindow(FALSE);
    }
}

BOOL D_SetSerialPortMode::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nLink = G_V.G_nCom;
    m_nID = G_V.G_nID;
    // Link 0 is not valid here. The test comes before the first use of G_Module and G_ZOLNet,
    // which both numbers index.
    if (m_nLink < 1 || m_nLink >= kLinkSlots || m_nID < 0 || m_nID >= kModuleIDs) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    tmodule& m = G_Module[m_nLink][m_nID];
    const int type = m.I_Style;
    const DWORD date = ModuleBIOSDate(m_nLink, m_nID);
    // Has to be read before FillModeList and SelectMode, since both can rewrite the record's mode;
    // OnOK uses it to see whether the module was in TSL mode.
    m_nModeBefore = m.SerialModeValue();

    FillModeList();
    if (NetworkMode()) {
        // A stored interface outside 0 to 2 is shown as RS232, which also keeps m_nInterface a
        // valid index into kInterfaceCode.
        m_nInterface = m.B_SerialAMode >= 0 && m.B_SerialAMode <= 2 ? m.B_SerialAMode : 0;
        SelectInterface(m_nInterface);
        const BYTE boardClass = G_ZOLNet[m_nLink].m_BoardClass[m_nID];
        // For these two board classes the interface is shown but cannot be changed.
        if (boardClass == 2 || boardClass == 3)
            for (CButton* radio : {&m_RS232, &m_RS422, &m_RS485})
                radio->EnableWindow(FALSE);
    } else {
        for (CButton* radio : {&m_RS232, &m_RS422, &m_RS485})
            radio->EnableWindow(FALSE);
    }
    // The baud items must exist before SelectBaud can select one, and SelectMode must run before
    // the tests below, because it loads m_nMode.
    FillBaudList();
    SelectBaud();
    SelectMode();

    // The keypad time control is shown but not settable here.
    m_KeypadTime.SetCheck(BST_UNCHECKED);
    m_KeypadTime.EnableWindow(FALSE);

    const bool oldOstrell = type == 18 && date <= kOstrellBaudDate && !(m.B_SubType & 0x40);
    // Repeats the rule of OnModeChange for the mode just loaded: outside Normal mode the rate is
    // not selectable.
    if ((m_nMode & kModeMask) != 0 || oldOstrell) m_BaudList.EnableWindow(FALSE);

    for (const char* item : kSlaveItems)
        m_SlaveList.AddString(item);
    m_SlaveList.EnableWindow(DetectsSlaves(m_nLink, m_nID) ? TRUE : FALSE);
    // Item 1, the slow detection, stands for bit 0x20. The current state is shown even when the
    // list is disabled.
    m_SlaveList.SetCurSel((m_nMode & kSlaveDetect) ? 1 : 0);
    return TRUE;
}

// Sets bit 0x20 from the list, where any selection other than item 1 clears it. A module that does
// not qualify keeps the bit as its caller left it.
void D_SetSerialPortMode::ApplySlaveDetect(int id) {
    if (!DetectsSlaves(m_nLink, id)) return;
    BYTE& mode = G_Module[m_nLink][id].B_SerialMode;
    mode &= static_cast<BYTE>(~kSlaveDetect);
    if (m_SlaveList.GetCurSel() == 1) mode |= kSlaveDetect;
}

void D_SetSerialPortMode::TakeMode(int id) {
    BYTE& mode = G_Module[m_nLink][id].B_SerialMode;
    // The member's upper four bits stay and the dialog's mode and flags are added, except 0x40,
    // which remains each member's own: 0x41 with m_nMode 0x82 becomes 0xC2. ApplySlaveDetect runs
    // afterwards because it may have to clear the 0x20 kept here.
    mode = static_cast<BYTE>((mode & 0xF0) | (m_nMode & ~kAnalogBoard));
    ApplySlaveDetect(id);
}

void D_SetSerialPortMode::StoreSingleMode() {
    const int mode = m_nMode & kModeMask;
    if (mode != kModeLoadFile && mode != kModeDisplay) m_nMode &= static_cast<BYTE>(~kKeypadBit);
    // The whole byte can be stored, bit 0x40 included, because SelectMode read m_nMode from this
    // same record.
    G_Module[m_nLink][m_nID].B_SerialMode = m_nMode;
    ApplySlaveDetect(m_nID);
}

void D_SetSerialPortMode::ShowSaveNotice(bool closeOnly) {
    const std::string text = closeOnly ? "Please Close " + G_ProgramName + " and Save Latest Preset file!!"
                                       : "Please\n 1.Close " + G_ProgramName +
                                             " and Save Latest Preset file.\n 2.Restart Module!!";
    MessageBox(this, text, "WARNING", MB_ICONEXCLAMATION);
}

// Gives each member the baud code and interface, and the mode too unless KeepsMode holds it back.
// The record stores the interface index while the module is sent its code: RS422 is stored as 1
// and sent as 0.
void D_SetSerialPortMode::ApplyNetworkGroup() {
    const int mode = m_nMode & kModeMask;
    ForEachGroupMember(m_nLink, m_nID, G_V.G_nSID, [&](int member) {
        tmodule& m = G_Module[m_nLink][member];
        m.B_BaudRateIndex = m_nBaud;
        m.B_SerialAMode = m_nInterface;
        G_ZOLNet[m_nLink].PLOX_Set_SerialComA(member, kInterfaceCode[m_nInterface]);
        if (!KeepsMode(m.I_Style, mode, true)) TakeMode(member);
    });
    const tmodule& current = G_Module[m_nLink][m_nID];
    ShowSaveNotice(Family(current) == 15 || (current.I_Style >= 17 && current.I_Style <= 19));
}

void D_SetSerialPortMode::ApplyNetworkSingle() {
    tmodule& m = G_Module[m_nLink][m_nID];
    m.B_SerialAMode = m_nInterface;
    G_ZOLNet[m_nLink].PLOX_Set_SerialComA(m_nID, kInterfaceCode[m_nInterface]);
    StoreSingleMode();
    const int type = m.I_Style;
    // The same condition under which FillBaudList offers rates in the network modes. Other types
    // get the interface and mode but neither a baud code nor a notice.
    if ((type & 0x80) || type == 17 || type == 19 || OstrellB(m)) {
        m.B_BaudRateIndex = m_nBaud;
        ShowSaveNotice(type == 17 || type == 19);
    }
}

// The interface is not chosen in the serial modes (its radios are disabled): the records keep theirs.
bool D_SetSerialPortMode::ApplySerialGroup() {
    const tmodule& current = G_Module[m_nLink][m_nID];
    const int mode = m_nMode & kModeMask;
    auto take = [&](int id) {
        tmodule& m = G_Module[m_nLink][id];
        m.B_BaudRateIndex = m_nBaud;
        if (!KeepsMode(m.I_Style, mode, false)) TakeMode(id);
    };
    // Starting from type 18 or 20, the settings go to every found module on the link instead of
    // the group, hence the question first. Returning false keeps the dialog open.
    if (current.I_Style == 18 || current.I_Style == 20) {
        if (MessageBox(this, "All modules will be set the same baudrate.", "WARNING",
                       MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
            return false;
        // The check runs over all found modules before the first record is written, so a refusal
        // leaves them unchanged. Modules that keep their own mode are not tested, and sub-type bit
        // 0x80 passes whatever the firmware date.
        bool unsupported = false;
        if (mode == kModeLoadFile)
            ForEachFoundModule(m_nLink, [&](int id) {
                const tmodule& m = G_Module[m_nLink][id];
                if (!KeepsMode(m.I_Style, mode, false) && !(m.B_SubType & 0x80) &&
                    ModuleBIOSDate(m_nLink, id) <= kOstrellLoadFileDate)
                    unsupported = true;
            });
        if (unsupported) {
            MessageBox(this, "Some modules don't support Load File mode.", "WARNING", MB_ICONEXCLAMATION);
            return false;
        }
        ForEachFoundModule(m_nLink, take);
    } else {
        ForEachGroupMember(m_nLink, m_nID, G_V.G_nSID, take);
    }
    ShowSaveNotice(Family(current) == 15 || NewType(current.I_Style));
    return true;
}

void D_SetSerialPortMode::ApplySerialSingle() {
    tmodule& m = G_Module[m_nLink][m_nID];
    const int type = m.I_Style;
    // Style 0x8F passes through its 0x80 bit and types 17 to 20 pass by number; for plain style 15
    // nothing is written and OK just closes the dialog.
    if (!(type & 0x80) && !NewType(type)) return;
    m.B_BaudRateIndex = m_nBaud;
    StoreSingleMode();
    ShowSaveNotice(Family(m) == 15 || type == 17 || type == 19 || type == 20);
}

void D_SetSerialPortMode::OnOK() {
    // Without a valid current group, or when G_LinkInUse is not 1, only the current module is
    // changed, even if the dialog was opened for a group.
    const bool group = m_bGroup && G_CurGroup.current < kMaxGroups && G_LinkInUse[m_nLink] == 1;
    if (NetworkMode()) {
        if (group)
            ApplyNetworkGroup();
        else
            ApplyNetworkSingle();
    } else if (group) {
        if (!ApplySerialGroup()) return;
    } else {
        ApplySerialSingle();
    }

    const tmodule& m = G_Module[m_nLink][m_nID];
    const int connected = G_ConnectToPcID[m_nLink];
    const bool hasConnected = connected >= 0 && connected < kModuleIDs;
    // Runs after the settings are applied, so the connected module's mode is the new one. The
    // tallies are reset when the edited module was in TSL mode at opening and the connected module
    // is not in it now; type 20 is left out.
    if (m_nModeBefore == kModeTSL && hasConnected &&
        G_Module[m_nLink][connected].SerialModeValue() != kModeTSL && m.I_Style != 20)
        ResetTSLTallies(m_nLink);
    // Equality with m_nID, checked in OnInitDialog, also proves that `connected` is in range. The
    // index is rebuilt before the setup is sent.
    if ((Family(m) == 15 || m.I_Style == 18 || m.I_Style == 19) && m_nID == connected) {
        RebuildSystemTSLAddressIndex();
        SendTSLAddressSetup(m_nLink);
    }
    CDialog::OnOK();
}
