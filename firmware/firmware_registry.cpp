// The firmware file registry: the nine "Browse.." buttons, each choosing the file of the kind that
// the CB type or module style needs, testing its name and storing it in section [Firmware].
#include <cstring>
#include <string>
#include <strings.h>

#include "firmware/update_bios.h"
#include "moduledb/tables/globals.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"

namespace {

constexpr DWORD kOpenFlags = 0x801; // path must exist, read-only box checked

} // namespace

// Stands outside the unnamed namespace, as does the rule type below, because Browse takes that
// rule type in its signature as a class member.
struct Filter {
    // A description and a pattern separated by a bar, with two bars closing the list.
    const char* text;
    // The default extension handed to the dialog.
    const char* ext;
};

namespace {

constexpr Filter kTbin{"Firmware File(*.tbin)|*.tbin||", ".tbin"};
constexpr Filter kHex{"Firmware File(*.hex)|*.hex||", ".hex"};
constexpr Filter kBin{"Firmware File(*.bin)|*.bin||", ".bin"};
constexpr Filter kRbf{"Firmware File(*.rbf)|*.rbf||", ".rbf"};
constexpr Filter kPof{"Firmware File(*.pof)|*.pof||", ".pof"};
constexpr Filter kJbc{"Firmware File(*.jbc)|*.jbc||", ".jbc"};
constexpr Filter kOsd{"Font or Table File(*.osd)|*.osd||", ".osd"};
constexpr Filter kFontHex{"Font or Table File(*.hex)|*.hex||", ".hex"};

// One past the last real kind, so it must never index m_Files or reach KindKeys. Browse tests for
// it before storing.
constexpr FirmwareKind kNone = kFirmwareKindCount;

} // namespace

// What one button does for one selector: the dialog's filter (none: no dialog), the kind stored
// (none: the choice is not stored), the name prefixes and how they compare, the follow-up.
struct FirmwareBrowseRule {
    // Null makes Browse return before it opens a dialog.
    const Filter* filter;
    FirmwareKind kind;
    // Filled from the front: the first null ends the list, and a null first entry lets any name
    // pass.
    const char* prefixes[3];
    bool anyCase;
    // Compared as text in Browse, so a new name here also needs its own branch there; an unknown
    // one does nothing.
    const char* followUp; // a version reader by name, "UpdateControls", or null
    // Passed on only to HexToBin and HexToBankedBin.
    int mode;             // the follow-up's mode, -1 none
};

