// The Check Audio Source dialog of the Halvard 2H2U.
#include "audio/check_audio_source_2ch.h"

#include <algorithm>
#include <cstring>

#include "moduledb/helpers.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/globals.h"
#include "platform/c_number_text.h"
#include "platform/input.h"
#include "platform/scroll_position.h"

namespace {

// Runs the monitor dialog on member copies of one module's audio settings. OnInitDialog fills the
// copies from the record, or on older firmware asks the module for its process state, and keeps a
// second set for Cancel. The handlers change the copies and the controls; the fade-in is the
// exception, since its bar writes to the record at once. OnUpdate sends the copies without storing
// them, OnOK stores and sends them, and OnCancel sends the opening set again if an Update went
// out.
constexpr DWORD kOwnMonitorDate = 0x20110102;
// From this firmware on, the stored process byte keeps the process in bits 0-1 beside the off bit;
// before it, OnOK stores off as a plain 4.
constexpr DWORD kProcessBitsDate = 0x20110615;
constexpr BYTE kOffBit = 0x04;
constexpr UINT kBusyCursor = 186;
constexpr char kTypeSetting = 24;

} // namespace

D_CheckAudioSource2Ch::D_CheckAudioSource2Ch(CWnd* parent, int link, int id, int sid)
    : CDialog(IDD, parent), m_nCom(std::clamp(link, 0, kLinkSlots - 1)),
      m_nID(std::clamp(id, 0, kModuleIDs - 1)), m_nSID(std::clamp(sid, 0, kOutputs - 1)) {}

const MessageMap* D_CheckAudioSource2Ch::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_CheckAudioSource2Ch::OnProcess>(IDC_PROCESS, CBN_SELCHANGE),
                                    OnCommand<&D_CheckAudioSource2Ch::OnInput>(IDC_INPUT, CBN_SELCHANGE),
                                    OnCommand<&D_CheckAudioSource2Ch::OnOutput>(IDC_OUTPUT, CBN_SELCHANGE),
                                    OnCommand<&D_CheckAudioSource2Ch::OnChannel>(IDC_CHANNEL, CBN_SELCHANGE),
                                    OnCommand<&D_CheckAudioSource2Ch::OnSound>(IDC_SOUND, CBN_SELCHANGE),
                                    OnMessage<WM_HSCROLL, &D_CheckAudioSource2Ch::OnHScroll>(),
                                    OnCommand<&D_CheckAudioSource2Ch::OnUpdate>(IDC_UPDATE),
                                }};
    return &map;
}

tmodule& D_CheckAudioSource2Ch::Module() const {
    return G_Module[m_nCom][m_nID];
}

CComboBox& D_CheckAudioSource2Ch::List(UINT id) {
    // The result is dereferenced directly, so the id must belong to a control of this dialog and
    // the window must already exist.
    return *static_cast<CComboBox*>(GetDlgItem(static_cast<int>(id)));
}

CScrollBar& D_CheckAudioSource2Ch::Bar(UINT id) {
    return *static_cast<CScrollBar*>(GetDlgItem(static_cast<int>(id)));
}

void D_CheckAudioSource2Ch::Enable(std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        EnableDlgItem(id, on ? TRUE : FALSE);
}

WORD D_CheckAudioSource2Ch::Delay(int p) const {
    return audiomon::DelayWord(m_Delays, std::clamp(p, 0, 7));
}

void D_CheckAudioSource2Ch::ShowDelay() {
    const int step = Delay(m_Process);
    Bar(IDC_DELAY_BAR).SetScrollPos(step, TRUE);
    // Rounds to the nearest whole number: step 5 gives 94.444 and shows as 94.
    SetDlgItemText(IDC_DELAY_TEXT, CFormat("%d", static_cast<int>(step * 18.8888 + 0.5)));
}

void D_CheckAudioSource2Ch::ShowVolume() {
    // Bits 0-3 hold the level; bit 7 belongs to the mute box and must not reach the bar.
    const int level = m_Volume & 0x0F;
    Bar(IDC_VOLUME_BAR).SetScrollPos(level, TRUE);
    SetDlgItemText(IDC_VOLUME_TEXT, CFormat("%d", level));
}

