// The Update BIOS dialog's initialisation: the two modes, the remembered settings and the stored
// firmware files.
#include <string>

#include "attached_module.h"
#include "firmware/module_info_tables.h"
#include "firmware/update_bios.h"
#include "moduledb/tables/globals.h"
#include "platform/profile_ini.h"
#include "startup/connection_mode.h"

namespace {

constexpr const char* kSection = "Firmware";
// Both directions of the delay setting rely on this spacing: entry 0 is 1 and each later entry n
// is 5 * n, so entry 3 reads 15.
constexpr const char* kDelays[] = {"1", "5", "10", "15", "20", "25", "30", "35", "40"};
// The order must match kStyles in OnSelchangeStyle, which is indexed by this combo's selection.
constexpr const char* kCBStyles[] = {"DS80C400 (C2.1)",
                                     "Ostrell4x1v ( RS232 )",
                                     "RUV8001U-8668",
                                     "RUV8001U-MCU (8051)",
                                     "AX11015 (BootLoader)",
                                     "AX11015 (CB Firmware)",
                                     "Ostrell4x1v (IP - RS232) (MB 1601)",
                                     "Halvard/Brennic (AX11015 IP only)"};
// A name's index is the module style kept in m_FirmwareType, 0 to 8, so reordering the names would
// change which routines RunOthersStep picks.
constexpr const char* kModuleStyleNames[] = {"RUV-8004",
                                             "ZOL-8000 / Ostrell 2x2v",
                                             "TEQ-8000",
                                             "Ostrell 4x1v ( RS232 )",
                                             "Ostrell 4x1v ( IP - RS232 ) ",
                                             "Halvard 2x2v",
                                             "Halvard 4H",
                                             "Brennic C-HSS/C-SHS/C-A",
                                             "Halvard 2H2U"};

// A filled list starts without a selection.
void Fill(CComboBox& combo, const std::vector<std::string>& items) {
    combo.ResetContent();
    for (const auto& item : items)
        combo.AddString(item);
    combo.SetCurSel(-1);
}

// Number n sits at index n - 1, so 3 is at index 2. The dialog stores its IDs as that index but
// its ports as the number itself.
void FillNumbers(CComboBox& combo, int count) {
    std::vector<std::string> numbers;
    for (int n = 1; n <= count; ++n)
        numbers.push_back(std::to_string(n));
    Fill(combo, numbers);
}

} // namespace

// The cast gives callers a signed value, which their tests for numbers below zero need.
int D_UpdataBIOS::Int(const char* key, int def) const {
    return static_cast<int>(GetPrivateProfileInt(kSection, key, def, G_InitialDataIni.c_str()));
}

void D_UpdataBIOS::WriteInt(const char* key, int value) {
    m_strIni = std::to_string(value);
    WritePrivateProfileString(kSection, key, m_strIni.c_str(), G_InitialDataIni.c_str());
}

// The four octets come from the keys IPAddressField0 to IPAddressField3. A missing key counts as
// 0, and four zeros mean "not set", so the control then gets DefaultModuleIP() instead of 0.0.0.0.
void D_UpdataBIOS::ReadAddress(const char* section, UINT field) {
    BYTE octet[4];
    bool zero = true;
    for (int i = 0; i < 4; ++i) {
        const std::string key = "IPAddressField" + std::to_string(i);
        // The cast keeps the low eight bits only, so a stored 256 becomes 0.
        octet[i] = static_cast<BYTE>(GetPrivateProfileInt(section, key.c_str(), 0, G_InitialDataIni.c_str()));
        zero = zero && octet[i] == 0;
    }
    auto* ip = Control<CIPAddressCtrl>(static_cast<int>(field));
    if (zero)
        ip->SetAddress(DefaultModuleIP());
    else
        ip->SetAddress(octet[0], octet[1], octet[2], octet[3]);
}

// Uses the same four keys as ReadAddress; a change to the key names or to one octet per key has to
// be made in both.
void D_UpdataBIOS::WriteAddress(const char* section, UINT field) {
    BYTE octet[4] = {};
    Control<CIPAddressCtrl>(static_cast<int>(field))->GetAddress(octet[0], octet[1], octet[2], octet[3]);
    for (int i = 0; i < 4; ++i) {
        const std::string key = "IPAddressField" + std::to_string(i);
        m_strIni = std::to_string(octet[i]);
        WritePrivateProfileString(section, key.c_str(), m_strIni.c_str(), G_InitialDataIni.c_str());
    }
}

// Ports are stored counting from 1 while the combo counts from 0, so a stored 3 selects index 2. A
// missing key or a value outside 1 to kComPorts selects the first entry.
void D_UpdataBIOS::SelectStoredPort(UINT combo, const char* key) {
    const int port = Int(key, 1);
    Control<CComboBox>(static_cast<int>(combo))->SetCurSel(port >= 1 && port <= kComPorts ? port - 1 : 0);
}

