// The Set Audio Source dialog of the multi-source audio boards.
#include "audio/set_audio_source.h"

#include <algorithm>
#include <cstring>

#include "controlwnd/group_walk.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/meter_fields.h"
#include "moduledb/tables/name_tables.h"
#include "platform/c_number_text.h"
#include "platform/input.h"
#include "startup/detection_state.h"

namespace {

// Edits the audio sources of one module directly in its record, where every list and the check box
// write at once. OnInitDialog copies the old values first so that OnCancel can put them back. No
// edit goes out on the link until Send, which OnUpdate and OnOK call and which first switches off
// competing monitors. The board state read at opening decides which styles the lists offer, and
// with that how a list index maps to a stored style.
constexpr int kGroupLists = 6, kStyleLists = 4;
constexpr BYTE kNoGroup = 255;
constexpr UINT kBusyCursor = 186;

} // namespace

D_SetAudioSource::D_SetAudioSource(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_SetAudioSource::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_SetAudioSource::OnCheck>(IDC_CHECK),
                                    OnCommand<&D_SetAudioSource::OnSource>(IDC_SOURCE, CBN_SELCHANGE),
                                    OnCommand<&D_SetAudioSource::OnChannel>(IDC_CHANNEL, CBN_SELCHANGE),
                                    OnCommand<&D_SetAudioSource::OnUpdate>(IDC_UPDATE),
                                }};
    return &map;
}