namespace {

using BrowseRule = FirmwareBrowseRule;

// The rule for selectors that offer no file, and the answer of ByStyle for a style outside its
// table.
constexpr BrowseRule kNothing{nullptr, kNone, {}, false, nullptr, -1};

// Button 1300, by CB type 0 to 11.
constexpr BrowseRule kCBRules[] = {
    {&kTbin, kJAVA, {}, false, nullptr, -1},
    {&kHex, kC20, {}, false, "ReadFileVersion", -1},
    {&kHex, kC21, {}, false, "ReadFileVersion", -1},
    kNothing,
    {&kHex, kOstrellCB, {"KV-Ostrell-1601"}, false, "HexToBin", 1},
    {&kHex, kRUV8668CB, {}, false, "HexToBankedBin", 1},
    {&kHex, kMCU, {"KV-RUV8001-MCU"}, false, "ReadMCUFileVersion", -1},
    {&kBin, kAX11015BL, {"KV-AX110xx-BootLoader"}, false, nullptr, -1},
    {&kBin,
     kAX11015CB,
     {"KV-Ostrell4U1v-CB", "KV-HYD2x2v-CB", "KV-Halvard-CB"},
     false,
     "D_UpdataBIOS::ShowAX11015FileVersion",
     -1},
    {&kHex, kOstrell4UCB, {"KV-Ostrell4U1v-MB"}, false, "HexToBin", 2},
    {&kBin,
     kHYD2x2vCB,
     {"KV-HYD2x2V-CB", "KV-Halvard-CB", "KV-Brennic-C"},
     true,
     "D_UpdataBIOS::ShowAX11015FileVersion",
     -1},
    {&kHex, kHYD2x2vUB1601, {"KV-HYD2x2V-UB-1601"}, true, "HexToBin", 3},
};

// Shared by the tables and by the comparison in Browse, so the two cannot drift apart.
constexpr const char* kRefresh = "UpdateControls";

// The "Others" buttons, by module style 0 to 8.
constexpr BrowseRule kMBDigital[] = {
    {&kRbf, kRUVMB, {}, false, kRefresh, -1}, {&kRbf, kZOLMB, {}, false, kRefresh, -1},
    {&kRbf, kTEQMB, {}, false, kRefresh, -1}, {&kRbf, kNone, {}, false, kRefresh, -1},
    {&kRbf, kNone, {}, false, kRefresh, -1},  {&kRbf, kNone, {}, false, kRefresh, -1},
    {&kRbf, kNone, {}, false, kRefresh, -1},  {&kRbf, kNone, {}, false, kRefresh, -1},
    {&kRbf, kNone, {}, false, kRefresh, -1},
};
// Style 2 has a filter but no kind: the dialog opens, yet the choice is not stored and only the
// controls are refreshed.
constexpr BrowseRule kUBFPGA[] = {
    {&kRbf, kRUVUB, {}, false, kRefresh, -1},
    {&kRbf, kZOLUB, {"KV-Ostrell2x2v-UBFPGA", "KV-ZOL-8000UB"}, false, kRefresh, -1},
    {&kRbf, kNone, {}, false, kRefresh, -1},
    {&kRbf, kOstrellUB, {"KV-Ostrell4x1v-UB", "KV-Ostrell-UB"}, false, kRefresh, -1},
    {&kRbf, kOstrell4hUB, {"KV-Ostrell4U1v-UB", "KV-Ostrell4x1v-UB", "KV-Ostrell-UB"}, false, kRefresh, -1},
    {&kRbf, kHYD2x2vUB, {"KV-HYD2x2V-UB", "KV-Halvard-2x2V-UB-FPGA"}, true, kRefresh, -1},
    {&kRbf, kHYD4HUB, {"KV-HYD2x2V-UB", "KV-Halvard-4H-UB-FPGA"}, true, kRefresh, -1},
    {&kPof, kMirrowUB, {"KV-Brennic-C-"}, true, kRefresh, -1},
    {&kRbf, kHalvard2H2UUB, {"KV-Halvard-2H2U-UB-FPGA"}, true, kRefresh, -1},
};
// Styles 0 and 2 store into the same kind, so a choice made under one replaces that of the other.
// Styles 3 and 4 open no dialog.
constexpr BrowseRule kOSDFont[] = {
    {&kOsd, kOSD, {"KV-RUV8000-DATA"}, false, kRefresh, -1},
    {&kFontHex, kgm1601, {}, false, kRefresh, -1},
    {&kOsd, kOSD, {"KV-RUV8000-DATA"}, false, kRefresh, -1},
    kNothing,
    kNothing,
    {&kFontHex, kHYD2x2vgm1601, {"KV-HYD2x2V-UB-1601", "KV-Halvard-2x2V-UB-1601"}, true, kRefresh, -1},
    {&kFontHex, kHYD4Hgm8028, {"KV-Halvard-4H"}, false, kRefresh, -1},
    {&kFontHex, kMirrowgm8028, {}, false, kRefresh, -1},
    {&kFontHex, kHalvard2H2Ugm8028, {"KV-Halvard-2H2U"}, false, kRefresh, -1},
};
// Used for each style except 6 and 8, which keep a logo kind of their own.
constexpr BrowseRule kBootLogoOther{&kOsd, kLOGO, {"KV-RUVLOGO"}, false, nullptr, -1};
constexpr BrowseRule kBootLogo[] = {
    kBootLogoOther,
    kBootLogoOther,
    kBootLogoOther,
    kBootLogoOther,
    kBootLogoOther,
    kBootLogoOther,
    {&kOsd, kHalvard4HLOGO, {"KV-Halvard-4H-LOGO"}, false, nullptr, -1},
    kBootLogoOther,
    {&kOsd, kHalvard2H2ULOGO, {"KV-Halvard-2H2U-LOGO"}, false, nullptr, -1},
};
constexpr BrowseRule kClockRule{&kOsd, kClock, {"KV-RUV-Clock"}, false, nullptr, -1};
// The style makes no difference within 0 to 8, but the table still lets ByStyle turn away styles
// outside that range.
constexpr BrowseRule kClockBackground[] = {kClockRule, kClockRule, kClockRule, kClockRule, kClockRule,
                                           kClockRule, kClockRule, kClockRule, kClockRule};
constexpr BrowseRule kScreenOther{&kOsd, kScreenLOGO, {"KV-RUVLOGO"}, false, nullptr, -1};
// Styles 6 and 8 store a background picture here instead of the screen logo, with a different name
// prefix.
constexpr BrowseRule kScreenLogo[] = {
    kScreenOther,
    kScreenOther,
    kScreenOther,
    kScreenOther,
    kScreenOther,
    kScreenOther,
    {&kOsd, kHalvard4HBKBMP, {"KV-Halvard-4H-BACKGROUND"}, false, nullptr, -1},
    kScreenOther,
    {&kOsd, kHalvard2H2UBKBMP, {"KV-Halvard-2H2U-BACKGROUND"}, false, nullptr, -1},
};
// The file format changes with the style: .rbf for 0 to 3, .jbc for 4, 5, 6 and 8, and .bin for 7.
constexpr BrowseRule kMBAnalog[] = {
    {&kRbf, kRUVMB2, {}, false, kRefresh, -1},
    {&kRbf, kNone, {}, false, kRefresh, -1},
    {&kRbf, kNone, {}, false, kRefresh, -1},
    {&kRbf, kNone, {}, false, kRefresh, -1},
    {&kJbc, kOstrell4UCPLD, {}, false, kRefresh, -1},
    {&kJbc, kHalvard2x2vCPLD, {}, false, kRefresh, -1},
    {&kJbc, kHalvard4HCPLD, {}, false, kRefresh, -1},
    {&kBin, kMirrowEPF, {"KV-Brennic-C-"}, true, kRefresh, -1},
    {&kJbc, kHalvard2H2UCPLD, {}, false, kRefresh, -1},
};
// Only styles 1, 2, 6 and 8 store a choice; the others just refresh the controls.
constexpr BrowseRule kOSDData[] = {
    {&kOsd, kNone, {}, false, kRefresh, -1},
    {&kOsd, kZOLOSD, {"KV-ZOL8000-DATA"}, false, kRefresh, -1},
    {&kOsd, kTEQMeter, {"KV-TEQ8000-Meter"}, false, kRefresh, -1},
    {&kOsd, kNone, {}, false, kRefresh, -1},
    {&kOsd, kNone, {}, false, kRefresh, -1},
    {&kOsd, kNone, {}, false, kRefresh, -1},
    {&kOsd, kHYD4HOSD, {"KV-Halvard-4H-DATA"}, false, kRefresh, -1},
    {&kOsd, kNone, {}, false, kRefresh, -1},
    {&kOsd, kHalvard2H2UOSD, {"KV-Halvard-2H2U-DATA"}, false, kRefresh, -1},
};

// The chosen name begins with one of the prefixes (a shorter name does not).
bool NamePasses(const BrowseRule& rule, const std::string& name) {
    // Rules without prefixes rely on the dialog's filter alone.
    if (!rule.prefixes[0]) return true;
    for (const char* prefix : rule.prefixes) {
        if (!prefix) break;
        const size_t n = std::strlen(prefix);
        if (name.size() < n) continue;
        // With anyCase set, "kv-brennic-c-1.bin" passes the prefix "KV-Brennic-C-"; without it the
        // letters must match exactly.
        if (rule.anyCase ? strncasecmp(name.c_str(), prefix, n) == 0 : name.compare(0, n, prefix) == 0)
            return true;
    }
    return false;
}

// The clock background is written under its upper-case stem (and read under the other: one key).
FirmwareKindKeys WrittenKeys(FirmwareKind kind) {
    if (kind == kClock) return {"CLOCK", "CLOCKpathname", "CLOCKname", "CLOCKext"};
    return KindKeys(kind);
}

} // namespace

