// The Set Output Mode dialog's OK: the refusals (TEQ label widths, what the group's members support,
// the BIOS date of the older boards), then the mode written to the module, the group or the link.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/satellite_windows.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/private_messages.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "optionpanel/option_panel.h"
#include "output/set_output_mode.h"
#include "platform/c_number_text.h"
#include "platform/user_dialogs.h"
#include "startup/command_log.h"
#include "startup/detection_state.h"

namespace {

// The texts of the modes a group's member may not support, by text index.
const char* const kSupportText[] = {
    "1680x1050", "LMD 172/230/322 1280x768", "JVC 1400x1050", "768x1280 / 768x1366", "1440x900", "1280x800",
    "1600x900"};

int Family(int type) {
    return type & 0x7F;
}
// Type 0x89 is old just like type 9, since Family drops bit 7.
bool Old(int type) {
    const int f = Family(type);
    return f == 8 || f == 9 || f == 11;
}

// The text index of the mode a member of that type and firmware does not support, or -1.
int Unsupported(int mode, int type, DWORD fw) {
    // Tests on f ignore bit 7, tests on type need the exact number. Dates are the first that
    // support the mode: for mode 33, type 17 at 0x20061022 gives index 0 and at 0x20061023 gives
    // -1.
    const int f = Family(type);
    switch (mode) {
    case 33:
    case 34:
        if ((f == 15 && fw < 0x20061115u) || (type == 19 && fw < 0x20061121u) ||
            (type == 17 && fw < 0x20061023u) || (f == 13 && fw < 0x20061222u) || Old(type))
            return 0;
        return -1;
    case 16:
    case 36:
    case 37:
        // Types 17, 18 and 20 are refused here whatever their date; family 15, type 19 and family
        // 13 depend on it.
        if ((f == 15 && fw < 0x20061128u) || (type == 19 && fw < 0x20061220u) || type == 17 || type == 18 ||
            type == 20 || (f == 13 && fw < 0x20061222u) || Old(type))
            return 1;
        return -1;
    case 20:
    case 26:
        return f != 15 ? 2 : -1;
    case 17:
    case 18:
        return f != 15 ? 3 : -1;
    case 38:
    case 39:
        // The first clause rejects whatever is neither family 15 nor types 17 to 20. Among those
        // left, type 20 has no date condition and passes.
        if ((f != 15 && (type < 17 || type > 20)) || (f == 15 && fw < 0x20070315u) ||
            (type == 17 && fw < 0x20070403u) || (type == 18 && fw < 0x20070326u) ||
            (type == 19 && fw < 0x20070320u))
            return 4;
        return -1;
    case 49:
        // The conditional covers the whole || expression: 5 for any other family or an earlier
        // date, otherwise -1.
        return f != 15 || fw < 0x20080103u ? 5 : -1;
    case 50:
        return f != 15 || fw < 0x20090812u ? 6 : -1;
    default:
        return -1;
    }
}

// An unknown mode counts as width 0, so it never exceeds the 1440 limit in RefusedByGroup, while
// any label wider than 0 exceeds it in RefusedByTeqLabels.
int Width(int mode) {
    return mode >= 0 && mode < kOutputModeCount ? G_OutputModeSize[mode].width : 0;
}

void Warn(const std::string& text) {
    MessageBox(nullptr, text, "WARNING", MB_OK | MB_ICONEXCLAMATION);
}

// The BIOS date of a version text (month at 9, day at 12, year at 15) as YYYYMMDD; 0 for a text whose
// date is not all there, which counts as no answer.
int BIOSTextDate(const std::string& text) {
    // The last year digit sits at index 18, so 19 characters are the least that hold a date.
    if (text.size() < 19) return 0;
    for (size_t at : {9, 10, 12, 13, 15, 16, 17, 18})
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) return 0;
    const auto number = [&](size_t at, size_t n) { return std::atoi(text.substr(at, n).c_str()); };
    // Month 03, day 06 and year 2003 give 20030306. This is a decimal number, unlike the
    // hexadecimal dates of ModuleBIOSDate, so the two must not be compared with each other.
    return number(15, 4) * 10000 + number(9, 2) * 100 + number(12, 2);
}

} // namespace

// Refuses a mode narrower than a label in some meter window of the group's type 19 members; a
// label exactly as wide still fits.
bool D_SetOutputMode::RefusedByTeqLabels() const {
    const int width = Width(m_Mode);
    bool wider = false;
    ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int sid) {
        // The walk cannot be left early, so the remaining members are skipped once one label is
        // too wide.
        if (wider) return;
        const tmodule& member = G_Module[link][id];
        if (member.I_Style != 19) return;
        const DWORD fw = ModuleBIOSDate(link, id);
        // After 0x20080101 the member's meter windows count on each of its outputs; before it only
        // where B_TEQInNSid maps the output to itself.
        if (!(fw > 0x20080101u || (fw < 0x20080101u && member.B_TEQInNSid[sid] == sid))) return;
        ForEachMeterWindow(link, id, sid, [&](W_AnalogMeterWnd& w) {
            if (w.LabelW() > width) wider = true;
        });
    });
    if (wider)
        MessageBox(nullptr, "Teq Window Width surpasses New Resolution Width!! ", "Error",
                   MB_OK | MB_ICONHAND);
    return wider;
}

