// Which controls of the Update BIOS dialog each CB type and module style enables, captions, checks
// and fills.
#include "attached_module.h"
#include "busy_cursor.h"
#include "firmware/update_bios.h"

namespace {

// These are the texts ClearOthersFields blanks. 1705 is not among them, although DisableAll and
// several styles switch it together with the others.
constexpr UINT kOthersLabels[] = {1702, 1703, 1704, 1706, 1707};
// The module information group, switched as a whole by DisableAll and by the styles that support
// all of it. A style with fewer fields names its own subset or skips single ids.
constexpr UINT kInfoControls[] = {1000, 1002, 1003, 1004, 1013, 1010, 1011, 1012, 1006, 1005, 1421};

} // namespace

// Gives the rules a known starting point, so that they mostly need to enable. IDC_COM_A_SETUP,
// IDC_CB_IP and the CB port and address labels are not in the list and keep their earlier state,
// which is why the rules below also switch those off explicitly. A control added to the dialog
// needs an entry here or the same treatment.
void D_UpdataBIOS::DisableAll() {
    static constexpr UINT kIds[] = {
        IDC_OTHERS_IP,
        IDC_LINK_COM,
        IDC_LINK_IP,
        IDC_CB_ID,
        IDC_OTHERS_ID,
        1702,
        1703,
        1704,
        1705,
        1706,
        1707,
        IDC_ANALOG_CLOCK,
        IDC_DIGITAL_CLOCK,
        IDC_FORCES,
        IDC_MODULE_STYLE,
        IDC_BUILD_BOOT_LOGO,
        IDC_BUILD_SCREEN_LOGO,
        IDC_BUILD_CLOCK,
        IDC_OTHERS_COM,
        IDC_PING,
        IDC_CLEAR_ALL_FILES,
        IDC_CHANGE_IP,
        IDC_MODULE_INFO_LIST,
        IDC_CB_COM,
        IDC_RATE_57600,
        IDC_RATE_115200,
        IDC_BROWSE_CB,
        IDC_RESET,
        IDC_CB_STYLE,
        IDC_CB_PATH,
        IDC_DELAY,
    };
    for (UINT id : kIds)
        Enable(id, false);
    for (UINT id : kInfoControls)
        Enable(id, false);
    for (int i = 0; i < 4; ++i) {
        Enable(IDC_GM_CHIP1 + UINT(i), false);
        Enable(IDC_CHIP1 + UINT(i), false);
    }
    // An id of 0 in the table means the row has no such control.
    for (const OthersRow& row : kRow)
        for (UINT id : {row.check, row.browse, row.path, row.label})
            if (id) Enable(id, false);
}

// Entry point of the rules, to be run again when a selection they depend on changes. DisableAll
// has to come first, since it would undo whatever a rule had enabled. With m_SelType 0 in a dialog
// that is not standalone no rule runs, and the controls stay disabled.
void D_UpdataBIOS::UpdateControls() {
    DisableAll();
    if (m_SelType == 0 && m_IsStandalone)
        UpdateCBControls();
    else if (m_SelType == 1)
        UpdateOthersControls();
}

