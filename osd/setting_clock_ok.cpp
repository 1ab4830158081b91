// The Setting Clock dialog's OK: the settings stored into the module records, the clock windows
// re-placed and sent, the bitmap labels and "Module.sys" of each module.
#include <algorithm>
#include <cstring>
#include <memory>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/system_walks.h"
#include "imagewnd/image_canvas.h"
#include "moduledb/ansi_text.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "osd/label_font.h"
#include "osd/label_text_check.h"
#include "osd/setting_clock.h"
#include "platform/tagwright.h"
#include "platform/user_dialogs.h"
#include "startup/progress_window.h"
#include "startup/startup_state.h"

namespace {

// Stores the dialog's working values when OK is pressed. OnOK checks the time, rebuilds the low
// bits of m_ExtendParameter and hands over to OkGroup or OkModule. Both copy the members into the
// records in G_Module, update the clock windows, send bitmap labels where needed and finish each
// module with UploadModuleSys. OkModule may refuse the label text, which keeps the dialog open;
// OkGroup has no such exit. EndWithResult releases the dialog's resources and closes it, for
// Cancel as well.
constexpr int kTextField = 34; // the label text of the clock record
// 16 units take 32 bytes, which leaves one zero word at the end of the 34-byte field.
constexpr int kBmpChars = 16;

std::unique_ptr<D_Progress> OpenProgress(CWnd* parent, int caption) {
    auto progress = std::make_unique<D_Progress>(parent, caption);
    progress->Create(parent);
    progress->ShowWindow(SW_SHOW);
    progress->BringWindowToTop();
    return progress;
}

void CloseProgress(std::unique_ptr<D_Progress>& progress) {
    // An empty pointer is accepted, and the reset makes a second call do nothing.
    if (progress) progress->DestroyWindow();
    progress.reset();
}

// The sizing frame of the clock window: none for an analog clock without the logo.
void SetSizingFrame(W_ClockWnd& wnd, bool analogClock) {
    if (analogClock)
        wnd.ModifyStyle(WS_THICKFRAME, 0, SWP_FRAMECHANGED);
    else
        wnd.ModifyStyle(0, WS_THICKFRAME, SWP_FRAMECHANGED);
}

bool FullScreenGroup(const tmodule& m, int index) {
    const int group = m.B_GroupIndex[index];
    // The range test comes first, so an index of kMaxGroups or more counts as not full screen and
    // never reaches the array.
    return group < kMaxGroups && G_GroupFullScreen[group];
}

// UTF-16 units of the field before its zero word, all below 0x7F.
bool NarrowsToAscii(const BYTE* field, int* units) {
    int n = 0;
    for (; n < kTextField / 2; ++n) {
        // The low byte comes first: 41 00 gives 0x41 and passes, while a unit of 0x7F or above
        // rejects the whole text. A field with no zero word yields 17 units, and *units is written
        // only on success.
        const int u = field[2 * n] | field[2 * n + 1] << 8;
        if (u == 0) break;
        if (u >= 0x7F) return false;
    }
    *units = n;
    return true;
}

} // namespace

void D_SettingClock::EndWithResult(int result) {
    // The preview objects and the label editor belong to the open dialog, so they go before
    // EndDialog.
    m_PreviewFont.DeleteObject();
    m_PreviewBitmap.DeleteObject();
    JRP_DelLabelDialog(kLabelEditor);
    EndDialog(result);
}

void D_SettingClock::OnOK() {
    // 1-3.
    if (m_bPCTimePending) PcTimeToEdits(false);
    UpdateData(TRUE);
    // An out-of-range time returns before anything is stored, and the dialog stays open for a
    // correction.
    if (m_bTimeSetPending && !TimeInRange()) {
        MessageBox(this, "Set Time Error!!", "", MB_OK);
        return;
    }
    // Only the low three bits are rebuilt from the check boxes. The transparency step in the high
    // half is kept: 0x57 is first reduced to 0x50, then gets the checked bits.
    m_ExtendParameter = BYTE((m_ExtendParameter & ~0x07) |
                             (IsDlgButtonChecked(IDC_24_HOURS) == BST_CHECKED ? kExtend24Hours : 0) |
                             (IsDlgButtonChecked(IDC_DISPLAY_FRAME) == BST_CHECKED ? kExtendFrame : 0));
    if (m_bGroup) {
        OkGroup();
    } else if (!OkModule()) {
        return;
    }
    EndWithResult(IDOK);
}

