// The Check Audio Source dialog: its controls, the shared helpers and the common part of the opening.
#include "audio/check_audio_source.h"

#include <algorithm>
#include <cstring>

#include "audio/frame_rate_family.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/meter_fields.h"
#include "moduledb/tables/name_tables.h"
#include "platform/c_number_text.h"
#include "platform/ddx.h"

namespace {

// Opens the dialog for one output of one module and supplies the helpers its handlers share.
// OnInitDialog reads both firmware dates, fills the fixed lists, loads the delay block into
// m_Delay and then hands over to one opening routine chosen by module type and product mode. The
// predicates answer from the module record, the firmware dates and the global mode, so those that
// test a date mean something only after that read. The Show helpers bring the controls in line
// with values held in members or passed in.
constexpr int kBrennicMode = 3;
constexpr int kFamily15DelayMax = 16376;
constexpr DWORD kSoundUBDate = 0x2007121F;
constexpr DWORD kHalvard2SeriesDate = 0x20110531;
constexpr BYTE kAESSource = 16; // meters 3-4 fed from the AES / AA input

} // namespace

// Out-of-range arguments are pulled to the nearest valid index, because Module() uses link and id
// on G_Module without a further check; a link of -1 becomes 0.
D_CheckAudioSource::D_CheckAudioSource(CWnd* parent, int link, int id, int sid)
    : CDialog(IDD, parent), m_nCom(std::clamp(link, 0, kLinkSlots - 1)),
      m_nID(std::clamp(id, 0, kModuleIDs - 1)), m_nSID(std::clamp(sid, 0, kOutputs - 1)) {}

void D_CheckAudioSource::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MUTE, m_Mute);
    DDX_Control(pDX, IDC_VOLUME_BAR, m_VolumeBar);
    DDX_Control(pDX, IDC_VOLUME_TEXT, m_VolumeText);
    DDX_Control(pDX, IDC_SOUND_LABEL, m_SoundLabel);
    DDX_Control(pDX, IDC_SOUND, m_SoundCombo);
    DDX_Control(pDX, IDC_DELAY_BAR, m_DelayBar);
    DDX_Control(pDX, IDC_DELAY_TEXT, m_DelayText);
    DDX_Control(pDX, IDC_CHANNEL_LABEL, m_ChannelLabel);
    DDX_Control(pDX, IDC_PROCESS_LABEL, m_ProcessLabel);
    DDX_Control(pDX, IDC_METER_LABEL, m_MeterLabel);
    DDX_Control(pDX, IDC_PROCESS, m_ProcessCombo);
    DDX_Control(pDX, IDC_CHECK, m_Check);
    DDX_Control(pDX, IDC_METER_PAIR, m_MeterPairCombo);
    DDX_Control(pDX, IDC_CHANNEL, m_ChannelCombo);
    DDX_Control(pDX, IDC_UPDATE, m_Update);
}

const MessageMap* D_CheckAudioSource::GetMessageMap() const {
    // Built once, on the first call, and kept from then on, so the returned pointer stays valid.
    // Messages not listed here are left to the CDialog map passed first.
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnCommand<&D_CheckAudioSource::OnChannelChange>(IDC_CHANNEL, CBN_SELCHANGE),
            OnCommand<&D_CheckAudioSource::OnMeterPairChange>(IDC_METER_PAIR, CBN_SELCHANGE),
            OnCommand<&D_CheckAudioSource::OnProcessChange>(IDC_PROCESS, CBN_SELCHANGE),
            OnCommand<&D_CheckAudioSource::OnSoundChange>(IDC_SOUND, CBN_SELCHANGE),
            OnMessage<WM_HSCROLL, &D_CheckAudioSource::OnHScroll>(),
            OnCommand<&D_CheckAudioSource::OnUpdate>(IDC_UPDATE),
        }};
    return &map;
}

tmodule& D_CheckAudioSource::Module() const {
    return G_Module[m_nCom][m_nID];
}

int D_CheckAudioSource::Type() const {
    return Module().I_Style;
}

bool D_CheckAudioSource::Brennic() const {
    return G_ProductMode == kBrennicMode;
}

bool D_CheckAudioSource::Halvard4H2U() const {
    const BYTE s = Module().B_SubType;
    return s == 0x40 || s == 0x41;
}

bool D_CheckAudioSource::Halvard2Series() const {
    const BYTE s = Module().B_SubType;
    return (s == 16 || s == 18 || s == 20) && m_FirmwareDate >= kHalvard2SeriesDate;
}

// Product mode 2 with the audio following the image shown full screen on output 0.
bool D_CheckAudioSource::FullScreenFollows() const {
    const tmodule& m = Module();
    return G_ProductMode == 2 && m.FollowFullScreen() && m.B_FullScreen[0] != 0;
}

bool D_CheckAudioSource::FixedChannelModel() const {
    const tmodule& m = Module();
    return !audiomon::DigitalInput(m, m_nSID) &&
           (audiomon::OptionA(m, m_nSID) || audiomon::OptionD(m, m_nSID));
}