// Works in layers: a common set is enabled first, then blocks keyed on the CB type in
// m_SelFirmware correct it. Later blocks override earlier ones, so their order matters. On the way
// the chosen file is converted or its version is read, if one has been picked.
void D_UpdataBIOS::UpdateCBControls() {
    Enable(IDC_COM_A_SETUP, false);
    Enable(IDC_CB_ID, false);
    for (UINT id :
         {IDC_CB_COM, IDC_DELAY, IDC_BROWSE_CB, IDC_RESET, IDC_CB_STYLE, IDC_CB_PATH, IDC_CB_VERSION})
        Enable(id, true);
    // Lives to the end of the method, so it spans the file conversions, including the one for type
    // 11 at the bottom.
    BusyCursor busy;
    const int type = m_SelFirmware;
    const auto named = [&](FirmwareKind k) { return !m_Files[k].name.empty(); };
    // Types 1 and 2 differ only in which file entry they read, kC20 or kC21.
    if ((type == 1 && named(kC20)) || (type == 2 && named(kC21))) {
        const FirmwareFile& f = m_Files[type == 1 ? kC20 : kC21];
        ReadFileVersion(f.path, f.name);
    } else if (type == 4 && named(kOstrellCB)) {
        HexToBin(m_Files[kOstrellCB].path, m_Files[kOstrellCB].name, 1);
    } else if (type == 9 && named(kOstrell4UCB)) {
        HexToBin(m_Files[kOstrell4UCB].path, m_Files[kOstrell4UCB].name, 2);
    } else if (type == 5 && named(kRUV8668CB)) {
        // The one place in this method that opens the CB id, and only once a file is named. The
        // four chip boxes of type 5 are enabled further down even without a file.
        Enable(IDC_CB_ID, true);
        HexToBankedBin(m_Files[kRUV8668CB].path, m_Files[kRUV8668CB].name, 1);
    } else if (type == 6 && !m_Files[kMCU].path.empty()) {
        Enable(IDC_CB_ID, false);
        ReadMCUFileVersion();
    }
    if (type == 5) {
        Enable(IDC_RESET, true);
        for (int i = 0; i < 4; ++i)
            Enable(IDC_CHIP1 + UINT(i), true);
    } else if (type >= 6 && type <= 8) {
        // Takes back the reset box that the common set enabled for types 6, 7 and 8.
        Enable(IDC_CB_ID, false);
        Enable(IDC_RESET, false);
    }
    if ((type == 8 && !m_Files[kAX11015CB].path.empty()) ||
        (type == 10 && !m_Files[kHYD2x2vCB].path.empty())) {
        ShowAX11015FileVersion();
        if (type == 8) {
            Enable(IDC_CB_IP, true);
            Enable(IDC_CB_IP_LABEL, true);
        }
    }
    // The stored port is selected for every type; type 7 then replaces it with the first entry and
    // locks the list.
    SelectStoredPort(IDC_CB_COM, "nCOM");
    if (type == 7) m_CBCom.SetCurSel(0);
    Enable(IDC_CB_COM, type != 7);
    Enable(IDC_RATE_57600, false);
    Enable(IDC_RATE_115200, false);
    // Decides how the board is reached: type 10 by address only, type 8 by address or port, the
    // others by port. This block has the last word on the address field and the delay, except for
    // type 11 below.
    if (type == 10) {
        Enable(IDC_CB_IP, true);
        Enable(IDC_CB_IP_LABEL, true);
        Enable(IDC_CB_COM, false);
        Enable(IDC_CB_COM_LABEL, false);
        Enable(IDC_DELAY, false);
    } else if (type == 8) {
        for (UINT id : {IDC_CB_IP, IDC_CB_IP_LABEL, IDC_CB_COM, IDC_CB_COM_LABEL, IDC_DELAY})
            Enable(id, true);
    } else {
        Enable(IDC_CB_IP, false);
        Enable(IDC_CB_IP_LABEL, false);
        Enable(IDC_CB_COM_LABEL, true);
        Enable(IDC_DELAY, true);
    }
    // Has to follow the block above, whose last branch has just enabled the delay and disabled the
    // address for type 11. Without a named file those settings remain. Chips 1 and 2 are enabled
    // and ticked, while 3 and 4 stay disabled.
    if (type == 11 && named(kHYD2x2vUB1601)) {
        Enable(IDC_DELAY, false);
        Enable(IDC_RESET, false);
        Enable(IDC_CB_IP, true);
        HexToBin(m_Files[kHYD2x2vUB1601].path, m_Files[kHYD2x2vUB1601].name, 3);
        for (UINT id : {UINT(IDC_CHIP1), UINT(IDC_CHIP1) + 1}) {
            Enable(id, true);
            Check(id, true);
        }
    }
}

void D_UpdataBIOS::UpdateOthersControls() {
    Enable(IDC_CB_IP, false);
    Enable(IDC_OTHERS_ID, false);
    Enable(IDC_MODULE_STYLE, true);
    // A standalone dialog lets the user choose style and link, so its rule covers them all.
    // Otherwise the module is already connected, and the style and link controls are locked before
    // AttachedRule runs.
    if (m_IsStandalone) {
        StandaloneRule();
        return;
    }
    for (UINT id :
         {IDC_MODULE_STYLE, IDC_MODULE_INFO_LIST, IDC_SEL_CB, IDC_OTHERS_COM, IDC_OTHERS_IP, IDC_LINK_COM,
          IDC_LINK_IP, IDC_PING, IDC_CLEAR_ALL_FILES, IDC_CHANGE_IP, IDC_ANALOG_CLOCK, IDC_DIGITAL_CLOCK})
        Enable(id, false);
    // Only the link's master module, or an Ostrell, takes updates here.
    const bool master = CurrentModuleValid() && G_V.G_nID == G_MasterID[G_V.G_nCom];
    // Validity is tested before the module's id is compared with the master id stored for its
    // port. If neither condition holds the rows stay disabled, and IDC_COM_A_SETUP is switched off
    // by hand because DisableAll does not touch it.
    if (master || CurrentModuleType() == 18)
        AttachedRule();
    else
        Enable(IDC_COM_A_SETUP, false);
}

