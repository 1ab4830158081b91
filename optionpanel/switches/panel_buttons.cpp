// The panel's dialog buttons around the module's layout dialogs, and its hidden commands: the command
// log, the factory test window, the blink stop and the four commands no control sends.
#include <cstdio>

#include "adjust/image_adjustment.h"
#include "adjust/image_trim.h"
#include "adjust/position_fine_adjustment.h"
#include "adjust/size_fine_adjustment.h"
#include "audio/check_audio_source.h"
#include "audio/check_audio_source_2ch.h"
#include "audio/set_audio_source.h"
#include "engineering/korvane_test.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "optionpanel/option_panel.h"
#include "params/briefing.h"
#include "platform/user_dialogs.h"
#include "selection_support.h"
#include "startup/command_log.h"

using namespace selection;

namespace {

// Opens the panel's modal dialogs for the current selection and serves the maintenance commands.
// Adjustment and Image Trim share one wrapper that disables the layout dialogs, the two fine
// adjustments share another that leaves them alone, and both redraw an output once the dialog has
// closed. The audio source handler picks its dialog by module type. The test window is modeless
// and is kept in m_pTestDialog between calls.
constexpr int kTEQ = 19;
constexpr int kSwitchRepeats = 100000;

// The selection in G_V indexes G_Module directly, so the dialog handlers that use it ask here
// first.
bool CurrentValid() {
    return ValidModule(G_V.G_nCom, G_V.G_nID) && G_V.G_nSID >= 0 && G_V.G_nSID < kOutputs;
}

// Adjustment and Image Trim: the layout dialogs off while the dialog runs, output 0 drawn again after.
template <class Run> void BracketedImageDialog(Run run, bool redrawTEQ) {
    if (!CurrentValid()) return;
    // Copied before the dialog runs, so the redraw and the re-enabling reach the same module even
    // if the selection changes meanwhile.
    const int link = G_V.G_nCom, id = G_V.G_nID;
    EnableLayoutDialogs(link, id, 0);
    run(link, id, G_V.G_nSID);
    // run returns after the modal dialog has closed, so the redraw shows its result. Style 19 is
    // redrawn only when the caller asks for it, as Image Trim does.
    if (redrawTEQ || G_Module[link][id].I_Style != kTEQ) RedrawOutput(link, id, 0);
    EnableLayoutDialogs(link, id, 1);
}

// The fine adjustments: the current output drawn again after; the layout dialogs stay as they are.
template <class Run> void FineAdjustment(Run run) {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    run(link, id, sid);
    // Unlike the wrapper above, this redraws the output that was selected at the start, and style
    // 19 has no exception.
    if (G_Module[link][id].I_Style != kTEQ) RedrawOutput(link, id, sid);
}

} // namespace

void D_Option::OnAdjustment() {
    BracketedImageDialog(
        [this](int, int, int) {
            D_ImageAdjustment dialog(this);
            dialog.DoModal();
        },
        false);
}

void D_Option::OnImageTrim() {
    BracketedImageDialog(
        [this](int, int, int) {
            D_ImageTrim dialog(this);
            dialog.DoModal();
        },
        true);
}

void D_Option::OnSizeFineAdjustment() {
    FineAdjustment([this](int link, int id, int sid) {
        D_SizeFineAdjustment dialog(this, link, id, sid);
        dialog.DoModal();
    });
}

void D_Option::OnPositionFineAdjustment() {
    FineAdjustment([this](int link, int id, int sid) {
        D_PositionFineAdjustment dialog(this, link, id, sid);
        dialog.DoModal();
    });
}

void D_Option::OnSetAudioSource() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    const tmodule& m = G_Module[link][id];
    const int type = m.I_Style;
    // This case must come first, because the next branch accepts type 17 as well. There, the
    // family test for 15 ignores the top bit, so 143 matches too, while 17, 18 and 19 must match
    // exactly.
    if (type == 17 && m.B_SubType == 65) {
        D_CheckAudioSource2Ch dialog(this, link, id, sid);
        dialog.DoModal();
    } else if ((type & 0x7F) == 15 || type == 17 || type == 18 || type == 19) {
        D_CheckAudioSource dialog(this, link, id, sid);
        dialog.DoModal();
    } else {
        D_SetAudioSource dialog(this);
        dialog.DoModal();
    }
}

void D_Option::ToggleCommandStates() {
    // The leading :: selects the global function; without it the member of the same name would
    // hide it.
    if (ValidLink(G_V.G_nCom)) ::ToggleCommandStates(G_V.G_nCom);
}

// The engineers' way in to the factory test window: no gate by design.
void D_Option::OnOpentestdialog() {
    char line[48];
    // The trace shows 0 when the window does not exist yet. The line needs at most 26 bytes with
    // its terminator.
    std::snprintf(line, sizeof line, "OnOpentestdialog %x",
                  unsigned(reinterpret_cast<uintptr_t>(m_pTestDialog)));
    TraceDataEx(0, line, 0, nullptr, 0);
    // A modeless dialog must outlive this call, so it is created on the heap and its pointer kept;
    // later calls show the same window again.
    if (!m_pTestDialog) {
        auto* dialog = new D_KorvaneTest(nullptr);
        dialog->Create(D_KorvaneTest::IDD);
        m_pTestDialog = dialog;
    }
    if (ValidLink(G_V.G_nCom)) {
        // The counters of the current link restart at 0 with each call, even if the window was
        // already open.
        G_ZOLNet[G_V.G_nCom].TimeoutCounter = 0;
        G_ZOLNet[G_V.G_nCom].AckErrorCounter = 0;
    }
    if (!m_pTestDialog || !m_pTestDialog->GetSafeHwnd()) return;
    // Moves the window to 0, 0 and leaves its size and stacking alone; BringWindowToTop changes
    // the stacking afterwards.
    m_pTestDialog->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_pTestDialog->ShowWindow(SW_SHOW);
    m_pTestDialog->BringWindowToTop();
}

// The mouse over the panel stops the selection blink of output 0's windows.
BOOL D_Option::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    if (ValidModule(G_V.G_nCom, G_V.G_nID)) {
        const int link = G_V.G_nCom, id = G_V.G_nID;
        const tmodule& m = G_Module[link][id];
        if (m.I_Style != kTEQ)
            for (int i = 0; i < Images(m, 0); ++i)
                if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]) w->m_BlinkOn = 0;
    }
    // The base handler still runs in each case, so the cursor is set as usual.
    return CDialog::OnSetCursor(wnd, hitTest, message);
}

void D_Option::OnRepeatImageSwitch() {
    // Each pass toggles image 1, and the even count leaves it open or closed as it was. The
    // handler does not return until the last pass is done.
    for (int k = 0; k < kSwitchRepeats; ++k)
        SwitchImageWindow(1);
}

void D_Option::OnBriefingCommand() {
    D_Briefing briefing(this);
    briefing.DoModal();
}

void D_Option::OnToggleSpareFlag() {
    // Any nonzero value becomes 0, and 0 becomes 1.
    m_SpareFlag = m_SpareFlag ? 0 : 1;
}

void D_Option::OnGetAudioBoardInfo() {
    if (!ValidLink(G_V.G_nCom)) return;
    // Starts at 0, so that is what the box shows if the query writes nothing.
    unsigned char state = 0;
    G_ZOLNet[G_V.G_nCom].RUV_GetAudioBoardState(G_V.G_nID, &state, 0);
    // An unsigned char prints as at most three digits, so eight bytes are enough.
    char text[8];
    std::snprintf(text, sizeof text, "%d", state);
    MessageBox(this, text, "");
}