// Returns false when the label text is refused. Each refusal happens before the first write to the
// record, so the stored settings are then unchanged.
bool D_SettingClock::OkModule() {
    const ClockModule& g = m_Gates;
    tmodule& m = G_Module[m_nLink][m_nID];
    tclock& c = m.B_Clock[m_nClock];
    auto progress = OpenProgress(this, 23);
    CWaitCursor wait;
    const bool bmp = IsDlgButtonChecked(IDC_BMP_LABEL) == BST_CHECKED;
    const auto refuse = [&](const char* text) {
        // The progress window is closed first so that it does not stay up beside the message box.
        CloseProgress(progress);
        MessageBox(this, text, "WARNING", MB_OK | MB_ICONEXCLAMATION);
        return false;
    };
    // a, b. The label text.
    if (!bmp && !LabelTextIsAscii()) return refuse(kNonAsciiLabelMessage);
    if (bmp) {
        BYTE units[2 * 64] = {};
        BYTE count = 0;
        JRP_GetLabelName(units, 64, &count, kLabelEditor);
        if (count == 0) return refuse(kEmptyLabelMessage);
        // Longer texts are cut to 16 units, so the copy below takes at most 32 bytes.
        count = std::min<BYTE>(count, kBmpChars);
        std::memset(c.ClockText, 0, kTextField);
        std::memcpy(c.ClockText, units, 2 * count);
    } else {
        if (m_strLabel.empty()) return refuse(kEmptyLabelMessage);
        // Clearing the whole field first removes the tail of a longer old text and leaves a
        // terminator after the new one.
        std::memset(c.ClockText, 0, kTextField);
        std::memcpy(c.ClockText, m_strLabel.c_str(),
                    std::min<std::size_t>(m_strLabel.size(), kTextField - 1));
    }
    // c.
    std::memcpy(c.ClockFontColor, m_ClockFontColor, 3);
    std::memcpy(c.ClockBackColor, m_ClockBGColor, 3);
    std::memcpy(c.ClockLabelFore, m_LabelFontColor, 3);
    std::memcpy(c.ClockLabelBack, m_LabelBGColor, 3);
    std::memcpy(m.B_NTP.server, m_NTPServer, 4);
    std::memcpy(m.B_NTP.gateway, m_NTPGateway, 4);
    m.B_NTP.interval = m_NTPInterval;
    c.ClockExtend = m_ExtendParameter;
    c.ClockLabelSize = m_LabelSize;
    const bool labelOn = IsDlgButtonChecked(IDC_LABEL) == BST_CHECKED;
    c.ClockLabelFlags = BYTE((labelOn ? kLabelShown : 0) | (bmp ? kBmpLabel : 0));
    c.ClockBorder = m_ClockBorder;
    // d, e.
    c.ClockFlags = m_bStayInFullScreen ? 3 : 1;
    W_ClockWnd* wnd = G_pClockWnd[m_nLink][m_nID][m_nClock];
    if (FullScreenGroup(m, m_nClock) && wnd) wnd->ShowClock(m_bStayInFullScreen ? 1 : 0);
    // ClockFlags was assigned afresh above, so the source and the logo bit have to be added after
    // that.
    if (IsSourceCapable(g)) c.ClockFlags = WithClockSource(c.ClockFlags, m_nSource);
    if (HasOnScreenLogo(g) && m_bScreenLogo) c.ClockFlags |= kClockLogo;
    // f.
    if (m_bTimeSent) {
        m.B_ClockSetting = ZoneByte();
        c.ClockCount = m_CountType;
    }
    // g.
    if (CWnd* parent = GetParent()) parent->Invalidate(FALSE);
    BYTE time[3] = {};
    TimeFromEdits(time);
    W_ClockWnd* first = G_pClockWnd[m_nLink][m_nID][0];
    if (TakesLabelFont(g) && first) first->SetLabelFont(m_LabelFont, 0);
    // h.
    if (ResendsBmpLabel(g) && IsBmpLabelType(c.ClockLabelFlags) && !m_bBmpLabelSent) {
        // Reached only if no bitmap label has been sent since the last change to the label. The
        // text is taken from the record just written.
        std::memset(m_wLabel, 0, sizeof m_wLabel);
        std::memcpy(m_wLabel, c.ClockText, kTextField);
        SendClockBMPLabel(m_nLink, m_nID);
        G_BMPLabelWritten = 1;
    }
    // i.
    if (first) {
        SetSizingFrame(*first, g.IsAnalog() && !m_bScreenLogo);
        const SIZE canvas = CanvasSizeOf(m_nLink, m_nID, 0);
        // Mode is 2 when both a PC time and a time set are pending, 1 for a time set alone, and 0
        // otherwise, including a PC time without a time set.
        const BYTE mode = m_bPCTimePending && m_bTimeSetPending ? 2 : (m_bTimeSetPending ? 1 : 0);
        first->Reposition(canvas.cx, canvas.cy, 1, mode, time);
    }
    // Comes last so that the upload follows all the record changes above.
    UploadModuleSys(m_nLink, m_nID, m_nClock, kModuleSysUploadBurn);
    CloseProgress(progress);
    return true;
}

