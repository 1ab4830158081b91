// The Speaker ID dialog.
#include "params/speaker_id.h"

#include <cstdio>

#include "controlwnd/group_walk.h"
#include "moduledb/tables/globals.h"
#include "platform/ddx.h"

D_SpeakerID::D_SpeakerID(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_SpeakerID::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_SpeakerID::OnSelChangeList>(1990, LBN_SELCHANGE),
                                    OnCommand<&D_SpeakerID::OnSelChangeSpeaker>(1016, CBN_SELCHANGE),
                                    OnCommand<&D_SpeakerID::OnOneGroupPerSpeaker>(1993),
                                    OnCommand<&D_SpeakerID::OnAllGroupInOneSpeaker>(1992),
                                }};
    return &map;
}

// Ties the two members to their controls. The base OnInitDialog triggers it, which is why that
// call comes before the lists are filled.
void D_SpeakerID::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1016, m_Speaker);
    DDX_Control(pDX, 1990, m_List);
}

BOOL D_SpeakerID::OnInitDialog() {
    CDialog::OnInitDialog();
    // The entries are numbered from 1 but stored from 0, so "Speaker ID 1" stands at index 0 and
    // an index can serve directly as the speaker value.
    for (int s = 1; s <= kSpeakerIDs; ++s)
        m_Speaker.AddString("Speaker ID " + std::to_string(s));
    Fill(false, false);
    return TRUE;
}

// Group, id, sub id and speaker are shown one higher than stored, the link as it is. Group 0, link
// 2, id 4, sid 0, speaker 2 gives "G 1: COM:2 ID:5 SubID:1 Speaker ID:3" for a module of style 19;
// other styles have no SubID part.
std::string D_SpeakerID::RowText(const SpeakerRow& row, bool fromButton) {
    const bool ip = G_CommMode == 1 || G_CommMode == 2;
    const bool teq = G_Module[row.link][row.id].I_Style == 19;
    const char* net = ip ? "Net" : (fromButton ? "Com" : "COM");
    const char* speaker = fromButton ? "SpeakerID" : "Speaker ID";
    char text[96];
    if (teq)
        std::snprintf(text, sizeof text, "G %d: %s:%d ID:%d SubID:%d %s:%d", row.group + 1, net, row.link,
                      row.id + 1, row.sid + 1, speaker, row.speaker + 1);
    else
        std::snprintf(text, sizeof text, "G %d: %s:%d ID:%d %s:%d", row.group + 1, net, row.link, row.id + 1,
                      speaker, row.speaker + 1);
    return text;
}

// Rebuilds m_Rows and the list box together, so that a row number means the same entry in both.
// Modules are left out when their board option is 0, unless their style is 19.
void D_SpeakerID::Fill(bool fromButton, bool perGroup) {
    m_Rows.clear();
    m_List.ResetContent();
    const int groups = std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
    for (int g = 0; g < groups; ++g)
        ForEachGroupMember(g, [&](int link, int id, int sid) {
            const tmodule& m = G_Module[link][id];
            if (m.BoardOptions(sid)[kSlotBoard] == 0 && m.I_Style != 19) return;
            // At opening the stored value is shown and perGroup has no effect. The buttons propose
            // the group's own number or 0 for every row, which replaces earlier unsaved edits.
            const BYTE speaker = !fromButton ? m.B_SpeakerID[sid] : perGroup ? static_cast<BYTE>(g) : BYTE{0};
            m_Rows.push_back({static_cast<BYTE>(g), static_cast<BYTE>(link), static_cast<BYTE>(id),
                              static_cast<BYTE>(sid), speaker});
            m_List.AddString(RowText(m_Rows.back(), fromButton));
        });
    if (m_Rows.empty()) {
        m_Speaker.SetCurSel(-1);
        return;
    }
    m_List.SetCurSel(0);
    ShowSpeakerOf(0);
}

void D_SpeakerID::ShowSpeakerOf(int row) {
    const int speaker = m_Rows[row].speaker;
    // A stored value beyond the list shows as no selection; the row itself keeps it.
    m_Speaker.SetCurSel(speaker < kSpeakerIDs ? speaker : -1);
}

void D_SpeakerID::OnSelChangeList() {
    const int row = m_List.GetCurSel();
    if (row >= 0 && row < static_cast<int>(m_Rows.size())) ShowSpeakerOf(row);
}

// Changes the row in m_Rows, not the module. The list text is replaced by deleting and inserting
// at the same position, then selected again so a further choice still finds its row.
void D_SpeakerID::OnSelChangeSpeaker() {
    const int row = m_List.GetCurSel();
    const int speaker = m_Speaker.GetCurSel();
    if (row < 0 || row >= static_cast<int>(m_Rows.size()) || speaker < 0) return;
    m_Rows[row].speaker = static_cast<BYTE>(speaker);
    m_List.DeleteString(row);
    m_List.InsertString(row, RowText(m_Rows[row], false));
    m_List.SetCurSel(row);
}

void D_SpeakerID::OnOneGroupPerSpeaker() {
    Fill(true, true);
}

void D_SpeakerID::OnAllGroupInOneSpeaker() {
    Fill(true, false);
}

// The point where the rows reach G_Module; until then Cancel drops the edits. Should one link, id
// and sid stand in two rows, the later row wins.
void D_SpeakerID::OnOK() {
    for (const SpeakerRow& r : m_Rows)
        G_Module[r.link][r.id].B_SpeakerID[r.sid] = r.speaker;
    CDialog::OnOK();
}