// Shows at most one warning, in a fixed order: resolution change, high resolution, 75 Hz, then the
// unsupported mode by name. The first reason that applies returns true, and the 75 Hz check runs
// even when the group is not a single one.
bool D_SetOutputMode::RefusedByGroup() const {
    const tmodule& self = Module();
    std::string marked;
    if (G_LinkInUse[m_nLink] == 1 && G_CurGroup.singleGroup == 1) {
        bool noChange = false, noHigh = false;
        ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int) {
            const tmodule& member = G_Module[link][id];
            const DWORD fw = ModuleBIOSDate(link, id);
            const int type = member.I_Style;
            const int text = Unsupported(m_Mode, type, fw);
            // The first member that does not support the mode supplies the text. The warning waits
            // until the end of the function, so the broader refusals go first.
            if (marked.empty() && text >= 0) marked = kSupportText[text];
            const bool bit7 = (member.B_SubType & 0x80) != 0;
            if ((type == 18 && !bit7 && (member.B_OutputModeOption & 1)) ||
                (type == 17 && member.AudioStateBit7 == 1 && !(member.BrennicOptions() & 0x20)))
                noChange = true;
            // The exception needs B_SubType to be exactly 0x40, not just to have that bit. The
            // width test is strict: 1440 passes and 1680 does not.
            if (type == 18 && !bit7 && !(member.B_SubType == 0x40 && fw >= 0x20090515u) &&
                Width(m_Mode) > 1440)
                noHigh = true;
        });
        if (noChange) {
            Warn("Some modules don't support change resolution.");
            return true;
        }
        if (noHigh) {
            Warn("Some modules don't support high resolution.");
            return true;
        }
    }
    if (m_Refresh == kRate75) {
        bool fails = false;
        ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int) {
            const int type = G_Module[link][id].I_Style;
            const DWORD fw = ModuleBIOSDate(link, id);
            if (!((type == 17 && fw >= 0x20080529u) || type == 18 || (type == 20 && fw >= 0x20090828u)))
                fails = true;
        });
        const int type = self.I_Style;
        // The warning needs a module that can itself do 75 Hz by these rules. With type 17 dated
        // 0x20080528 as the dialog's module, a failing member does not cause a refusal here.
        if (fails && (type == 18 || type == 20 || (type == 17 && Firmware() > 0x20080528u))) {
            Warn("Some modules don't support @75Hz.");
            return true;
        }
    }
    if (!marked.empty()) {
        Warn("Some modules don't support " + marked + " resolution.");
        return true;
    }
    return false;
}

bool D_SetOutputMode::RefusedByBIOSDate() {
    // Only old boards are asked, and not in simulation, since the date comes from the module
    // itself.
    if (!Old(Module().I_Style) || G_SimulationMode != 0) return false;
    unsigned char text[256] = {};
    G_ZOLNet[m_nLink].PLOX_Get_BIOSVersion(m_nID, 0, text);
    // Forces an end to the text in case the reply fills the buffer, because it is read as a C
    // string next.
    text[sizeof text - 1] = 0;
    const int date = BIOSTextDate(reinterpret_cast<const char*>(text));
    // No readable date means no refusal.
    if (date == 0) return false;
    // Only modes 14, 11 and 12 have a limit. Others get 0, which every readable date passes. Mode
    // 11 is refused at 20030309 and accepted at 20030310.
    const int limit = m_Mode == 14 ? 20030306 : m_Mode == 11 ? 20030310 : m_Mode == 12 ? 20030812 : 0;
    if (date >= limit) return false;
    std::string message;
    if (m_Mode == 12 && (G_CommMode == 1 || G_CommMode == 2))
        message = CFormat("Module(IP:%s ID%d) BIOS Version is too old!!\nCan't support Resolution:",
                          G_LinkAddressText[m_nLink].c_str(), m_nID + 1);
    else
        message = CFormat("Module(Com%d ID%d) BIOS Version is too old!!\nCan't support Resolution:", m_nLink,
                          m_nID + 1);
    // m_Mode can only be 11, 12 or 14 here, because a limit of 0 has already returned above.
    Warn(message + G_ResolutionName[G_ModeNameIndex[m_Mode]]);
    return true;
}

