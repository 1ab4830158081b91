// The Setting Clock dialog's sending: "Update" of one clock, the time buttons, the group update and
// the bitmap label.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <span>
#include <string>

#include "controlwnd/clock_wnd.h"
#include "imagewnd/image_canvas.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "osd/bmp_label_send.h"
#include "osd/label_text_check.h"
#include "osd/setting_clock.h"
#include "osd/time_zones.h"
#include "platform/tagwright.h"
#include "platform/user_dialogs.h"
#include "startup/startup_state.h"

// Lists the modules of the current group that hang on this dialog's link. A group number past the
// table gives an empty list, and the stored member count is clamped so a bad one cannot run past
// the member array.
std::vector<D_SettingClock::Member> D_SettingClock::CurrentGroupMembers() const {
    std::vector<Member> out;
    const int group = G_CurGroup.current;
    if (group >= kMaxGroups) return out;
    const int members = std::clamp<int>(G_GroupHeader.memberCount[group], 0, kMaxGroupMembers);
    for (int k = 0; k < members; ++k) {
        // The member's link index counts from 0 and m_nLink from 1, so index 0 belongs to link 1.
        // The output number is capped at the last output, as it indexes the clock and window
        // tables.
        const tgroupmember& gm = G_GroupMember[group][k];
        if (gm.linkKind != 255 && gm.linkIndex + 1 == m_nLink && gm.id < kModuleIDs)
            out.push_back({gm.id, std::min<int>(gm.sid, kOutputs - 1)});
    }
    return out;
}

// Turns the stored rates into a pixel box on the module's output, makes room for the label and
// keeps the result inside the usable height. Width, usable height and label height go back to the
// caller, which hands them on to StoreClockBox.
RECT D_SettingClock::ClockBox(int link, int id, int index, bool labelOn, BYTE labelSize, int* width,
                              int* usable, int* label) const {
    const tmodule& m = G_Module[link][id];
    const tclock& c = m.B_Clock[index];
    const ClockModule g = ClockModuleOf(link, id);
    const tsize out = m.B_OutputSize[index];
    // Four rows at the bottom are left out, so an output 64 high has 60 usable. An analog clock
    // stored with a logo gets the full height.
    const bool fullHeight = HasAnalogSizeChoice(g) && g.IsAnalog() && (c.ClockFlags & kClockLogo);
    *width = out.width;
    *usable = fullHeight ? out.height : out.height - 4;
    RECT box;
    RateToRect(c.ClockRate[0], c.ClockRate[1], c.ClockRate[2], c.ClockRate[3], *width, *usable, &box);
    *label = m_bScreenLogo || !labelOn ? 0 : ClockLabelHeight(g, labelSize);
    KeepClockBoxMinimum(&box, m_bScreenLogo ? 0 : kClockMinWidth, labelOn, *label);
    // A box taller than the output is cut to it; one reaching below it moves up.
    if (box.bottom - box.top > *usable) {
        box.top = 0;
        box.bottom = std::max(0, *usable);
    } else if (box.bottom > *usable) {
        box.top -= box.bottom - *usable;
        box.bottom = *usable;
    }
    return box;
}

// Fits the box to the module's kind and stores it back as rates. The box is changed in place, and
// the caller goes on to send the changed one.
void D_SettingClock::StoreClockBox(int link, int id, int index, RECT* box, int width, int usable, int label,
                                   BYTE analogBorder) const {
    const ClockModule g = ClockModuleOf(link, id);
    if (g.Family() == 15 && HasAnalogSizeChoice(g)) {
        // On these modules a digital clock or a screen logo leaves the stored rates as they are;
        // the caller sends the box as ClockBox made it.
        if (!g.IsAnalog() || m_bScreenLogo) return;
        const int s = AnalogClockSize(AnalogSizeIndex(analogBorder));
        box->right = box->left + s;
        // The face is square and the label lies below it: size 192 with a label of 20 gives a box
        // 192 wide and 212 high.
        box->bottom = box->top + s + label;
    }
    KeepRectInside(box, width, usable);
    SetModuleRates(link, id, index, box->left, box->top, box->right, box->bottom, width, usable);
}