bool D_CheckAudioSource::AnalogOptionModel() const {
    // Looks at slot 0 whatever m_nSID is, unlike FixedChannelModel. Masking with 0x7F ignores bit
    // 7 of the style, so 0x8F counts as 15 too.
    const tmodule& m = Module();
    return (m.I_Style & 0x7F) == 15 && audiomon::AudioPresent(m, 0) && !audiomon::DigitalInput(m, 0) &&
           (audiomon::OptionA(m, 0) || audiomon::OptionD(m, 0));
}

bool D_CheckAudioSource::SoundFirmware() const {
    return m_UBFirmwareDate > kSoundUBDate && (Type() & 0x7F) == 15;
}

bool D_CheckAudioSource::CurrentSubType0x40() const {
    // Asks about the module selected in G_V, which need not be the one this dialog was opened for.
    // Bit 7 of the subtype is dropped, so 0xC0 matches as well.
    const int link = std::clamp(G_V.G_nCom, 0, kLinkSlots - 1), id = std::clamp(G_V.G_nID, 0, kModuleIDs - 1);
    return (G_Module[link][id].B_SubType & 0x7F) == 0x40;
}

bool D_CheckAudioSource::GroupFullScreen() const {
    const int g = Module().B_GroupIndex[0];
    // The bound is tested first, so a group number past the end of the table reads nothing and
    // counts as not full screen.
    return g < kMaxGroups && G_GroupFullScreen[g] == 1;
}

// Meters 3-4 of the monitored process show the AES / AA input: no channel to choose.
bool D_CheckAudioSource::Meters34FromAES() const {
    return m_nMeterPair == 1 &&
           meter::M34Group(Module().B_Image[0][std::clamp(m_nProcess, 0, 3)]) == kAESSource;
}

WORD D_CheckAudioSource::DelayWord(int i) const {
    // An index outside 0 to 7 reads the nearest end word, and SetDelayWord treats its index the
    // same way.
    return audiomon::DelayWord(m_Delay, std::clamp(i, 0, 7));
}

void D_CheckAudioSource::SetDelayWord(int i, WORD w) {
    audiomon::SetDelayWord(m_Delay, std::clamp(i, 0, 7), w);
}

void D_CheckAudioSource::Enable(std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        EnableDlgItem(id, on ? TRUE : FALSE);
}

void D_CheckAudioSource::FillSound() {
    m_SoundCombo.ResetContent();
    for (const char* s : {"Stereo", "Mono Left", "Mono Right"})
        m_SoundCombo.AddString(s);
}

void D_CheckAudioSource::FillMasterChannels() {
    m_ChannelCombo.ResetContent();
    for (const std::string& name : G_AudioMasterName)
        m_ChannelCombo.AddString(name);
}

// Bits 2-3: 0 Stereo, 4 Mono Left, 12 Mono Right; other values select nothing.
void D_CheckAudioSource::SelectFamily15Sound(BYTE sound) {
    const int bits = sound & 0x0C;
    // The remaining value, 8, gives -1, which clears the selection.
    m_SoundCombo.SetCurSel(bits == 0 ? 0 : bits == 4 ? 1 : bits == 12 ? 2 : -1);
}

void D_CheckAudioSource::ShowDelay(int position, const std::string& text) {
    m_DelayBar.SetScrollPos(position, TRUE);
    m_DelayText.SetWindowText(text);
}

// The family-17 delay of the process: steps in milliseconds, or steps x 17 as the 2-series' "HDMI OUT"
// shows it on opening.
void D_CheckAudioSource::ShowStepDelay(bool times17) {
    const int step = DelayWord(m_nProcess);
    ShowDelay(step, CFormat("%d", times17 ? step * 17 : StepDelay(step)));
    // Keeps the raw step, not the figure displayed, whichever conversion was used.
    m_nDelayShown = static_cast<WORD>(step);
}

void D_CheckAudioSource::ShowVolume(int level) {
    m_VolumeBar.SetScrollPos(level, TRUE);
    m_VolumeText.SetWindowText(CFormat("%d", level));
}

void D_CheckAudioSource::ShowFadeIn(WORD word) {
    // The seconds sit in bits 4-7: 0x0130 is cut to 0x30 and shown as 3.
    const int seconds = (word & 0xFF) >> 4;
    if (auto* bar = static_cast<CScrollBar*>(GetDlgItem(IDC_FADE_BAR))) {
        bar->SetScrollRange(0, 4, FALSE);
        bar->SetScrollPos(seconds, TRUE);
    }
    SetDlgItemText(IDC_FADE_TEXT, CFormat("%d", seconds));
}