// The update steps a module style starts without.
void D_UpdataBIOS::ApplyStyleChecks(int style) {
    // Style 0 matches neither branch and keeps its ticks as they are.
    if (style == 1) {
        for (Row r : {kRowD, kRowF, kRowG, kRowH})
            Check(kRow[r].check, false);
        // Has to follow the loop, which has just cleared row D. OnCmdMsg writes this key when the
        // box is clicked under style 1.
        if (Int("gm1601Check", 0) == 1) Check(kRow[kRowD].check, true);
    } else if (style >= 2) {
        for (Row r : {kRowB, kRowC, kRowG, kRowH})
            Check(kRow[r].check, false);
    }
}

void D_UpdataBIOS::FillModuleInfoCombos() {
    const ModuleInfoTables& t = ModuleInfoNames();
    Fill(m_UBRevision, t.ub);
    Fill(m_Model, t.models);
    Fill(m_CBRevision, t.cb);
    Fill(m_MBRevision, t.mb);
}

// Attached to a network board or an RUV-8004: the link's address, shown only.
void D_UpdataBIOS::AttachedLinkControls() {
    // CurrentModuleValid() stays first: when it returns false, the lookup in G_ZOLNet by port and
    // ID is skipped.
    const bool networkBoard = CurrentModuleValid() && (G_ZOLNet[G_V.G_nCom].m_BoardClass[G_V.G_nID] == 2 ||
                                                       CurrentModuleFamily() == 15);
    if (networkBoard) {
        m_OthersIP.SetAddress(G_LinkIP[G_V.G_nCom]);
        Enable(IDC_OTHERS_IP, false);
        Enable(IDC_BROWSE_CB, false);
        Check(IDC_LINK_COM, m_IsIP == 0);
        Check(IDC_LINK_IP, m_IsIP == 1);
        // The radio of the link that is not in use is locked, so a click cannot turn m_IsIP away
        // from the existing connection.
        Enable(m_IsIP ? IDC_LINK_COM : IDC_LINK_IP, false);
    } else {
        Enable(IDC_OTHERS_IP, false);
        Enable(IDC_LINK_COM, false);
        Enable(IDC_LINK_IP, false);
    }
    Enable(IDC_DELAY, false);
    Enable(IDC_RATE_57600, false);
    Enable(IDC_RATE_115200, false);
}