// Checks the choice before storing anything, so a cancelled dialog or a refused name leaves
// m_Files and the INI file as they were. A stored choice goes to m_Files, then to the text box if
// one is given, then to the INI file, and the follow-up runs last.
void D_UpdataBIOS::Browse(const FirmwareBrowseRule& rule, UINT shownIn, bool selectShown) {
    if (!rule.filter) return;
    CFileDialog open(TRUE, rule.filter->ext, nullptr, kOpenFlags, rule.filter->text, nullptr);
    if (open.DoModal() != IDOK) return;
    const std::string path = open.GetPathName(), name = open.GetFileName();
    // A line break would end the INI line: the rest of the path would become a key of its own.
    if (path.find_first_of("\r\n") != std::string::npos) {
        MessageBox(this, "The file path holds a line break!!", "Error", MB_ICONHAND);
        return;
    }
    if (!NamePasses(rule, name)) {
        MessageBox(this, "Check firmware file again...", "Error", MB_ICONHAND);
        return;
    }
    // A rule without a kind skips storing but still reaches its follow-up.
    if (rule.kind != kNone) {
        FirmwareFile& f = m_Files[rule.kind];
        f.path = path;
        f.name = name;
        // The last dot counts: "a.b.hex" gives "hex", without the dot. A name without a dot gives
        // an empty extension.
        const auto dot = name.rfind('.');
        f.ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
        // A control number of 0 means that no box shows the path.
        if (shownIn) {
            SetText(shownIn, path);
            if (selectShown)
                Control<CEdit>(static_cast<int>(shownIn))->SetSel(0, static_cast<int>(path.size()));
        }
        // The key names can differ from KindKeys for the clock background, so they must come from
        // WrittenKeys.
        const FirmwareKindKeys keys = WrittenKeys(rule.kind);
        const char* ini = G_InitialDataIni.c_str();
        WritePrivateProfileString("Firmware", keys.pathKey, f.path.c_str(), ini);
        WritePrivateProfileString("Firmware", keys.nameKey, f.name.c_str(), ini);
        WritePrivateProfileString("Firmware", keys.extKey, f.ext.c_str(), ini);
    }
    if (!rule.followUp) return;
    // Has to come after the storing above, because the conversion and version branches take path
    // and name from m_Files. Rules that name one of those branches therefore need a real kind; in
    // the tables, those with kNone use only the refresh or nothing.
    if (std::strcmp(rule.followUp, kRefresh) == 0)
        UpdateControls();
    else if (std::strcmp(rule.followUp, "ReadMCUFileVersion") == 0)
        ReadMCUFileVersion();
    else if (std::strcmp(rule.followUp, "HexToBankedBin") == 0)
        HexToBankedBin(m_Files[rule.kind].path, m_Files[rule.kind].name, rule.mode);
    else if (std::strcmp(rule.followUp, "HexToBin") == 0)
        HexToBin(m_Files[rule.kind].path, m_Files[rule.kind].name, rule.mode);
    else if (std::strcmp(rule.followUp, "ReadFileVersion") == 0)
        ReadFileVersion(m_Files[rule.kind].path, m_Files[rule.kind].name);
    else if (std::strcmp(rule.followUp, "D_UpdataBIOS::ShowAX11015FileVersion") == 0)
        ShowAX11015FileVersion();
}