// Converts delay steps to the displayed figure piece by piece. 95 and 96 are fixed so that the
// text reads 2.000 and 2.010; the top of the range, 16376, takes the last factor and shows as
// 340.997.
double D_CheckAudioSource::Family15Delay(int v) {
    if (v <= 31) return v * 0.02129;
    if (v <= 47) return v * 0.0212766;
    if (v <= 94) return v * 0.0210526;
    if (v == 95) return 2.0;
    if (v == 96) return 2.01;
    return v * 0.020823;
}

int D_CheckAudioSource::StepDelay(int step) {
    // Adding 0.5 before the cut to int rounds to the nearest value: step 9 gives 169.9992 and
    // shows as 170.
    return static_cast<int>(step * 18.8888 + 0.5);
}

// The frame-rate family of the monitored process's signal. With `controls`, the radios follow it
// (at opening a failed read leaves them as they are). Returns false when the signal could not be read.
bool D_CheckAudioSource::RateRadioUpdate(bool controls, bool opening) {
    // Cleared before the read, so a failed read leaves 0 and SendProcessFamilies then keeps the
    // rate bit as it is.
    m_nRateFamily = 0;
    BYTE types[8] = {};
    const bool read = G_ZOLNet[m_nCom].RUV_Check_SignalType(m_nID, types, 0) != 0;
    const BYTE s = types[std::clamp(m_nProcess, 0, 3)];
    const int family = frame_rate::Family(read, s);
    if (family == 0) {
        // A signal that was read but has no family returns true with the radios greyed; only a
        // failed read at opening skips the greying.
        if (controls && (read || !opening)) Enable({IDC_RATE_FIRST, IDC_RATE_SECOND}, false);
        return read;
    }
    m_nRateFamily = family;
    if (!controls) return true;
    // Such a signal forces the first radio, whatever was chosen before.
    if (frame_rate::IntegerOnly(s)) m_nRate = 0;
    if (family > 1) {
        Enable({IDC_RATE_FIRST, IDC_RATE_SECOND}, true);
        SetDlgItemText(IDC_RATE_FIRST, frame_rate::FirstCaption(family));
        SetDlgItemText(IDC_RATE_SECOND, frame_rate::SecondCaption(family));
    }
    CheckRadioButton(IDC_RATE_FIRST, IDC_RATE_SECOND, m_nRate == 0 ? IDC_RATE_FIRST : IDC_RATE_SECOND);
    // Family 1 offers no choice: the radio is still checked to show the rate, then both are
    // greyed.
    if (family == 1) Enable({IDC_RATE_FIRST, IDC_RATE_SECOND}, false);
    return true;
}

BOOL D_CheckAudioSource::OnInitDialog() {
    // The base call comes first because it runs DoDataExchange, which attaches the control members
    // used below.
    CDialog::OnInitDialog();
    tmodule& m = Module();
    CZOL_Net& net = G_ZOLNet[m_nCom];
    unsigned long date = 0;
    net.GetBIOSver(m_nID, &date);
    m_FirmwareDate = static_cast<DWORD>(date);
    // Reset so that the first date cannot pass for the second if the call leaves the variable
    // unwritten.
    date = 0;
    net.GetUBBIOSver(m_nID, &date);
    m_UBFirmwareDate = static_cast<DWORD>(date);
    // The template's lists.
    for (const char* p : {"Process 1", "Process 2", "Process 3", "Process 4"})
        m_ProcessCombo.AddString(p);
    for (const char* p : {"Meter 1 Meter 2", "Meter 3 Meter 4"})
        m_MeterPairCombo.AddString(p);

    Enable({IDC_SOUND, IDC_SOUND_LABEL, IDC_VOLUME_TEXT, IDC_VOLUME_BAR, IDC_FADE_TEXT, IDC_FADE_BAR}, false);
    // The sound controls were greyed just above and come back only where the firmware date and the
    // type allow it.
    if (SoundFirmware()) {
        Enable({IDC_SOUND, IDC_SOUND_LABEL}, true);
        m_Sound = m.B_SoundMode;
    }
    // The family-15 range and figure are set for each type here, ahead of the type-specific
    // opening.
    m_DelayBar.SetScrollRange(0, kFamily15DelayMax, FALSE);
    const WORD v = audiomon::BigEndianDelay(m.B_AudioDelay);
    ShowDelay(v, CFormat("%.3f", Family15Delay(v)));
    m_nDelayShown = v;
    // Working copy of the delay block: SetDelayWord edits this one, and the record keeps its own
    // values until OK stores them.
    std::memcpy(m_Delay, m.B_AudioDelay, sizeof m_Delay);
    m_bUpdated = 0;
    m_nRateFamily = 0;
    m_bFixedChannel = 0;

    // The order decides overlaps: types 19 and 18 win over product mode 3, which in turn is tested
    // before type 17. Any type not named ends in the family-15 opening.
    if (Type() == 19)
        OpenTEQ();
    else if (Type() == 18)
        OpenOstrell();
    else if (Brennic())
        OpenBrennic();
    else if (Type() == 17)
        OpenZOL8000();
    else
        OpenFamily15();
    return TRUE;
}
