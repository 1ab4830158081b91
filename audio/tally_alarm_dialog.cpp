// The Tally & Alarm dialog: show, border tally and colour of sub-ID 0, stored and sent at each click.
#include "audio/tally_alarm_dialog.h"

#include <cstring>

#include "controlwnd/group_walk.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/dc.h"
#include "platform/user_dialogs.h"

namespace {

constexpr int kShow = 1389, kBorderTally = 1390, kSwatch = 1391, kSelectColor = 1399;

// Masks off the top bit first, so 0x88 is judged as family 8 and refused.
bool TakesTally(int type) {
    const int family = type & 0x7F;
    return family != 8 && family != 9 && family != 11;
}

// Repeats the values of entry 0 under each index from 0 to times - 1, so the outputs all receive
// the same tally.
void SendOlderTally(int link, int id, int times) {
    tmodule& m = G_Module[link][id];
    for (int index = 0; index < times; ++index)
        G_ZOLNet[link].RUV_Tally(id, index, static_cast<BYTE>(m.I_IsShow[0]),
                                 static_cast<BYTE>(m.I_IsBorderTally[0]), m.B_TallyColor[0],
                                 m.B_TallyExtra[0]);
}

} // namespace

D_TallyAlarm::D_TallyAlarm(CWnd* parent, int link, int id, int mode)
    : CDialog(IDD, parent), m_nLink(link), m_nID(id), m_nMode(mode) {}

const MessageMap* D_TallyAlarm::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_PAINT, &D_TallyAlarm::OnPaint>(),
                                    OnCommand<&D_TallyAlarm::OnShow>(kShow),
                                    OnCommand<&D_TallyAlarm::OnBorderTally>(kBorderTally),
                                    OnCommand<&D_TallyAlarm::OnSelectColor>(kSelectColor),
                                }};
    return &map;
}

// Walks the current group and returns each module that takes a tally once, with the values it
// holds at that moment. At opening the result is the snapshot for Cancel; elsewhere only link and
// id are used.
std::vector<D_TallyAlarm::Saved> D_TallyAlarm::Members() const {
    std::vector<Saved> out;
    ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int) {
        const tmodule& m = G_Module[link][id];
        if (!TakesTally(m.I_Style)) return;
        for (const Saved& seen : out)
            if (seen.link == link && seen.id == id) return; // a module of two outputs once
        Saved s{link, id, m.I_IsShow[0], m.I_IsBorderTally[0], {}};
        std::memcpy(s.colour, m.B_TallyColor[0], 3);
        out.push_back(s);
    });
    return out;
}

BOOL D_TallyAlarm::OnInitDialog() {
    CDialog::OnInitDialog();
    const tmodule& m = G_Module[m_nLink][m_nID];
    // The handlers write straight into G_Module, so the old values must be copied before the first
    // click.
    m_Saved = {m_nLink, m_nID, m.I_IsShow[0], m.I_IsBorderTally[0], {}};
    std::memcpy(m_Saved.colour, m.B_TallyColor[0], 3);
    m_SavedMembers = m_nMode == 0 ? std::vector<Saved>{} : Members();
    m_Changed = false;
    if (m.I_IsShow[0])
        CheckDlgButton(kShow, 1);
    else
        EnableDlgItem(kBorderTally, FALSE);
    // The border box is ticked only when show is on too, since without show it is disabled.
    CheckDlgButton(kBorderTally, m.I_IsBorderTally[0] && m.I_IsShow[0]);
    return TRUE;
}

// In group mode the dialog's module is the model: its show, border and colour are copied over each
// member before sending, so members that differed end up equal.
void D_TallyAlarm::Send() {
    if (m_nMode == 0) {
        SendOlderTally(m_nLink, m_nID, 4);
        return;
    }
    const tmodule& dialog = G_Module[m_nLink][m_nID];
    for (const Saved& s : Members()) {
        tmodule& m = G_Module[s.link][s.id];
        m.I_IsShow[0] = dialog.I_IsShow[0];
        m.I_IsBorderTally[0] = dialog.I_IsBorderTally[0];
        std::memcpy(m.B_TallyColor[0], dialog.B_TallyColor[0], 3);
    }
    SendMembers();
}

// Sends each member its own stored values without levelling them first. Board classes 2 and 3 get
// index 0 only, the others indexes 0 to 3.
void D_TallyAlarm::SendMembers() {
    for (const Saved& s : Members()) {
        const int boardClass = G_ZOLNet[s.link].m_BoardClass[s.id];
        SendOlderTally(s.link, s.id, boardClass == 2 || boardClass == 3 ? 1 : 4);
    }
}