namespace {

// A row's check box, "Browse.." and path edit (and version label when it has one).
void EnableRow(CDialog& d, const D_UpdataBIOS::OthersRow& row, bool on) {
    for (UINT id : {row.check, row.browse, row.path, row.label})
        if (id) d.EnableDlgItem(static_cast<int>(id), on ? TRUE : FALSE);
}

} // namespace

// Enables the rows the attached module's style can take. Unlike StandaloneRule it leaves the link
// controls alone, and it fills in file paths and versions only for style 0.
void D_UpdataBIOS::AttachedRule() {
    const int style = m_FirmwareType;
    // The chip and force boxes belong to style 1 alone here. They are hidden for the others, since
    // disabling would still leave them visible.
    for (int i = 0; i < 4; ++i)
        ShowDlgItem(static_cast<int>(IDC_GM_CHIP1) + i, style == 1 ? SW_SHOW : SW_HIDE);
    ShowDlgItem(IDC_FORCES, style == 1 ? SW_SHOW : SW_HIDE);
    switch (style) {
    case 0:
        for (Row r : {kRowA, kRowB, kRowC, kRowD, kRowF, kRowG, kRowH})
            EnableRow(*this, kRow[r], true);
        for (UINT id : {IDC_BUILD_BOOT_LOGO, IDC_BUILD_SCREEN_LOGO, IDC_BUILD_CLOCK, IDC_MODULE_INFO_LIST,
                        IDC_COM_A_SETUP})
            Enable(id, true);
        for (UINT id : kInfoControls)
            Enable(id, true);
        SetText(kRow[kRowA].check, "FPGA MB Digital Clock");
        SetText(kRow[kRowB].check, "FPGA MB Analog Clock");
        SetText(kRow[kRowC].check, "FPGA UB");
        SetText(kRow[kRowD].check, "OSD(font, Alarm...)");
        SetText(kRow[kRowG].check, "Screen Logo");
        ShowRUV8004Files();
        break;
    case 1:
        EnableRow(*this, kRow[kRowD], true);
        Enable(IDC_COM_A_SETUP, true);
        // Disabling a check box does not clear its tick, so ticks left from an earlier style are
        // removed here.
        for (Row r : {kRowF, kRowG})
            Check(kRow[r].check, false);
        for (int i = 0; i < 4; ++i)
            Check(IDC_GM_CHIP1 + UINT(i), false);
        Check(IDC_FORCES, false);
        break;
    case 2:
        EnableRow(*this, kRow[kRowD], true);
        EnableRow(*this, kRow[kRowF], true);
        Enable(IDC_BUILD_BOOT_LOGO, true);
        Enable(IDC_COM_A_SETUP, false);
        break;
    case 3:
        // Only the check box and the browse button of row C are opened; its path edit stays
        // disabled. All the ticks are then cleared, so the user has to choose the upper board
        // anew.
        Enable(kRow[kRowC].check, true);
        Enable(kRow[kRowC].browse, true);
        for (UINT id : {1003u, 1013u, 1011u, 1012u, 1006u, 1005u, 1421u, UINT(IDC_COM_A_SETUP)})
            Enable(id, true);
        for (Row r : {kRowA, kRowB, kRowC, kRowD, kRowF, kRowG, kRowH})
            Check(kRow[r].check, false);
        break;
    default:
        break;
    }
}

// Blanks what an earlier style left behind. Style 0 needs none of it because its file list
// rewrites these seven paths. Row E is cleared here only for styles 2 to 4; styles 0, 5 and 7
// blank its path in StandaloneRule, and 1, 6 and 8 overwrite it with their OSD file.
void D_UpdataBIOS::ClearOthersFields(int style) {
    if (style == 0) return;
    for (Row r : {kRowA, kRowB, kRowC, kRowD, kRowF, kRowG, kRowH})
        SetText(kRow[r].path, "");
    for (UINT id : kOthersLabels)
        SetText(id, "");
    if (style >= 2 && style <= 4) SetText(kRow[kRowE].path, "");
    if (style == 3 || style == 4) SetText(kRow[kRowE].check, "");
}