// The clock state byte: shown from the record, stay visible, the source, the logo.
BYTE D_SettingClock::StateByte(const ClockModule& g, DWORD stored) const {
    // Of the stored flags only the shown bit is carried over. The rest is built again from the
    // dialog, so an old source or logo bit does not survive.
    DWORD state = (stored & kClockShown) | (m_bStayInFullScreen ? kClockStaysInFullScreen : 0);
    if (IsSourceCapable(g)) state = WithClockSource(state, m_nSource);
    if (HasOnScreenLogo(g) && m_bScreenLogo) state |= kClockLogo;
    return BYTE(state);
}

// Checks the strings, not the edits, so UpdateData(TRUE) has to come first. An empty or
// non-numeric field fails, and so does an hour of 24.
bool D_SettingClock::TimeInRange() {
    int h = -1, m = -1, s = -1;
    if (std::sscanf(m_strHour.c_str(), "%d", &h) != 1 || std::sscanf(m_strMinute.c_str(), "%d", &m) != 1 ||
        std::sscanf(m_strSecond.c_str(), "%d", &s) != 1)
        return false;
    return h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
}

// Always gives three usable bytes, in the order hour, minute, second: a field without a number
// becomes 0 and "75" becomes 59. The hour has no tighter limit here; TimeInRange has checked it
// when the time is really being set.
void D_SettingClock::TimeFromEdits(BYTE* time) {
    const std::string* fields[] = {&m_strHour, &m_strMinute, &m_strSecond};
    for (int i = 0; i < 3; ++i) {
        int v = 0;
        std::sscanf(fields[i]->c_str(), "%d", &v);
        time[i] = BYTE(std::clamp(v, 0, 59));
    }
}

// The closing UpdateData(FALSE) writes all the strings, the label too. Callers therefore read the
// edits with UpdateData(TRUE) first, or text just typed would be replaced by the old string.
void D_SettingClock::PcTimeToEdits(bool utc) {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    if (utc)
        gmtime_r(&now, &t);
    else
        localtime_r(&now, &t);
    m_strHour = std::to_string(t.tm_hour);
    m_strMinute = std::to_string(t.tm_min);
    m_strSecond = std::to_string(t.tm_sec);
    UpdateData(FALSE);
}

// The text's own characters (at most the 32 of the edit).
bool D_SettingClock::LabelTextIsAscii() const {
    return IsAsciiLabelText(m_strLabel);
}

// Keeps only the count direction of the given byte; the zone and the daylight setting come from
// the controls.
BYTE D_SettingClock::ZoneCountType(BYTE countType) const {
    const bool daylight = IsDlgButtonChecked(IDC_DAYLIGHT) == BST_CHECKED;
    return CountTypeByte(CountsUp(countType), ClockTimeZoneHourCode(m_TimeZoneCombo.GetCurSel()), daylight);
}

// The list index itself is the zone number, with the daylight flag added on top. No selection
// counts as entry 0.
BYTE D_SettingClock::ZoneByte() const {
    const int sel = std::max(0, m_TimeZoneCombo.GetCurSel());
    return BYTE(sel | (IsDlgButtonChecked(IDC_DAYLIGHT) == BST_CHECKED ? kTimeZoneDaylight : 0));
}

void D_SettingClock::OnUpdateTime() {
    // Setting the time goes through the normal update, steered by these flags. The label check is
    // off meanwhile, so that an empty label does not stop a time change, and it is back on even
    // when the update returns early.
    m_bTimeSetPending = m_bChanged = m_bTimeSent = TRUE;
    m_bLabelCheck = FALSE;
    if (m_bGroup)
        UpdateGroup();
    else
        OnUpdate();
    m_bLabelCheck = TRUE;
}

void D_SettingClock::OnPCGMTTimeUpdate() {
    // Only a request: the update fills the edits with UTC just before sending, so the time is
    // fresh.
    m_bPCTimePending = TRUE;
    OnUpdateTime();
}