// Changes the record in memory only; the caller has to send it.
void D_TallyAlarm::Restore(const Saved& s) {
    tmodule& m = G_Module[s.link][s.id];
    m.I_IsShow[0] = s.show;
    m.I_IsBorderTally[0] = s.border;
    std::memcpy(m.B_TallyColor[0], s.colour, 3);
}

void D_TallyAlarm::OnShow() {
    const auto invert = [](tmodule& m) { m.I_IsShow[0] = m.I_IsShow[0] ? 0 : 1; };
    if (m_nMode == 0) {
        invert(G_Module[m_nLink][m_nID]);
    } else {
        // Each member is inverted from its own state, so a mixed group is still mixed after this
        // loop; the Send() at the end makes the members agree.
        for (const Saved& s : Members())
            invert(G_Module[s.link][s.id]);
    }
    // The box shows what Send gives every member: the dialog's module's value.
    const int shown = G_Module[m_nLink][m_nID].I_IsShow[0];
    CheckDlgButton(kShow, shown);
    // Border tally depends on show, so its box can be used only while show is on.
    EnableDlgItem(kBorderTally, shown == 1);
    if (CWnd* swatch = GetDlgItem(kSwatch)) swatch->Invalidate(TRUE);
    Invalidate(FALSE);
    m_Changed = true;
    Send();
}

void D_TallyAlarm::OnBorderTally() {
    const auto invert = [](tmodule& m) { m.I_IsBorderTally[0] = m.I_IsBorderTally[0] ? 0 : 1; };
    if (m_nMode == 0) {
        invert(G_Module[m_nLink][m_nID]);
    } else {
        for (const Saved& s : Members())
            invert(G_Module[s.link][s.id]);
    }
    CheckDlgButton(kBorderTally, G_Module[m_nLink][m_nID].I_IsBorderTally[0] != 0);
    m_Changed = true;
    Send();
}

// Stores the colour without sending it. It goes out with the next Send(), from a click on one of
// the boxes or from OnOK.
void D_TallyAlarm::OnSelectColor() {
    const BYTE* c = G_Module[m_nLink][m_nID].B_TallyColor[0];
    CColorDialog dialog(RGB(c[0], c[1], c[2]), CC_FULLOPEN, this);
    // Leaving the colour dialog without OK changes nothing and does not set m_Changed.
    if (dialog.DoModal() != IDOK) return;
    const COLORREF chosen = dialog.GetColor();
    const BYTE rgb[3] = {static_cast<BYTE>(GetRValue(chosen)), static_cast<BYTE>(GetGValue(chosen)),
                         static_cast<BYTE>(GetBValue(chosen))};
    if (m_nMode == 0) {
        std::memcpy(G_Module[m_nLink][m_nID].B_TallyColor[0], rgb, 3);
    } else {
        // The dialog's module, whose colour Send gives to the members, and every member it reaches.
        std::memcpy(G_Module[m_nLink][m_nID].B_TallyColor[0], rgb, 3);
        for (const Saved& s : Members())
            std::memcpy(G_Module[s.link][s.id].B_TallyColor[0], rgb, 3);
    }
    // The swatch is filled by OnPaint of this dialog, so the dialog itself has to be invalidated.
    Invalidate(FALSE);
    m_Changed = true;
}

void D_TallyAlarm::OnPaint() {
    CPaintDC dc(this);
    CWnd* swatch = GetDlgItem(kSwatch);
    if (!swatch) return;
    RECT r;
    // The window rectangle is in screen coordinates, while the paint context draws in the dialog's
    // client coordinates.
    swatch->GetWindowRect(&r);
    ScreenToClient(&r);
    const BYTE* c = G_Module[m_nLink][m_nID].B_TallyColor[0];
    dc.FillSolidRect(r, RGB(c[0], c[1], c[2]));
}

// Sends even if no box was clicked, which also delivers a colour chosen since the last click.
void D_TallyAlarm::OnOK() {
    Send();
    CDialog::OnOK();
}

void D_TallyAlarm::OnCancel() {
    // Without a change the modules still hold their opening values and nothing needs sending.
    if (m_Changed) {
        // Each record's own values of the opening back, and sent as they are: in group mode every
        // member that takes the tally gets its own show, border and colour again.
        Restore(m_Saved);
        if (m_nMode == 0) {
            Send();
        } else {
            for (const Saved& s : m_SavedMembers)
                Restore(s);
            // Send() would copy the dialog module's values over the members again and undo the
            // restoring loop, so only SendMembers() fits here.
            SendMembers();
        }
    }
    CDialog::OnCancel();
}