// RUV-8004: every row's file of the main and upper boards, the OSD data, the logos and the clock.
void D_UpdataBIOS::ShowRUV8004Files() {
    using V = VersionForm;
    // Serves style 0 of both rules. Rows F, G and H carry no version form, so ShowFiles gives them
    // a path only.
    ShowFiles({{kRowA, kRUVMB, V::ClockSuffix},
               {kRowB, kRUVMB2, V::ClockSuffix},
               {kRowC, kRUVUB, V::UpperBoard},
               {kRowD, kOSD, V::Head},
               {kRowF, kLOGO, V::None},
               {kRowG, kScreenLOGO, V::None},
               {kRowH, kClock, V::None}});
}

// Works in two passes, so that all paths are on screen before the versions are looked up. Each
// kind indexes m_Files, so the kFirmwareKindCount placeholder must not be passed in. A form of
// None matches no branch and leaves the version label as it was.
void D_UpdataBIOS::ShowFiles(const std::vector<RowFile>& files) {
    for (const RowFile& f : files)
        ShowPath(kRow[f.row].path, f.kind);
    RedrawWindow();
    for (const RowFile& f : files) {
        const UINT label = kRow[f.row].label;
        const std::string& path = m_Files[f.kind].path;
        if (f.form == VersionForm::Head)
            ShowHeadVersion(label, path);
        else if (f.form == VersionForm::ClockSuffix)
            ShowRUVMBVersion(label, path);
        else if (f.form == VersionForm::UpperBoard)
            ShowRUVUBVersion(label, path);
    }
}