// The ten style and group lists share two handlers.
BOOL D_SetAudioSource::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // The handlers reach into the lists, so they run only once the window exists.
    if (code == CBN_SELCHANGE && GetSafeHwnd()) {
        if (id >= IDC_GROUP1 && id < IDC_GROUP1 + kGroupLists) {
            OnGroup(id);
            return TRUE;
        }
        if (std::find(std::begin(kStyleIds), std::end(kStyleIds), id) != std::end(kStyleIds)) {
            OnStyle(id);
            return TRUE;
        }
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

tmodule& D_SetAudioSource::Module() const {
    return G_Module[m_nCom][m_nID];
}

// The id must belong to a combo box of the open dialog, because the pointer is used without a null
// test.
CComboBox& D_SetAudioSource::List(UINT id) {
    return *static_cast<CComboBox*>(GetDlgItem(static_cast<int>(id)));
}

// SDI sources: bits 0-2 with bit 6 clear, or bit 7 on a module whose board class is known.
bool D_SetAudioSource::HasSDI(BYTE state) const {
    // State 0x03 has SDI by its low bits. 0x43 has none, since bit 6 rules them out, while 0xC3
    // has it through bit 7 if the board class isn't 0.
    return ((state & 0x07) != 0 && !(state & 0x40)) ||
           ((state & 0x80) && G_ZOLNet[m_nCom].m_BoardClass[m_nID] != 0);
}

BOOL D_SetAudioSource::OnInitDialog() {
    CDialog::OnInitDialog();
    // Both indexes are fixed here for the dialog's life. Clamping keeps Module() inside the table
    // even when nothing is selected, so -1 becomes 0.
    m_nCom = std::clamp(G_V.G_nCom, 0, kLinkSlots - 1);
    m_nID = std::clamp(G_V.G_nID, 0, kModuleIDs - 1);
    tmodule& m = Module();
    BYTE* groups = meter::AudioGroup(m);
    BYTE* styles = meter::AudioSourceType(m);
    for (int k = 0; k < kGroupLists; ++k)
        for (const char* g : {"1", "2", "3", "4"})
            List(IDC_GROUP1 + k).AddString(g);
    for (const std::string& name : G_AudioMasterName)
        List(IDC_CHANNEL).AddString(name);
    const int sources = meter::InputBoardKind(m) == 6 ? 6 : 4;
    for (int i = 1; i <= sources; ++i)
        List(IDC_SOURCE).AddString(CFormat("Source %d", i));

    // Everything the dialog edits, for Cancel.
    std::memcpy(m_SavedGroups, groups, sizeof m_SavedGroups);
    std::memcpy(m_SavedStyles, styles, sizeof m_SavedStyles);
    std::memcpy(m_SavedChannels, audiomon::CheckChannel(m), sizeof m_SavedChannels);
    // Saved before the next statement bounds it, so Cancel gives back the exact value found, even
    // one out of range.
    m_SavedSource = audiomon::CheckSource(m);
    m_SavedCheck = audiomon::CheckAudio(m);
    audiomon::CheckSource(m) = static_cast<BYTE>(audiomon::BoundedCheckSource(m));
    List(IDC_SOURCE).SetCurSel(audiomon::CheckSource(m));

    // A failed read offers no sources.
    BYTE state = 0;
    if (G_ZOLNet[m_nCom].RUV_GetAudioBoardState(m_nID, &state, 0) != 1) state = 0;
    m_StyleAESAD = HasAES(state) || HasAD(state);
    m_StyleSDI = HasSDI(state);
    // The order of adding matters. With both kinds, index 0 is AES or AD (style 0) and index 1 is
    // SDI (style 1). With SDI alone, index 0 is SDI, so the style is the index plus 1. OnStyle
    // reverses the same mapping.
    for (UINT id : kStyleIds) {
        if (m_StyleAESAD) List(id).AddString(HasAES(state) ? "AES" : "AD");
        if (m_StyleSDI) List(id).AddString("SDI");
    }
    if (m_StyleSDI) {
        for (int k = 0; k < kStyleLists; ++k)
            List(IDC_GROUP1 + k).SetCurSel(groups[k]);
        if (NoSources56(state)) {
            EnableDlgItem(IDC_GROUP1 + 4, FALSE);
            EnableDlgItem(IDC_GROUP1 + 5, FALSE);
        } else {
            List(IDC_GROUP1 + 4).SetCurSel(groups[4]);
            List(IDC_GROUP1 + 5).SetCurSel(groups[5]);
        }
        // Only an SDI source has a group to choose, so style 0 locks its list. Sources 5 and 6
        // have no style list and aren't touched here.
        for (int k = 0; k < kStyleLists; ++k)
            EnableDlgItem(IDC_GROUP1 + k, styles[k] != 0);
    } else {
        for (int k = 0; k < kGroupLists; ++k)
            EnableDlgItem(IDC_GROUP1 + k, FALSE);
    }
    for (int k = 0; k < kStyleLists; ++k) {
        // On a board without SDI a stored style of 1 has no entry, and the list then shows no
        // selection.
        if (m_StyleAESAD)
            List(kStyleIds[k]).SetCurSel(styles[k]);
        else if (m_StyleSDI)
            List(kStyleIds[k]).SetCurSel(styles[k] - 1);
    }
    if (audiomon::CheckAudio(m) == 0) {
        EnableDlgItem(IDC_SOURCE, FALSE);
        EnableDlgItem(IDC_CHANNEL, FALSE);
    } else {
        CheckDlgButton(IDC_CHECK, BST_CHECKED);
        ShowChannel();
    }
    return TRUE;
}

// The channel list of the monitored source: shown and enabled while its style is SDI.
void D_SetAudioSource::ShowChannel() {
    tmodule& m = Module();
    const int source = audiomon::BoundedCheckSource(m);
    // The channel belongs to the monitored source, so this must run again whenever that source
    // changes or the monitor is switched on.
    const bool sdi = meter::AudioSourceType(m)[source] == 1;
    if (sdi) List(IDC_CHANNEL).SetCurSel(audiomon::CheckChannel(m)[source]);
    EnableDlgItem(IDC_CHANNEL, sdi);
}

void D_SetAudioSource::OnGroup(UINT id) {
    const int k = static_cast<int>(id - IDC_GROUP1), selected = List(id).GetCurSel();
    // GetCurSel gives -1 when nothing is selected; the record then keeps its group.
    if (selected >= 0) meter::AudioGroup(Module())[k] = static_cast<BYTE>(selected);
}

void D_SetAudioSource::OnStyle(UINT id) {
    const int k =
        static_cast<int>(std::find(std::begin(kStyleIds), std::end(kStyleIds), id) - std::begin(kStyleIds));
    const int selected = List(id).GetCurSel();
    if (k >= kStyleLists || selected < 0) return;
    tmodule& m = Module();
    BYTE& style = meter::AudioSourceType(m)[k];
    if (m_StyleAESAD)
        style = static_cast<BYTE>(selected);
    else if (m_StyleSDI)
        style = static_cast<BYTE>(selected + 1);
    if (style != 0) {
        EnableDlgItem(IDC_GROUP1 + k, TRUE);
        // The single channel list shows the monitored source, so a style change on another source
        // must not load that source's channel into it.
        if (audiomon::CheckAudio(m) == 1 && audiomon::BoundedCheckSource(m) == k) {
            EnableDlgItem(IDC_CHANNEL, TRUE);
            List(IDC_CHANNEL).SetCurSel(audiomon::CheckChannel(m)[k]);
        }
    } else {
        EnableDlgItem(IDC_GROUP1 + k, FALSE);
        EnableDlgItem(IDC_CHANNEL, FALSE);
    }
}

void D_SetAudioSource::OnCheck() {
    tmodule& m = Module();
    audiomon::CheckAudio(m) = IsDlgButtonChecked(IDC_CHECK) == BST_CHECKED ? 1 : 0;
    if (audiomon::CheckAudio(m) == 0) {
        EnableDlgItem(IDC_SOURCE, FALSE);
        EnableDlgItem(IDC_CHANNEL, FALSE);
        return;
    }
    EnableDlgItem(IDC_SOURCE, TRUE);
    List(IDC_SOURCE).SetCurSel(audiomon::CheckSource(m));
    ShowChannel();
}

void D_SetAudioSource::OnSource() {
    const int selected = List(IDC_SOURCE).GetCurSel();
    if (selected < 0) return;
    // The cap keeps the stored source inside the monitor's per-source arrays, however many entries
    // the list has.
    audiomon::CheckSource(Module()) = static_cast<BYTE>(std::min(selected, audiomon::kSources - 1));
    ShowChannel();
}

void D_SetAudioSource::OnChannel() {
    const int selected = List(IDC_CHANNEL).GetCurSel();
    tmodule& m = Module();
    if (selected >= 0)
        audiomon::CheckChannel(m)[audiomon::BoundedCheckSource(m)] = static_cast<BYTE>(selected);
}

// The other monitors of the group (or of the link) off, each on its own link, then this module's.
void D_SetAudioSource::Send() {
    SetCursor(LoadAppCursor(kBusyCursor));
    tmodule& m = Module();
    const auto switchOff = [&](int link, int id) {
        // This module is skipped because its own settings go out last, after the others are off.
        if (link == m_nCom && id == m_nID) return;
        tmodule& other = G_Module[link][id];
        // Only monitors recorded as on get a command; the rest cost no traffic on the link.
        if (audiomon::CheckAudio(other) != 1) return;
        audiomon::CheckAudio(other) = 0;
        // The other module's own source, styles, groups and channels are sent along unchanged;
        // only the on/off value is 0.
        G_ZOLNet[link].RUV_AudioMonitor(id, static_cast<BYTE>(audiomon::BoundedCheckSource(other)), 0,
                                        meter::AudioSourceType(other), meter::AudioGroup(other),
                                        audiomon::CheckChannel(other), 0);
    };
    // Switching this module's monitor off leaves the others as they are.
    if (audiomon::CheckAudio(m) == 1) {
        if (G_IsSystem_agi == 1 && G_LinkInUse[m_nCom] == 1) {
            // In group mode a module without a valid group switches nobody off. Outside it, every
            // module found on this link is visited instead.
            const BYTE group = m.B_GroupIndex[0];
            if (group != kNoGroup && group < kMaxGroups)
                ForEachGroupMember(group, [&](int link, int id, int) { switchOff(link, id); });
        } else {
            ForEachFoundModule(m_nCom, [&](int id) { switchOff(m_nCom, id); });
        }
    }
    const int source = audiomon::BoundedCheckSource(m);
    // A monitored source of style 0 is sent with zero channels. The record keeps its channels, so
    // they show again when the source goes back to SDI.
    BYTE none[6] = {};
    BYTE* channels = meter::AudioSourceType(m)[source] != 0 ? audiomon::CheckChannel(m) : none;
    G_ZOLNet[m_nCom].RUV_AudioMonitor(m_nID, static_cast<BYTE>(source), audiomon::CheckAudio(m),
                                      meter::AudioSourceType(m), meter::AudioGroup(m), channels, 0);
}

void D_SetAudioSource::OnUpdate() {
    Send();
    // From here on the module has been sent edited values, so Cancel has to send the old ones as
    // well as restore the record.
    m_Sent = true;
}

void D_SetAudioSource::OnOK() {
    Send();
    CDialog::OnOK();
}

// Everything back as found; a module that got an UpDate gets it too (the others it switched off stay
// off).
void D_SetAudioSource::OnCancel() {
    tmodule& m = Module();
    std::memcpy(meter::AudioGroup(m), m_SavedGroups, sizeof m_SavedGroups);
    std::memcpy(meter::AudioSourceType(m), m_SavedStyles, sizeof m_SavedStyles);
    std::memcpy(audiomon::CheckChannel(m), m_SavedChannels, sizeof m_SavedChannels);
    audiomon::CheckSource(m) = m_SavedSource;
    audiomon::CheckAudio(m) = m_SavedCheck;
    if (m_Sent) {
        // The record already holds the saved values again, so this sends the old state. The source
        // is bounded only for the message; the record keeps it as found.
        const int source = audiomon::BoundedCheckSource(m);
        BYTE none[6] = {};
        BYTE* channels = meter::AudioSourceType(m)[source] != 0 ? audiomon::CheckChannel(m) : none;
        G_ZOLNet[m_nCom].RUV_AudioMonitor(m_nID, static_cast<BYTE>(source), audiomon::CheckAudio(m),
                                          meter::AudioSourceType(m), meter::AudioGroup(m), channels, 0);
    }
    CDialog::OnCancel();
}