// Writes at one of three widths: this output alone when the link is not in use, the outputs of the
// group's members for a single group on board class 2 or 3, otherwise the outputs of all found
// modules on the links concerned.
void D_SetOutputMode::WriteMode() {
    tmodule& self = Module();
    const int sid = Sid();
    if (G_LinkInUse[m_nLink] != 1) {
        self.B_OutputMode[sid] = m_Mode;
        return;
    }
    const int generation = LinkBoardClass(m_nLink);
    if (G_CurGroup.singleGroup == 1 && (generation == 2 || generation == 3)) {
        const DWORD selfFw = Firmware();
        // Worked out once before the walk, as it concerns the dialog's own module and is the same
        // for each member.
        const bool selfGated = OstrellMemberGate(self.I_Style, self.B_SubType, selfFw);
        ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int msid) {
            tmodule& member = G_Module[link][id];
            member.B_OutputMode[msid] = m_Mode;
            const DWORD fw = ModuleBIOSDate(link, id);
            const bool sameGate = ((member.B_SubType & 0x40) == (self.B_SubType & 0x40));
            const bool itself = link == m_nLink && id == m_nID;
            // Offsets are copied only between gated modules with equal bit 0x40. The module itself
            // is left out: memcpy must not be given overlapping memory, and its table already
            // holds the values.
            if (!itself && selfGated && sameGate && OstrellMemberGate(member.I_Style, member.B_SubType, fw)) {
                std::memcpy(member.B_CustomOutputModes, self.B_CustomOutputModes,
                            sizeof member.B_CustomOutputModes);
                UploadModuleSys(link, id, msid, kModuleSysUpload);
            }
            // For these two modes a type 20 member's labels are brought down to size 1. Only the
            // low four bits hold the size: 0x34 becomes 0x31, while sizes 0 and 1 are kept.
            if (member.I_Style == 20 && (m_Mode == 14 || m_Mode == 35)) {
                const int images = std::clamp<int>(member.B_ImageCount[msid], 0, kImagesPerOutput);
                for (int i = 0; i < images; ++i) {
                    timage& im = member.B_Image[msid][i];
                    if ((im.I_LabelSize & 15) <= 1) continue;
                    im.I_LabelSize = (im.I_LabelSize & ~15) | 1;
                    // The table entry is changed even when the image has no open window; only the
                    // font change needs one.
                    if (W_ImageWnd* w = G_pImageWnd[link][id][msid][i]) {
                        LOGFONT lf{};
                        lf.lfWeight = 0;
                        lf.lfHeight = 36;
                        std::strcpy(lf.lfFaceName, "Arial");
                        w->SetLabelFont(lf, 0);
                    }
                }
            }
        });
        return;
    }
    // The link's modules, and those of every other link that holds a member of the current group: a
    // group across boards changes its mode on each board.
    std::vector<int> links{m_nLink};
    // The dialog's own link is in the list from the start, and the search keeps duplicates out, so
    // each link is walked once.
    ForEachGroupMember(G_CurGroup.current, [&](int link, int, int) {
        if (std::find(links.begin(), links.end(), link) == links.end()) links.push_back(link);
    });
    for (int link : links)
        ForEachFoundModule(link, [&](int id) {
            tmodule& m = G_Module[link][id];
            const int count = std::clamp<int>(m.B_SubIdCount, 0, kOutputs);
            // The loop ends at the first clear bit of the mask, not just at the count: with count
            // 4 and mask binary 1011, outputs 0 and 1 are written and output 3 is not.
            for (int out = 0; out < count && (m.B_SubIdMask >> out) & 1; ++out)
                m.B_OutputMode[out] = m_Mode;
        });
}

void D_SetOutputMode::LogNewMode() const {
    // Reads the mode back from the table, so it has to run after WriteMode to report the new one.
    const int mode = Module().B_OutputMode[Sid()];
    const int code = mode >= 0 && mode < kOutputModeCount ? G_OutputModeCode[mode] : 0;
    // The link is checked against 15 before it is used as an index, and the trace hook is
    // optional.
    if (m_nLink < 15 && G_pCommandStates[m_nLink])
        if (const auto hook = ctrl_zol::GetHostHooks().traceLine)
            hook(G_pCommandStates[m_nLink]->GetSafeHwnd(), ctrl_zol::kMsgNetTraceLine,
                 CFormat("SetMode %d", code));
    TraceDataEx(0, CFormat("New mode %d", code).c_str(), 0, nullptr, 0);
}

void D_SetOutputMode::OnOK() {
    // Opened on a mode no list knows and no entry picked: no mode to write, and the opener applies
    // none; offsets moved meanwhile stay as the module has them.
    if (!m_ModeChosen) {
        // Tells the panel that the mode did not change before the dialog ends as if cancelled.
        if (G_pControlWnd && G_pControlWnd->m_pOption) G_pControlWnd->m_pOption->m_OutputModeUnchanged = 1;
        EndDialog(IDCANCEL);
        return;
    }
    // The checks run left to right and stop at the first refusal, so the module is asked for its
    // BIOS version only after the table checks have passed. A refusal leaves the dialog open, with
    // nothing written.
    if (RefusedByTeqLabels() || RefusedByGroup() || RefusedByBIOSDate()) return;
    // Only a written mode tells the panel's preset loads whether it changes.
    if (G_pControlWnd && G_pControlWnd->m_pOption)
        G_pControlWnd->m_pOption->m_OutputModeUnchanged = m_Mode == Module().B_OutputMode[Sid()] ? 1 : 0;
    // Must follow the comparison above: WriteMode overwrites B_OutputMode, after which the mode
    // would look unchanged.
    WriteMode();
    LogNewMode();
    CDialog::OnOK();
}