// Sets up the dialog for the style in m_FirmwareType: old texts are cleared, then the style's case
// enables rows and link controls, writes captions and shows the files. Captions are rewritten
// because the same row holds different files from style to style; row D, for instance, is OSD data
// in style 0 and scaler firmware in style 1.
void D_UpdataBIOS::StandaloneRule() {
    const int style = m_FirmwareType;
    ClearOthersFields(style);
    // True for styles 1 and 5 to 8, and also for a value outside the known range, since the test
    // lists the styles without chips.
    const bool chips = !(style == 0 || style == 2 || style == 3 || style == 4);
    for (int i = 0; i < 4; ++i)
        ShowDlgItem(static_cast<int>(IDC_GM_CHIP1) + i, chips ? SW_SHOW : SW_HIDE);
    ShowDlgItem(IDC_FORCES, chips ? SW_SHOW : SW_HIDE);
    using V = VersionForm;
    auto enable = [&](std::initializer_list<UINT> ids) {
        for (UINT id : ids)
            Enable(id, true);
    };
    auto caption = [&](Row r, const char* text) { SetText(kRow[r].check, text); };
    // Numbers the boxes from 1: for "gm1601" they read "gm1601 (Chip 1)" to "gm1601 (Chip 4)".
    auto chipCaptions = [&](const char* chip) {
        for (int i = 0; i < 4; ++i)
            SetText(IDC_GM_CHIP1 + UINT(i), std::string(chip) + " (Chip " + std::to_string(i + 1) + ")");
    };
    // Rows B to E of the Halvard and Brennic styles: the files of the CPLD or EPF, the upper board, the
    // scaler chips and the OSD data.
    struct BoardFiles {
        // A board without OSD or logo files holds kFirmwareKindCount in those two places, which is
        // not a valid index into m_Files.
        FirmwareKind cpld, ub, chips, osd, logo;
        // Compared as text in convert: "D_UpdataBIOS::HexToBin" selects that method, and every
        // other string selects HexToBankedBuffer.
        const char* converter;
    };
    auto convert = [&](FirmwareKind chipsKind, const char* converter) {
        const FirmwareFile& f = m_Files[chipsKind];
        // With no file chosen there is nothing to convert, and the busy cursor is not shown
        // either.
        if (f.path.empty()) return;
        BusyCursor busy;
        if (std::string(converter) == "D_UpdataBIOS::HexToBin") {
            HexToBin(f.path, f.name, 0);
        } else {
            std::vector<uint8_t> blocks;
            HexToBankedBuffer(f.path, f.name, 0, blocks);
        }
    };

    switch (style) {
    case 0:
        for (Row r : {kRowA, kRowB, kRowC, kRowD, kRowF, kRowG, kRowH})
            EnableRow(*this, kRow[r], true);
        caption(kRowA, "FPGA MB Digital Clock");
        caption(kRowB, "FPGA MB Analog Clock");
        caption(kRowC, "FPGA UB");
        caption(kRowD, "OSD(font, Alarm...)");
        caption(kRowG, "Screen Logo");
        caption(kRowH, "Clock Background");
        // Row E is not used by style 0. It is blanked here because ClearOthersFields returns early
        // for this style.
        caption(kRowE, "");
        SetText(kRow[kRowE].path, "");
        SetText(kRow[kRowE].label, "");
        enable({IDC_BUILD_BOOT_LOGO, IDC_BUILD_SCREEN_LOGO, IDC_BUILD_CLOCK, IDC_OTHERS_COM, IDC_OTHERS_IP,
                IDC_LINK_COM, IDC_LINK_IP, IDC_PING, IDC_CLEAR_ALL_FILES, IDC_CHANGE_IP, IDC_DIGITAL_CLOCK,
                IDC_ANALOG_CLOCK, IDC_COM_A_SETUP, IDC_MODULE_INFO_LIST});
        for (UINT id : kInfoControls)
            Enable(id, true);
        ShowRUV8004Files();
        break;
    case 1:
        for (Row r : {kRowA, kRowC, kRowD, kRowE})
            EnableRow(*this, kRow[r], true);
        caption(kRowA, "FPGA MB");
        caption(kRowB, "");
        caption(kRowC, "FPGA UB");
        caption(kRowD, "gm1601 FW to CB");
        chipCaptions("gm1601");
        caption(kRowE, "OSD(font)");
        enable({1702, 1703, 1704, 1705, 1706, 1707});
        ChipRule(4, true, false);
        enable({IDC_OTHERS_COM, IDC_OTHERS_IP, IDC_LINK_COM, IDC_LINK_IP, IDC_PING, IDC_CLEAR_ALL_FILES,
                IDC_CHANGE_IP, IDC_COM_A_SETUP, IDC_MODULE_INFO_LIST});
        ShowFiles({{kRowA, kZOLMB, V::Head},
                   {kRowC, kZOLUB, V::Head},
                   {kRowD, kgm1601, V::None},
                   {kRowE, kZOLOSD, V::Head}});
        // Comes after ShowFiles so that the paths are already visible while the conversion runs.
        convert(kgm1601, "D_UpdataBIOS::HexToBin");
        break;
    case 2:
        for (Row r : {kRowA, kRowD, kRowE, kRowF})
            EnableRow(*this, kRow[r], true);
        caption(kRowA, "FPGA MB");
        caption(kRowC, "FPGA UB");
        caption(kRowD, "OSD(font, Alarm...)");
        caption(kRowE, "Meter Background");
        Enable(IDC_BUILD_BOOT_LOGO, true);
        Enable(1707, false);
        enable({IDC_OTHERS_COM, IDC_OTHERS_IP, IDC_LINK_COM, IDC_LINK_IP, IDC_PING, IDC_CLEAR_ALL_FILES,
                IDC_CHANGE_IP, IDC_MODULE_INFO_LIST});
        Enable(IDC_COM_A_SETUP, false);
        ShowFiles({{kRowA, kTEQMB, V::Head},
                   {kRowD, kOSD, V::Head},
                   {kRowF, kLOGO, V::None},
                   {kRowE, kTEQMeter, V::Head}});
        break;
    case 3:
        EnableRow(*this, kRow[kRowC], true);
        caption(kRowC, "FPGA UB");
        // Style 3 is reached by serial port only. The flag and both radio buttons are set together
        // so that they agree, and the address controls stay disabled.
        m_IsIP = 0;
        Check(IDC_LINK_COM, true);
        Check(IDC_LINK_IP, false);
        enable({IDC_OTHERS_COM, IDC_LINK_COM, IDC_OTHERS_ID, IDC_CLEAR_ALL_FILES, IDC_COM_A_SETUP,
                IDC_MODULE_INFO_LIST});
        for (UINT id : kInfoControls)
            if (id != IDC_CB_REVISION) Enable(id, true);
        ShowFiles({{kRowC, kOstrellUB, V::Head}});
        break;
    case 4:
        caption(kRowC, "FPGA UB");
        // Rows B and C open only when the link is IP. Over a COM port they stay disabled, though
        // their paths and versions are still shown below, so a change of link needs this rule to
        // run again.
        if (m_IsIP == 1) {
            EnableRow(*this, kRow[kRowB], true);
            EnableRow(*this, kRow[kRowC], true);
            caption(kRowB, "CPLD");
        }
        enable({IDC_OTHERS_COM, IDC_LINK_COM, IDC_OTHERS_IP, IDC_LINK_IP, IDC_PING, IDC_CLEAR_ALL_FILES,
                IDC_CHANGE_IP, IDC_COM_A_SETUP, IDC_MODULE_INFO_LIST});
        for (UINT id : kInfoControls)
            Enable(id, true);
        Enable(IDC_OTHERS_ID, false);
        ShowFiles({{kRowB, kOstrell4UCPLD, V::Head}, {kRowC, kOstrell4hUB, V::Head}});
        break;
    case 5:
    case 6:
    case 7:
    case 8: {
        // Entries are in style order from 5 to 8 and are picked with style - 5, so style 7 takes
        // index 2, the kMirrowEPF entry. A new style has to keep the two in step.
        static constexpr BoardFiles kBoards[] = {
            {kHalvard2x2vCPLD, kHYD2x2vUB, kHYD2x2vgm1601, kFirmwareKindCount, kFirmwareKindCount,
             "D_UpdataBIOS::HexToBin"},
            {kHalvard4HCPLD, kHYD4HUB, kHYD4Hgm8028, kHYD4HOSD, kHalvard4HLOGO,
             "D_UpdataBIOS::HexToBankedBuffer"},
            {kMirrowEPF, kMirrowUB, kMirrowgm8028, kFirmwareKindCount, kFirmwareKindCount,
             "D_UpdataBIOS::HexToBankedBuffer"},
            {kHalvard2H2UCPLD, kHalvard2H2UUB, kHalvard2H2Ugm8028, kHalvard2H2UOSD, kHalvard2H2ULOGO,
             "D_UpdataBIOS::HexToBankedBuffer"},
        };
        const BoardFiles& f = kBoards[style - 5];
        // Styles 6 and 8 are the ones whose table entries name real OSD and logo kinds. This flag
        // keeps the placeholders of styles 5 and 7 away from ShowFiles.
        const bool fourH = style == 6 || style == 8;
        for (Row r : {kRowB, kRowC, kRowD})
            EnableRow(*this, kRow[r], true);
        if (fourH) {
            EnableRow(*this, kRow[kRowE], true);
            EnableRow(*this, kRow[kRowF], true);
            caption(kRowG, "Background Picture");
        }
        if (style != 7) caption(kRowA, "FPGA MB");
        caption(kRowB, style == 7 ? "EPF" : "CPLD");
        caption(kRowC, "FPGA UB");
        caption(kRowD, style == 5 ? "gm1601 FW to CB" : "ST8028 FW to CB");
        chipCaptions(style == 5 ? "gm1601" : "ST8028");
        caption(kRowE, "OSD(font)");
        enable({1702, 1703, 1704, 1705, 1706, 1707});
        ChipRule(style == 7 ? 1 : 2, false, false);
        // The COM list and its radio button are left out, so these four styles are reached by
        // address only.
        enable({IDC_OTHERS_IP, IDC_LINK_IP, IDC_PING, IDC_CLEAR_ALL_FILES, IDC_CHANGE_IP, IDC_COM_A_SETUP,
                IDC_MODULE_INFO_LIST});
        std::vector<RowFile> files = {
            {kRowB, f.cpld, V::Head}, {kRowC, f.ub, V::Head}, {kRowD, f.chips, V::None}};
        if (fourH) {
            files.push_back({kRowE, f.osd, V::Head});
            files.push_back({kRowF, f.logo, V::None});
        } else {
            SetText(kRow[kRowA].path, "");
            // Needed for styles 5 and 7, because ClearOthersFields does not clear row E's path for
            // them and a previous style's file would stay visible.
            SetText(kRow[kRowE].path, "");
        }
        ShowFiles(files);
        convert(f.chips, f.converter);
        break;
    }
    // An unknown style keeps the cleared fields and enables no row.
    default:
        break;
    }
}