BOOL D_CheckAudioSource2Ch::OnInitDialog() {
    CDialog::OnInitDialog();
    tmodule& m = Module();
    unsigned long date = 0;
    G_ZOLNet[m_nCom].GetBIOSver(m_nID, &date);
    m_Firmware = static_cast<DWORD>(date);
    for (const char* p : {"Process 1", "Process 2", "Process 3", "Process 4"})
        List(IDC_PROCESS).AddString(p);
    Enable({IDC_SOUND, IDC_SOUND_LABEL, IDC_VOLUME_TEXT, IDC_VOLUME_BAR, IDC_FADE_TEXT, IDC_FADE_BAR}, false);
    // Two copies: m_Delays takes the edits, while m_SavedDelays stays as found so that Cancel can
    // send it back.
    std::memcpy(m_Delays, m.B_AudioDelay, sizeof m_Delays);
    std::memcpy(m_SavedDelays, m.B_AudioDelay, sizeof m_SavedDelays);

    // Process numbers index four-entry tables: anything above 3 that is not the off code is off.
    BYTE& stored = audiomon::AudioProcess(m, m_nSID);
    if (m_Firmware < kOwnMonitorDate) {
        // The module keeps the state; a failed read leaves the record and shows the monitor off.
        char state = 0;
        const bool read =
            G_ZOLNet[m_nCom].RUV_8000_Parameter(m_nID, 0, 1, static_cast<char>(0xFA), 0, 1, &state, 0) == 1;
        const BYTE b = static_cast<BYTE>(state);
        // Only 0 to 3 name a running process. Anything higher means off and falls back to process
        // 0, which keeps m_Process a valid index.
        m_Check = read && b != 0xFF && b <= 3 ? 1 : 0;
        m_Process = m_Check ? b : 0;
        if (read) stored = static_cast<BYTE>(m_Process);
        m_SavedProcess = static_cast<BYTE>(m_Process);
    } else {
        const BYTE b = stored;
        m_Check = (b & kOffBit) ? 0 : 1;
        // A stored 6 on newer firmware is process 2 switched off; on older firmware the same byte
        // is simply off, and process 0 is shown.
        m_Process = m_Firmware < kProcessBitsDate ? b : b & 3;
        m_SavedProcess = b;
        if (!m_Check && m_Firmware < kProcessBitsDate) m_Process = 0;
        // On older firmware a stored 8 has no off bit and yet lies past the four-entry arrays, so
        // it becomes off with process 0.
        if (m_Process > 3) m_Check = 0, m_Process = 0;
    }
    for (int p = 0; p < 4; ++p) {
        // The byte packs the channel in bits 0-1 and the sound mode in bits 2-3: 0x09 is channel
        // index 1 with mode 2, Mono Right. The unsplit byte is kept for Cancel.
        const BYTE s = m.B_AudioChannel[m_nSID][p];
        m_Channel[p] = s & 3;
        m_Mode[p] = (s >> 2) & 3;
        m_OpeningSources[p] = s;
    }
    // Taken after the corrections above, so Cancel sends the on/off state the dialog really opened
    // with.
    m_SavedCheck = m_Check;

    Bar(IDC_DELAY_BAR).SetScrollRange(0, 9, FALSE);
    ShowDelay();
    // These controls start greyed and MonitorOn enables what applies, so a monitor that is off
    // needs no step of its own at the end.
    Enable({IDC_PROCESS, IDC_PROCESS_LABEL, IDC_DELAY_TEXT, IDC_DELAY_BAR, IDC_INPUT, IDC_INPUT_LABEL,
            IDC_OUTPUT, IDC_OUTPUT_LABEL, IDC_SOUND, IDC_SOUND_LABEL, IDC_CHANNEL, IDC_CHANNEL_LABEL},
           false);
    SetDlgItemText(IDC_INPUT_LABEL, "Input Source");
    SetDlgItemText(IDC_OUTPUT_LABEL, "Output");
    for (const char* s : {"Analog", "Digital (HDMI/SDI)"})
        List(IDC_INPUT).AddString(s);
    for (const char* s : {"Speaker", "HDMI OUT"})
        List(IDC_OUTPUT).AddString(s);
    m_Fade = m_SavedFade = audiomon::AudioFadeIn(m);
    m_Flags = m_SavedFlags = m.B_AudioSwitch;
    m_Volume = m_SavedVolume = m.B_AudioVolume;
    TraceDataEx(0, CFormat("%d ", m_Volume & 0x0F).c_str(), 0, nullptr, 0);
    // The box is checked while bit 7 is clear; OnCmdMsg writes the bit in the same sense.
    CheckDlgButton(IDC_MUTE, (m_Volume & 0x80) ? BST_UNCHECKED : BST_CHECKED);
    Bar(IDC_VOLUME_BAR).SetScrollRange(0, 9, FALSE);
    for (const char* s : {"Channel 1", "Channel 2", "Channel 3", "Channel 4"})
        List(IDC_CHANNEL).AddString(s);
    for (const char* s : {"Stereo", "Mono Left", "Mono Right"})
        List(IDC_SOUND).AddString(s);
    // These lookups rely on m_Process having been forced into 0 to 3 above.
    List(IDC_CHANNEL).SetCurSel(m_Channel[m_Process]);
    List(IDC_SOUND).SetCurSel(m_Mode[m_Process]);
    Enable({IDC_MUTE}, false);
    if (G_ProductMode == 2) {
        Bar(IDC_FADE_BAR).SetScrollRange(0, 4, FALSE);
        // The bar works on bits 4-7 of the fade word: 0x20 puts it at 2.
        Bar(IDC_FADE_BAR).SetScrollPos((m_Fade & 0xFF) >> 4, TRUE);
        SetDlgItemText(IDC_FADE_TEXT, CFormat("%d", (m_Fade & 0xFF) >> 4));
    }
    if (m_Check == 1) MonitorOn();
    return TRUE;
}