namespace {

// The parameter type accepts only tables of exactly nine rules, so one with a missing or extra row
// does not compile.
const BrowseRule& ByStyle(const BrowseRule (&rules)[9], int style) {
    // A style of -1, for instance, yields kNothing, and the button then does nothing.
    return style >= 0 && style < 9 ? rules[style] : kNothing;
}

} // namespace

void D_UpdataBIOS::OnBrowseCB() {
    const int type = m_SelFirmware;
    // The twelve rules of kCBRules are indexed directly, without ByStyle, so this test guards the
    // access.
    if (type < 0 || type > 11) return;
    // The date is cleared before the dialog opens, so it is gone even if the user cancels.
    if (type == 5) m_FileDate = 0;
    // Type 6 passes 0, which keeps Browse from writing the path into the box.
    Browse(kCBRules[type], type == 6 ? 0 : UINT(IDC_CB_PATH), false);
}

// Passes no box: these rules end in UpdateControls instead of having Browse show the path. The UB
// FPGA, OSD font, MB analog and OSD data buttons work the same way.
void D_UpdataBIOS::OnBrowseMBFPGA() {
    Browse(ByStyle(kMBDigital, m_FirmwareType), 0, false);
}
void D_UpdataBIOS::OnBrowseUBFPGA() {
    Browse(ByStyle(kUBFPGA, m_FirmwareType), 0, false);
}
void D_UpdataBIOS::OnBrowseOSDFont() {
    Browse(ByStyle(kOSDFont, m_FirmwareType), 0, false);
}
// The logo rules have no follow-up, so Browse itself writes the path into the row's box and
// selects it. The clock background and screen logo buttons do likewise with their own rows.
void D_UpdataBIOS::OnBrowseBootLogo() {
    Browse(ByStyle(kBootLogo, m_FirmwareType), kRow[kRowF].path, true);
}
void D_UpdataBIOS::OnBrowseClockBackground() {
    Browse(ByStyle(kClockBackground, m_FirmwareType), kRow[kRowH].path, true);
}
void D_UpdataBIOS::OnBrowseScreenLogo() {
    Browse(ByStyle(kScreenLogo, m_FirmwareType), kRow[kRowG].path, true);
}
void D_UpdataBIOS::OnBrowseMBAnalog() {
    Browse(ByStyle(kMBAnalog, m_FirmwareType), 0, false);
}
void D_UpdataBIOS::OnBrowseOSDData() {
    Browse(ByStyle(kOSDData, m_FirmwareType), 0, false);
}