// The order of the steps counts. Lists are filled before anything is selected in them, because
// Fill drops the selection; m_IsIP is set before AttachedLinkControls reads it; and m_SelFirmware
// has its final value before LoadFirmwarePaths chooses the path to show.
BOOL D_UpdataBIOS::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText("Update BIOS");
    m_pProgress = nullptr;
    m_FileDate = 0;
    m_isMin = m_isRestore = 0;
    FillNumbers(m_CBID, kIDs);
    FillNumbers(m_OthersID, kIDs);
    FillNumbers(m_CBCom, kComPorts);
    FillNumbers(m_OthersCom, kComPorts);
    Fill(m_Delays, {std::begin(kDelays), std::end(kDelays)});
    Fill(m_CBStyle, {std::begin(kCBStyles), std::end(kCBStyles)});
    Fill(m_ModuleStyle, {std::begin(kModuleStyleNames), std::end(kModuleStyleNames)});

    m_IsIP = (m_IsStandalone || G_CommMode == 1 || G_CommMode == 2) ? 1 : 0;

    // Stored IDs outside the combos select the first.
    m_CBID.SetCurSel(0);
    m_OthersID.SetCurSel(0);
    for (auto [combo, key] : {std::pair{&m_CBID, "CB_ID"}, std::pair{&m_OthersID, "Others_ID"}}) {
        // An absent or empty key keeps the first entry, selected just above. IDs are stored as the
        // combo's own index, so no 1 is subtracted as it is for ports.
        if (GetProfileText(G_InitialDataIni, kSection, key).empty()) continue;
        const int id = Int(key, 0);
        combo->SetCurSel(id >= 0 && id < kIDs ? id : 0);
    }

    if (!m_IsStandalone) {
        Enable(IDC_CB_STYLE, false);
        m_SelFirmware = 0;
        AttachedLinkControls();
    }
    FillModuleInfoCombos();

    if (m_IsStandalone) {
        Check(IDC_LINK_IP, true);
        ReadAddress("Firmware", IDC_OTHERS_IP);
        ReadAddress("Firmware CB", IDC_CB_IP);
        m_SelFirmware = Int("SelFirmware", 0);
        // A missing key also reads as 0, so a standalone dialog starts with type 2 in both cases;
        // type 0 is left to the attached mode.
        if (m_SelFirmware == 0) m_SelFirmware = 2;
        // The reverse of the type column in kStyles: type 2 is entry 0 and types 4 to 10 are
        // entries 1 to 7, so type 6 selects entry 3. Another type, such as 3 or 11, leaves the
        // combo without a selection.
        m_CBStyle.SetCurSel(m_SelFirmware == 2                          ? 0
                            : m_SelFirmware >= 4 && m_SelFirmware <= 10 ? m_SelFirmware - 3
                                                                        : -1);
        const int rate = Int("BaudRate", 0);
        // Only 0 and 1 have a radio button, so any other stored rate falls back to 0.
        m_BaudRate = static_cast<BYTE>(rate > 1 || rate < 0 ? 0 : rate);
        Check(IDC_RATE_57600, m_BaudRate == 0);
        Check(IDC_RATE_115200, m_BaudRate == 1);
        const int delay = Int("Delay", 0);
        m_Delay = static_cast<BYTE>(delay <= 0 || delay > 40 ? 1 : delay);
        // The reverse of OnSelchangeDelay: a delay of 20 gives (20 - 5) / 5 + 1 = 4, the entry
        // that reads "20". The value 1 does not fit the steps of five and is handled apart.
        m_Delays.SetCurSel(m_Delay == 1 ? 0 : (m_Delay - 5) / 5 + 1);
    }

    // Attached to a module the dialog starts on "Others" whatever is stored.
    m_SelType = m_IsStandalone ? Int("SelType", 0) : 1;
    Check(IDC_SEL_CB, m_SelType == 0);
    Check(IDC_SEL_OTHERS, m_SelType == 1);

    m_FirmwareType = 0;
    if (m_IsStandalone) {
        const int style = Int("FirmwareType", 0);
        // Keeps m_FirmwareType within 0 to 8, which matters because RunOthersStep uses it as an
        // array index. Anything else stays at style 0.
        if (style >= 1 && style <= 8) m_FirmwareType = static_cast<BYTE>(style);
        ApplyStyleChecks(m_FirmwareType);
        m_ModuleStyle.SetCurSel(m_FirmwareType);
    } else {
        // The attached module decides the style here and the stored one is not read. A family
        // without a case keeps style 0.
        switch (CurrentModuleFamily()) {
        case 17:
            m_FirmwareType = 1;
            ApplyStyleChecks(1);
            break;
        case 18:
            m_FirmwareType = 3;
            m_SelFirmware = 4;
            break;
        case 19:
            m_FirmwareType = 2;
            ApplyStyleChecks(2);
            break;
        default:
            break;
        }
    }
    if (m_SelFirmware == 5) m_Reset.SetWindowText("Reset EEPROM");
    SelectStoredPort(IDC_CB_COM, "nCOM");
    SelectStoredPort(IDC_OTHERS_COM, "nCOM2");

    LoadFirmwarePaths();
    UpdateControls();
    return TRUE;
}

// Each firmware kind has three keys of its own. An empty or missing text leaves the value already
// in m_Files untouched, so a default there survives.
void D_UpdataBIOS::LoadFirmwarePaths() {
    for (int k = 0; k < kFirmwareKindCount; ++k) {
        const FirmwareKindKeys& keys = KindKeys(static_cast<FirmwareKind>(k));
        FirmwareFile& f = m_Files[k];
        for (auto [key, value] : {std::pair{keys.pathKey, &f.path}, std::pair{keys.nameKey, &f.name},
                                  std::pair{keys.extKey, &f.ext}}) {
            const std::string text = GetProfileText(G_InitialDataIni, kSection, key);
            if (!text.empty()) *value = text;
        }
    }
    // Indexed by m_SelFirmware, so type 9 shows the path of kOstrell4UCB. The range test below
    // guards the array, and a type outside 0 to 11 shows kJAVA.
    static constexpr FirmwareKind kCBKinds[] = {kJAVA,      kC20,         kC21,       kJAVA,
                                                kOstrellCB, kRUV8668CB,   kMCU,       kAX11015BL,
                                                kAX11015CB, kOstrell4UCB, kHYD2x2vCB, kHYD2x2vUB1601};
    const bool known = m_SelFirmware >= 0 && m_SelFirmware <= 11;
    ShowPath(IDC_CB_PATH, known ? kCBKinds[m_SelFirmware] : kJAVA);
}

void D_UpdataBIOS::ShowPath(UINT edit, FirmwareKind kind) {
    const std::string& path = m_Files[kind].path;
    SetText(edit, path);
    // Selects the whole path, from the first character to its length.
    Control<CEdit>(static_cast<int>(edit))->SetSel(0, static_cast<int>(path.size()));
}