// Sets the controls from the members and expects m_Check to be 1 already. It runs at opening and
// when the box is ticked, so edits made before switching off appear again.
void D_CheckAudioSource2Ch::MonitorOn() {
    const tmodule& m = Module();
    CheckDlgButton(IDC_CHECK, BST_CHECKED);
    List(IDC_PROCESS).SetCurSel(m_Process);
    // The image shown full screen decides the process while the audio follows it.
    Enable({IDC_PROCESS}, !(G_ProductMode == 2 && m.FollowFullScreen() && m.B_FullScreen[0] != 0));
    // The channel list is left out here because it depends on the input, tested further down.
    Enable({IDC_PROCESS_LABEL, IDC_DELAY_TEXT, IDC_DELAY_BAR, IDC_MUTE, IDC_INPUT, IDC_INPUT_LABEL,
            IDC_OUTPUT, IDC_OUTPUT_LABEL, IDC_VOLUME_TEXT, IDC_VOLUME_BAR, IDC_SOUND, IDC_SOUND_LABEL,
            IDC_CHANNEL_LABEL},
           true);
    ShowVolume();
    // Bit 0 of the flags is the output and bits 1-4 are the inputs of processes 0-3: process 2
    // uses mask 0x08, and a set bit means digital.
    const bool digital = (m_Flags >> (1 + m_Process)) & 1;
    List(IDC_INPUT).SetCurSel(digital ? 1 : 0);
    List(IDC_OUTPUT).SetCurSel(m_Flags & 1);
    if (G_ProductMode == 2) Enable({IDC_FADE_TEXT, IDC_FADE_BAR}, true);
    Enable({IDC_CHANNEL}, digital);
    ShowDelay();
}

// Of the members only m_Check changes; process, flags, volume and delays survive for the next
// MonitorOn. The check box is not greyed, since it is the way back on.
void D_CheckAudioSource2Ch::MonitorOff() {
    m_Check = 0;
    Enable({IDC_MUTE, IDC_OUTPUT, IDC_OUTPUT_LABEL, IDC_CHANNEL, IDC_CHANNEL_LABEL, IDC_SOUND,
            IDC_SOUND_LABEL, IDC_PROCESS, IDC_PROCESS_LABEL, IDC_INPUT, IDC_INPUT_LABEL, IDC_DELAY_TEXT,
            IDC_DELAY_BAR, IDC_VOLUME_TEXT, IDC_VOLUME_BAR, IDC_FADE_TEXT, IDC_FADE_BAR},
           false);
}