void D_SettingClock::OnUpdate() {
    const ClockModule& g = m_Gates;
    const bool bmp = IsDlgButtonChecked(IDC_BMP_LABEL) == BST_CHECKED;
    // 1. The label editor holds the bitmap label's text.
    if (bmp && !m_bGroup) {
        // The buffer is cleared first, or a shorter text would leave the end of the previous one
        // behind it.
        BYTE count = 0;
        std::memset(m_wLabel, 0, sizeof m_wLabel);
        JRP_GetLabelName(m_wLabel, 63, &count, kLabelEditor);
    }
    if (m_bLabelCheck) {
        const bool empty = bmp ? (m_wLabel[0] | m_wLabel[1]) == 0 : m_strLabel.empty();
        if (empty) {
            MessageBox(this, kEmptyLabelMessage, "WARNING", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    // 2.
    if (!IsClockModule(g)) return;
    // 3.
    UpdateData(TRUE);
    if (!bmp && !LabelTextIsAscii()) {
        MessageBox(this, kNonAsciiLabelMessage, "WARNING", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // 4, 5.
    if (m_bPCTimePending) PcTimeToEdits(true);
    if (m_bTimeSetPending && !TimeInRange()) {
        // The request is dropped with the error, so that the next plain Update is not taken for
        // setting the time.
        m_bTimeSetPending = FALSE;
        MessageBox(this, "Set Time Error!!", "", MB_OK);
        return;
    }
    // 6. The box, stored as the module's kind asks.
    tmodule& m = G_Module[m_nLink][m_nID];
    tclock& c = m.B_Clock[m_nClock];
    if (CWnd* parent = GetParent()) parent->Invalidate(FALSE);
    int width = 0, usable = 0, label = 0;
    const bool labelOn = IsDlgButtonChecked(IDC_LABEL) == BST_CHECKED;
    RECT box = ClockBox(m_nLink, m_nID, m_nClock, labelOn, m_LabelSize, &width, &usable, &label);
    // Until a time button has been used, the working border gives StoreClockBox the analog size;
    // afterwards the border last applied does.
    if (!m_bTimeSent) m_OldClockBorder = m_ClockBorder;
    StoreClockBox(m_nLink, m_nID, m_nClock, &box, width, usable, label, m_OldClockBorder);
    // 7.
    if (W_ClockWnd* wnd = G_pClockWnd[m_nLink][m_nID][m_nClock]) {
        // The rates are relative to the output, so scaled by the canvas they put the window in the
        // matching place on screen whatever its size.
        const SIZE canvas = CanvasSizeOf(m_nLink, m_nID, m_nClock);
        RECT r;
        RateToRect(c.ClockRate[0], c.ClockRate[1], c.ClockRate[2], c.ClockRate[3], canvas.cx, canvas.cy, &r);
        wnd->MoveWindow(r, TRUE);
    }
    // 8.
    m_LabelType = BYTE((labelOn ? kLabelShown : 0) | (bmp ? kBmpLabel : 0));
    if (TakesLabelFont(g))
        if (W_ClockWnd* first = G_pClockWnd[m_nLink][m_nID][0]) first->SetLabelFont(m_LabelFont, 0);
    // 9.
    if (IsSourceCapable(g) && m_bTimeSetPending) {
        m_CountType = ZoneCountType(m_CountType);
        m_TimeZone = ZoneByte();
    }
    // 10.
    if (IsBmpLabelType(m_LabelType) && !m_bBmpLabelSent) {
        m_bBmpLabelSent = TRUE;
        SendClockBMPLabel(m_nLink, m_nID);
        G_BMPLabelWritten = 1;
    }
    // 11-13.
    BYTE time[3] = {};
    TimeFromEdits(time);
    // The stored box includes the label strip but the sent one does not: 212 rows with a label of
    // 20 go out as 192.
    if (labelOn) box.bottom -= label;
    const BYTE state = StateByte(g, c.ClockFlags);
    // Zero filled, so the text is terminated in both forms: 32 ASCII characters leave four zero
    // bytes, and 30 bytes of UTF-16, or 15 units, leave six.
    char text[36] = {};
    if (bmp)
        std::memcpy(text, m_wLabel, 30);
    else
        std::memcpy(text, m_strLabel.c_str(), std::min<std::size_t>(m_strLabel.size(), 32));
    // Only the low three bits are built from the check boxes; the higher bits stay. 0x35 keeps
    // 0x30 before the new bits go in.
    m_ExtendParameter = BYTE((m_ExtendParameter & ~0x07) |
                             (IsDlgButtonChecked(IDC_24_HOURS) == BST_CHECKED ? kExtend24Hours : 0) |
                             (IsDlgButtonChecked(IDC_DISPLAY_FRAME) == BST_CHECKED ? kExtendFrame : 0));
    CZOL_Net& net = G_ZOLNet[m_nLink];
    // 14. An analog clock with a label is first sent without it.
    if (labelOn && g.IsAnalog() && !m_bScreenLogo && !m_bTimeSetPending)
        net.RUV_Clock(m_nID, BYTE(m_nClock), box, m_ClockFontColor, m_ClockBGColor, 0, m_CountType, time,
                      text, m_LabelFontColor, m_LabelBGColor, m_LabelSize, state,
                      BYTE(m_LabelType & ~kLabelShown), m_ClockBorder, 0, m_ExtendParameter);
    // 15. Setting the time keeps the look last applied.
    const bool keep = m_bTimeSetPending;
    net.RUV_Clock(m_nID, BYTE(m_nClock), box, keep ? m_OldClockFontColor : m_ClockFontColor,
                  keep ? m_OldClockBGColor : m_ClockBGColor, keep ? 1 : 0, m_CountType, time, text,
                  keep ? m_OldLabelFontColor : m_LabelFontColor, keep ? m_OldLabelBGColor : m_LabelBGColor,
                  m_LabelSize, state, m_LabelType, keep ? m_OldClockBorder : m_ClockBorder, 0,
                  m_ExtendParameter);
    // 16.
    if (!keep) {
        std::memcpy(m_OldClockFontColor, m_ClockFontColor, 3);
        std::memcpy(m_OldClockBGColor, m_ClockBGColor, 3);
        std::memcpy(m_OldLabelFontColor, m_LabelFontColor, 3);
        std::memcpy(m_OldLabelBGColor, m_LabelBGColor, 3);
        m_OldLabelType = m_LabelType;
        m_OldCountType = m_CountType;
        m_OldClockBorder = m_ClockBorder;
        m_OldLabelSize = m_LabelSize;
    }
    // 17.
    m_bChanged = m_bTimeSetPending = m_bPCTimePending = FALSE;
    if (CWnd* parent = GetParent()) parent->Invalidate(FALSE);
}

void D_SettingClock::UpdateGroup() {
    // 1.
    if (m_bLabelCheck && m_strLabel.empty()) {
        MessageBox(this, kEmptyLabelMessage, "WARNING", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    UpdateData(TRUE);
    if (IsDlgButtonChecked(IDC_BMP_LABEL) != BST_CHECKED && !LabelTextIsAscii()) {
        MessageBox(this, kNonAsciiLabelMessage, "WARNING", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (m_bPCTimePending) PcTimeToEdits(true);
    if (m_bTimeSetPending && !TimeInRange()) {
        m_bTimeSetPending = FALSE;
        MessageBox(this, "Set Time Error!!", "", MB_OK);
        return;
    }
    // 2.
    const bool family15 = m_Gates.Family() == 15;
    // The two format bits are read for a family 15 dialog only; otherwise the low three bits stay
    // zero.
    m_ExtendParameter = BYTE(m_ExtendParameter & ~0x07);
    if (family15)
        m_ExtendParameter |= BYTE((IsDlgButtonChecked(IDC_24_HOURS) == BST_CHECKED ? kExtend24Hours : 0) |
                                  (IsDlgButtonChecked(IDC_DISPLAY_FRAME) == BST_CHECKED ? kExtendFrame : 0));
    // 3. Each member of the current group on this link.
    BYTE time[3] = {};
    TimeFromEdits(time);
    // Each member is sent with the colours, label, text and border of its own record. The dialog
    // adds what the group shares: source, count type, time, format bits, label font and logo.
    for (const auto [id, sid] : CurrentGroupMembers()) {
        const ClockModule mg = ClockModuleOf(m_nLink, id);
        if (!(mg.Family() == 15 || mg.IsNewerZ()) || mg.IsHalvard()) continue;
        tmodule& m = G_Module[m_nLink][id];
        tclock& c = m.B_Clock[sid];
        int width = 0, usable = 0, label = 0;
        const bool labelOn = c.ClockLabelFlags & kLabelShown;
        RECT box = ClockBox(m_nLink, id, sid, labelOn, c.ClockLabelSize, &width, &usable, &label);
        StoreClockBox(m_nLink, id, sid, &box, width, usable, label, c.ClockBorder);
        if (W_ClockWnd* wnd = G_pClockWnd[m_nLink][id][sid]) {
            const SIZE canvas = CanvasSizeOf(m_nLink, id, sid);
            RECT r;
            RateToRect(c.ClockRate[0], c.ClockRate[1], c.ClockRate[2], c.ClockRate[3], canvas.cx, canvas.cy,
                       &r);
            wnd->MoveWindow(r, TRUE);
            wnd->SetLabelFont(m_LabelFont, 0);
        }
        // A copy for each member, so the zone goes only to source-capable ones and m_CountType
        // stays as it is for the next.
        BYTE countType = m_CountType;
        if (m_bTimeSetPending && IsSourceCapable(mg)) {
            countType = ZoneCountType(m_CountType);
            m_TimeZone = ZoneByte();
        }
        if (labelOn) box.bottom -= label;
        // The mask keeps bits 0, 1, 5 and 6 of the stored flags; source and logo are then put in
        // from the dialog.
        DWORD state = c.ClockFlags & 0x63;
        if (IsSourceCapable(mg)) state = WithClockSource(state, m_nSource);
        if (HasOnScreenLogo(mg) && m_Gates.IsAnalog() && m_bScreenLogo) state |= kClockLogo;
        // Family 15 takes the upper half from its record and the low three bits from the dialog:
        // stored 0x35 with dialog bits 0x02 gives 0x32. Other modules keep their stored byte.
        const BYTE extend =
            mg.Family() == 15 ? BYTE((c.ClockExtend & 0xF0) | (m_ExtendParameter & 0x07)) : c.ClockExtend;
        // The buffer is two bytes longer than the field, so at least one zero UTF-16 unit follows
        // the 34 bytes copied.
        char text[sizeof c.ClockText + 2] = {};
        std::memcpy(text, c.ClockText, 34);
        G_ZOLNet[m_nLink].RUV_Clock(id, BYTE(sid), box, c.ClockFontColor, c.ClockBackColor,
                                    m_bTimeSetPending ? 1 : 0, countType, time, text, c.ClockLabelFore,
                                    c.ClockLabelBack, c.ClockLabelSize, BYTE(state), c.ClockLabelFlags,
                                    c.ClockBorder, 0, extend);
    }
    // 4.
    m_bChanged = m_bTimeSetPending = m_bPCTimePending = FALSE;
    if (CWnd* parent = GetParent()) parent->Invalidate(FALSE);
}

// Uploads the text in m_wLabel, which OnUpdate has just refilled from the label editor.
bool D_SettingClock::SendClockBMPLabel(int link, int moduleId) {
    std::u16string text;
    for (int i = 0; i < 16; ++i) {
        // The low byte comes first: 2D 4E is 0x4E2D. At most 16 units are taken, fewer when a zero
        // unit comes earlier.
        const char16_t u = char16_t(m_wLabel[2 * i] | m_wLabel[2 * i + 1] << 8);
        if (u == 0) break;
        text.push_back(u);
    }
    UploadBmpLabel(this, link, moduleId, kClockLabelWindow, m_LabelFont, text, 0);
    return true;
}