void D_SettingClock::OkGroup() {
    const ClockModule& own = m_Gates;
    auto progress = OpenProgress(this, 23);
    CWaitCursor wait;
    const bool bmp = IsDlgButtonChecked(IDC_BMP_LABEL) == BST_CHECKED;
    const bool labelOn = IsDlgButtonChecked(IDC_LABEL) == BST_CHECKED;
    const bool up = IsDlgButtonChecked(IDC_UP) == BST_CHECKED;
    // Judged on the dialog's own module; GroupStoresNTP then decides for each member.
    const bool ntpCapable = (own.Family() == 15 && own.bios > 0x20070612) || own.IsZ() || own.IsHalvard();
    if (bmp) m_bBmpLabelSent = FALSE;
    BYTE time[3] = {};
    TimeFromEdits(time);
    for (const auto [id, sid] : CurrentGroupMembers()) {
        const ClockModule g = ClockModuleOf(m_nLink, id);
        // A member that fails this test is skipped completely: no record change, no window update
        // and no upload.
        if (!TakesLabelFont(g)) continue;
        tmodule& m = G_Module[m_nLink][id];
        tclock& c = m.B_Clock[sid];
        // a. The stored text follows "BMP Label".
        bool keepsBmp = false, widened = false;
        if (!bmp && IsBmpLabelType(c.ClockLabelFlags)) {
            int units = 0;
            // The bytes 41 00 42 00 become "AB" in a zero-filled field. The text is narrowed only
            // if every unit fits.
            if (NarrowsToAscii(c.ClockText, &units)) {
                BYTE narrow[kTextField] = {};
                for (int i = 0; i < units; ++i)
                    narrow[i] = c.ClockText[2 * i];
                std::memcpy(c.ClockText, narrow, kTextField);
            } else {
                // The text stays in UTF-16, so the BMP bit must stay too; keepsBmp stops the flag
                // reset below from clearing it.
                keepsBmp = true;
            }
        } else if (bmp && !IsBmpLabelType(c.ClockLabelFlags) && g.Family() == 15) {
            BYTE wide[kTextField] = {};
            // Converts into a separate buffer, because the wide text would overwrite narrow bytes
            // not yet read.
            AnsiToUtf16Field(c.ClockText, kTextField, wide, kTextField);
            std::memcpy(c.ClockText, wide, kTextField);
            widened = true;
        }
        // b.
        std::memcpy(c.ClockFontColor, m_ClockFontColor, 3);
        std::memcpy(c.ClockBackColor, m_ClockBGColor, 3);
        std::memcpy(c.ClockLabelFore, m_LabelFontColor, 3);
        std::memcpy(c.ClockLabelBack, m_LabelBGColor, 3);
        // Changes only the direction bit; the whole byte is replaced further down if the time was
        // sent.
        c.ClockCount = BYTE((c.ClockCount & ~1) | (up ? 1 : 0));
        // The order of these assignments matters, as each later one may replace the result. This
        // one changes just the shown bit, the next drops the BMP bit from narrow text, the widened
        // case sets it, and type 17 takes only the shown bit.
        c.ClockLabelFlags = BYTE((c.ClockLabelFlags & ~kLabelShown) | (labelOn ? kLabelShown : 0));
        if (!bmp && !keepsBmp) c.ClockLabelFlags = labelOn ? kLabelShown : 0;
        if (bmp && widened) c.ClockLabelFlags = BYTE((m_LabelType & kLabelShown) | kBmpLabel);
        if (g.type == 17) c.ClockLabelFlags = m_LabelType & kLabelShown;
        // c.
        if (m_bTimeSent) {
            m.B_ClockSetting = ZoneByte();
            c.ClockCount = m_CountType;
        }
        if (bmp && g.Family() == 15) c.ClockLabelFlags |= kBmpLabel;
        c.ClockLabelSize = m_LabelSize;
        // d.
        if (IsBmpLabelType(c.ClockLabelFlags)) {
            // The font is read from the ini file, but the height stays the one chosen in the
            // dialog.
            const LONG height = m_LabelFont.lfHeight;
            m_LabelFont = ReadLabelFont(G_InitialDataIni);
            m_LabelFont.lfHeight = height;
        }
        W_ClockWnd* wnd = G_pClockWnd[m_nLink][id][sid];
        if (wnd) wnd->SetLabelFont(m_LabelFont, 0);
        // e.
        if (g.IsAnalog() == own.IsAnalog()) c.ClockBorder = m_ClockBorder;
        // f.
        c.ClockFlags =
            (c.ClockFlags & (kClockShown | kClockLogo)) | (m_bStayInFullScreen ? kClockStaysInFullScreen : 0);
        if (FullScreenGroup(m, sid) && wnd) wnd->ShowClock(m_bStayInFullScreen ? 1 : 0);
        // g.
        if (GroupStoresSource(g, m_nSource) && (g.Family() != 15 || g.bios > 0x20060101))
            c.ClockFlags = WithClockSource(c.ClockFlags, m_nSource);
        // Only analog members of an analog dialog take its logo choice; the others keep the logo
        // bit preserved in step f.
        if (HasOnScreenLogo(g) && g.IsAnalog() && own.IsAnalog())
            c.ClockFlags = m_bScreenLogo ? (c.ClockFlags | kClockLogo) : (c.ClockFlags & ~kClockLogo);
        // h.
        if (HasClockLook(g) || (g.Family() == 15 && g.bios >= 0x20090804)) c.ClockExtend = m_ExtendParameter;
        // i.
        if (ntpCapable && m_nSource == kSourceNTP && GroupStoresNTP(g)) {
            m.B_NTP.interval = m_NTPInterval;
            std::memcpy(m.B_NTP.server, m_NTPServer, 4);
            std::memcpy(m.B_NTP.gateway, m_NTPGateway, 4);
        }
        // j.
        if (g.Family() == 15 && g.bios > 0x20060101 && IsBmpLabelType(c.ClockLabelFlags)) {
            // Unlike OkModule, this does not look at m_bBmpLabelSent: each qualifying member gets
            // its own stored text.
            std::memset(m_wLabel, 0, sizeof m_wLabel);
            std::memcpy(m_wLabel, c.ClockText, kTextField);
            SendClockBMPLabel(m_nLink, id);
            G_BMPLabelWritten = 1;
        }
        if (wnd) {
            // Uses the member's stored logo bit and not m_bScreenLogo, because not every member
            // took the dialog's choice.
            SetSizingFrame(*wnd, g.IsAnalog() && !(c.ClockFlags & kClockLogo));
            const SIZE canvas = CanvasSizeOf(m_nLink, id, sid);
            const BYTE mode = m_bPCTimePending && m_bTimeSetPending ? 2 : (m_bTimeSetPending ? 1 : 0);
            wnd->Reposition(canvas.cx, canvas.cy, 1, mode, time);
            wnd->Invalidate(FALSE);
        }
        // Outside the window test, so a member without a clock window is uploaded too.
        UploadModuleSys(m_nLink, id, sid, kModuleSysUploadBurn);
    }
    // Runs once, after every member's record and window have been updated.
    HideClocksBeforeCurrentInFullScreen();
    ShowChainOfCurrentGroup();
    CloseProgress(progress);
}