// The check box and the mute box have no entry in the message map, so their clicks are picked up
// here. The base call follows in each case, so mapped commands still reach their handlers.
BOOL D_CheckAudioSource2Ch::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (GetSafeHwnd() && code == BN_CLICKED) {
        if (id == IDC_CHECK) {
            if (IsDlgButtonChecked(IDC_CHECK) == BST_CHECKED) {
                m_Check = 1;
                MonitorOn();
            } else {
                MonitorOff();
            }
        } else if (id == IDC_MUTE) {
            // Only bit 7 changes and the level survives: 0x85 becomes 0x05 when the box is ticked.
            m_Volume = static_cast<BYTE>(IsDlgButtonChecked(IDC_MUTE) == BST_CHECKED ? m_Volume & ~0x80
                                                                                     : m_Volume | 0x80);
        }
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_CheckAudioSource2Ch::OnProcess() {
    const int selected = List(IDC_PROCESS).GetCurSel();
    // -1 means that nothing is selected, and choosing the same process again needs no refresh.
    if (selected < 0 || selected == m_Process) return;
    m_Process = selected;
    // Channel and mode are kept per process, so edits to the previous process are not lost when
    // the lists switch.
    List(IDC_CHANNEL).SetCurSel(m_Channel[m_Process]);
    List(IDC_SOUND).SetCurSel(m_Mode[m_Process]);
    const bool digital = (m_Flags >> (1 + m_Process)) & 1;
    Enable({IDC_CHANNEL}, digital);
    List(IDC_INPUT).SetCurSel(digital ? 1 : 0);
    ShowDelay();
}

void D_CheckAudioSource2Ch::OnInput() {
    const int selected = List(IDC_INPUT).GetCurSel();
    if (selected < 0) return;
    // Only the current process's bit is touched, 0x10 for process 3, so the output bit and the
    // other inputs stay.
    const BYTE bit = static_cast<BYTE>(1 << (1 + m_Process));
    m_Flags = static_cast<BYTE>(selected == 1 ? m_Flags | bit : m_Flags & ~bit);
    Enable({IDC_CHANNEL}, selected == 1);
}

void D_CheckAudioSource2Ch::OnOutput() {
    const int selected = List(IDC_OUTPUT).GetCurSel();
    if (selected >= 0) m_Flags = static_cast<BYTE>(selected == 1 ? m_Flags | 1 : m_Flags & ~1);
}

void D_CheckAudioSource2Ch::OnChannel() {
    const int selected = List(IDC_CHANNEL).GetCurSel();
    if (selected >= 0) m_Channel[m_Process] = static_cast<BYTE>(selected);
}

void D_CheckAudioSource2Ch::OnSound() {
    const int selected = List(IDC_SOUND).GetCurSel();
    if (selected >= 0) m_Mode[m_Process] = static_cast<BYTE>(selected);
}

void D_CheckAudioSource2Ch::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    // A message without a control comes from a scroll bar of the window itself, which stands for
    // none of the three values.
    if (!bar) return;
    int lower = 0, upper = 0;
    bar->GetScrollRange(&lower, &upper);
    const int p = ScrollPosition(code, static_cast<int>(pos), bar->GetScrollPos(), 1, 2, lower, upper);
    bar->SetScrollPos(p, TRUE);
    // The bars are told apart by window handle, since GetDlgItem need not return the same object
    // as the message carries.
    const HWND hwnd = bar->GetSafeHwnd();
    if (hwnd == Bar(IDC_DELAY_BAR).GetSafeHwnd()) {
        // A thumb that did not move leaves the delay word and its text alone.
        if (p == Delay(m_Process)) return;
        audiomon::SetDelayWord(m_Delays, std::clamp(m_Process, 0, 7), static_cast<WORD>(p));
        SetDlgItemText(IDC_DELAY_TEXT, CFormat("%d", static_cast<int>(p * 18.8888 + 0.5)));
    } else if (hwnd == Bar(IDC_VOLUME_BAR).GetSafeHwnd()) {
        if (p == (m_Volume & 0x0F)) return;
        // The upper nibble, with the mute bit, is kept: 0x83 moved to 5 becomes 0x85. The bar's
        // range of 0 to 9 fits the lower nibble.
        m_Volume = static_cast<BYTE>((m_Volume & 0xF0) | p);
        SetDlgItemText(IDC_VOLUME_TEXT, CFormat("%d", p));
    } else if (hwnd == Bar(IDC_FADE_BAR).GetSafeHwnd()) {
        if (p == ((m_Fade & 0xFF) >> 4)) return;
        m_Fade = static_cast<WORD>((m_Fade & ~0xF0) | (p << 4));
        // Goes straight into the record, while delay and volume wait in members until OK.
        audiomon::SetAudioFadeIn(Module(), m_Fade);
        SetDlgItemText(IDC_FADE_TEXT, CFormat("%d", p));
    } else {
        return;
    }
    Default();
}

// The 12-byte form with the four source bytes, which this module requires in every product mode.
void D_CheckAudioSource2Ch::Send(int process, BYTE check, BYTE flags, BYTE volume, const BYTE* delays,
                                 const BYTE* sources) {
    SetCursor(LoadAppCursor(kBusyCursor));
    unsigned short words[8];
    // The delays are held as a byte block, but the command takes eight words, so each is
    // converted.
    for (int i = 0; i < 8; ++i)
        words[i] = audiomon::DelayWord(delays, i);
    BYTE bytes[4];
    // The command is handed a local copy, so the caller's array, which may be the saved opening
    // set, cannot change.
    std::memcpy(bytes, sources, sizeof bytes);
    CZOL_Net& net = G_ZOLNet[m_nCom];
    net.RUV_AudioMonitor_8000(m_nID, process, check, flags, volume, words, 0, bytes);
    if (G_ProductMode == 2) net.RUV_ANY(m_nID, kTypeSetting, Module().B_ExtOutput, 0);
}

// Leaves the record's monitor fields alone; m_Sent then tells OnCancel that the module may hold
// values the record does not.
void D_CheckAudioSource2Ch::OnUpdate() {
    BYTE sources[4];
    for (int p = 0; p < 4; ++p)
        sources[p] = SourceByte(m_Channel[p], m_Mode[p]);
    Send(m_Process, m_Check, m_Flags, m_Volume, m_Delays, sources);
    m_Sent = true;
}

void D_CheckAudioSource2Ch::OnOK() {
    tmodule& m = Module();
    BYTE& stored = audiomon::AudioProcess(m, m_nSID);
    BYTE sources[4];
    for (int p = 0; p < 4; ++p)
        sources[p] = SourceByte(m_Channel[p], m_Mode[p]);
    // With process 2 switched off, older firmware stores 4 and forgets the process, while newer
    // firmware stores 6 and finds process 2 again at the next opening.
    if (m_Firmware < kProcessBitsDate) {
        stored = static_cast<BYTE>(m_Check == 1 ? m_Process : 4);
    } else {
        stored = static_cast<BYTE>(m_Process | (m_Check == 1 ? 0 : kOffBit));
        for (int p = 0; p < 4; ++p)
            m.B_AudioChannel[m_nSID][p] =
                static_cast<BYTE>((m.B_AudioChannel[m_nSID][p] & 0xF0) | sources[p]);
    }
    m.B_AudioVolume = m_Volume;
    m.B_AudioSwitch = m_Flags;
    std::memcpy(m.B_AudioDelay, m_Delays, sizeof m.B_AudioDelay);
    Send(m_Process, m_Check, m_Flags, m_Volume, m_Delays, sources);
    CDialog::OnOK();
}

// The fade-in the bar wrote goes back whether or not an Update sent it; after an Update the module
// gets everything found at opening.
void D_CheckAudioSource2Ch::OnCancel() {
    tmodule& m = Module();
    audiomon::SetAudioFadeIn(m, m_SavedFade);
    if (m_Sent) {
        // The record is put back and the same opening values are then sent, so that both sides
        // start again from what the dialog found.
        std::memcpy(m.B_AudioDelay, m_SavedDelays, sizeof m.B_AudioDelay);
        m.B_AudioSwitch = m_SavedFlags;
        m.B_AudioVolume = m_SavedVolume;
        audiomon::AudioProcess(m, m_nSID) = m_SavedProcess;
        std::memcpy(m.B_AudioChannel[m_nSID], m_OpeningSources, sizeof m_OpeningSources);
        Send(m_SavedProcess, m_SavedCheck, m_SavedFlags, m_SavedVolume, m_SavedDelays, m_OpeningSources);
    }
    CDialog::OnCancel();
}
