// The alarm dialog: opening, capability gates, interlocks and response-time bars.
#include "audio/alarm_dialog.h"

#include <algorithm>
#include <cmath>

#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/c_number_text.h"
#include "platform/scroll_position.h"
#include "platform/user_dialogs.h"

namespace {

constexpr int kModule = 1641, kProcess = 1627;
// These four ids must stay consecutive and in this order: the message map routes kVideo to kCC as
// one range, and OnKind subtracts kVideo to get the kind index, so 1632 gives 3.
constexpr int kVideo = 1629, kAudio = 1630, kVChip = 1631, kCC = 1632;
constexpr int kNoMotion = 1951, kVideoBlack = 1728, kSignalType = 1874;
constexpr int kFontRadio = 1875, kBackRadio = 1876, kBackSwatch = 1878, kPalette = 1879;
constexpr int kFontButton = 2235, kBackButton = 1832;
constexpr int kLockVideo = 1997, kLockCC = 2000, kLockAudio = 2001, kSingleMeter = 2150;
// Indexed by kind: 0 video, 1 audio, 2 V-chip, 3 close caption. The ids follow no usable
// arithmetic (the last red box is 1690, the last flash box 1652), so code has to look them up
// here.
constexpr int kRed[4] = {1689, 1647, 1649, 1690}, kFlash[4] = {1646, 1648, 1650, 1652},
              kGPO[4] = {1691, 1692, 1693, 1694};
constexpr int kKindBox[4] = {kVideo, kAudio, kVChip, kCC};
constexpr int kTimeBar[4] = {1653, 1654, 1655, 1656}, kTimeText[4] = {1553, 1554, 1555, 1556};
constexpr int kSignalInBar = 1659, kSignalInText = 1559, kNoMotionBar = 1660, kNoMotionText = 1560;
constexpr int kVideoBlackBar = 1661, kVideoBlackText = 1561;
constexpr int kThresholdBar = 1657, kThresholdText = 1557, kAreaBar = 1658, kAreaText = 1558;

// An index outside 0 to 15 reads as a clear bit, so a negative or too large image number never
// causes an invalid shift. For example, Bit(0x12, 4) shifts to 1 and gives true, while Bit(0x12,
// 16) gives false.
bool Bit(unsigned value, int bit) {
    return bit >= 0 && bit < 16 && (value >> bit & 1) != 0;
}

} // namespace

// Link, module id and output are clamped here, which is what lets Module() index G_Module without
// a check. The image is kept exactly as passed, so code that uses it as an index has to test
// ImageInRange first.
D_Alarm::D_Alarm(CWnd* parent, int link, int id, int mode, int image, int sid)
    : CDialog(IDD, parent), m_nCom(std::clamp(link, 0, kLinkSlots - 1)),
      m_nID(std::clamp(id, 0, kModuleIDs - 1)), m_nSID(std::clamp(sid, 0, kOutputs - 1)), m_nImage(image),
      m_nMode(mode) {}

const MessageMap* D_Alarm::GetMessageMap() const {
    // Built once on first use and shared by every instance. The reaction range 1646 to 1652 also
    // takes in 1651, which is in none of the id tables, so OnReaction ignores it. The locks need
    // two ranges because 1998 and 1999 lie between the video lock and the other two.
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_PAINT, &D_Alarm::OnPaint>(),
                                    OnMessage<WM_LBUTTONDOWN, &D_Alarm::OnLButtonDown>(),
                                    OnMessage<WM_HSCROLL, &D_Alarm::OnHScroll>(),
                                    OnCommand<&D_Alarm::OnModuleSwitch>(kModule),
                                    OnCommand<&D_Alarm::OnProcessSwitch>(kProcess),
                                    OnCommandRange<&D_Alarm::OnKind>(kVideo, kCC),
                                    OnCommandRange<&D_Alarm::OnReaction>(1646, 1652),
                                    OnCommandRange<&D_Alarm::OnReaction>(1689, 1694),
                                    OnCommand<&D_Alarm::OnVideoBlack>(kVideoBlack),
                                    OnCommand<&D_Alarm::OnSignalType>(kSignalType),
                                    OnCommand<&D_Alarm::OnNoMotion>(kNoMotion),
                                    OnCommandRange<&D_Alarm::OnTarget>(kFontRadio, kBackRadio),
                                    OnCommandRange<&D_Alarm::OnLock>(kLockVideo, kLockVideo),
                                    OnCommandRange<&D_Alarm::OnLock>(kLockCC, kLockAudio),
                                    OnCommand<&D_Alarm::OnFontColor>(kFontButton),
                                    OnCommand<&D_Alarm::OnBackColor>(kBackButton),
                                }};
    return &map;
}

tmodule& D_Alarm::Module() const {
    return G_Module[m_nCom][m_nID];
}
int D_Alarm::Type() const {
    return Module().I_Style;
}
// Family 17 has eight images per output, the others four. A negative or larger image fails, and
// OnInitDialog then skips the per-image settings altogether.
bool D_Alarm::ImageInRange() const {
    return m_nImage >= 0 && m_nImage < (Family() == 17 ? 8 : 4);
}
BYTE D_Alarm::AudioPresent() const {
    return AudioBoardPresent(Module(), m_nSID);
}
BYTE D_Alarm::InputKind0() const {
    return InputBoardKind(Module(), 0);
}
// Looks at the input board of the dialog's own output, whereas InputKind0 looks at board 0. All
// three conditions must hold: board kind 1, a zero option byte and feature bit 2 set. Firmware age
// is not tested here; callers add that gate themselves.
bool D_Alarm::VideoBlackCapable() const {
    const tmodule& m = Module();
    return InputBoardKind(m, m_nSID) == 1 && m.B_OptionByte == 0 && (m.B_FeatureBits & 4) != 0;
}
// Decides whether video black gets a response-time bar of its own. The date test is strict, so
// firmware reporting exactly 0x20090817 does not qualify. The audio board is the one at index 0,
// not the one for this output.
bool D_Alarm::SeparateVideoBlackTime() const {
    const tmodule& m = Module();
    return Family() == 15 && m_FirmwareDate > 0x20090817 && m.B_OptionByte == 0 &&
           AudioBoardPresent(m, 0) == 1;
}
bool D_Alarm::SeparateNoMotionTime() const {
    return Family() == 15 && m_FirmwareDate > 0x20090817 && InputKind0() != 0;
}

// The handlers work by layering these calls: a broad enable or disable first, then narrower rules
// over it. The last call for an id wins, so reordering calls in a handler changes which controls
// end up usable.
void D_Alarm::En(std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        EnableDlgItem(id, on ? TRUE : FALSE);
}
void D_Alarm::Chk(std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        CheckDlgButton(id, on ? 1 : 0);
}

// Only greys the controls out. Check marks and the working copy stay as they are, so switching the
// module or process on again brings the earlier choices back. The threshold and area controls are
// not in the list; callers deal with those.
void D_Alarm::DisableReactions() {
    En({1689, 1646, 1647, 1648, 1649, 1650, 1690, 1652, 1691, 1692, 1693, 1694, 1553,        1554,
        1555, 1556, 1653, 1654, 1655, 1656, 1560, 1660, 1561, 1661, 1559, 1659, kSingleMeter},
       false);
}

// The broad step: it enables all four rows whatever the kind boxes say, so the narrower rules have
// to run after it. The single-meter box is left out, since KindRowRefresh decides that one.
void D_Alarm::EnableReactions() {
    En({1689, 1646, 1647, 1648, 1649, 1650, 1690, 1652, 1691, 1692,
        1693, 1694, 1553, 1554, 1555, 1556, 1653, 1654, 1655, 1656},
       true);
    if (Family() == 15 && m_FirmwareDate > 0x20090301) En({1559, 1659}, true);
    // On older firmware or other families these two are left in their current state, while the
    // video-black pair below is set either way.
    if (Family() == 15 && m_FirmwareDate > 0x20090817) En({1560, 1660}, InputKind0() != 0);
    En({1561, 1661}, SeparateVideoBlackTime());
}

// The threshold is held in hundredths and may have a fraction. The bar takes only the whole part:
// 35.14 puts the thumb at 35 and shows 0.35.
void D_Alarm::ShowDetector() {
    En({kThresholdText, kThresholdBar, kAreaText, kAreaBar}, true);
    SetBar(kThresholdBar, 0, 70, static_cast<int>(m_Threshold));
    SetBar(kAreaBar, 0, 100, m_Area);
    SetDlgItemText(kThresholdText, CFormat("%.2f", m_Threshold * 0.01));
    SetDlgItemText(kAreaText, CFormat("%d", m_Area));
}

// The bound is exclusive, and callers pass different ones. The early return leaves the controls
// untouched, so callers must have disabled them beforehand, as both switch handlers do in their
// first En call.
void D_Alarm::EnableVideoBlack(DWORD bound) {
    if (m_FirmwareDate <= bound || !VideoBlackCapable()) return;
    En({kVideoBlack}, true);
    if (!m_VideoBlackOn) return;
    Chk({kVideoBlack}, true);
    ShowDetector();
    En({1561, 1661}, SeparateVideoBlackTime());
}

// With close caption present, the response-time controls 1556 and 1656 are deliberately not part
// of the enable list; Tail turns them off after each click in any case.
void D_Alarm::CloseCaptionRule() {
    if (Module().B_CCPresent) {
        En({kCC, 1690, 1652, 1694}, true);
    } else {
        En({kCC, 1690, 1652, 1694, 1556, 1656}, false);
    }
}

// Clears the boxes on screen only. m_KindSwitch and the reaction arrays keep their values.
void D_Alarm::NoAudioRule() {
    if (AudioPresent() != 0) return;
    En({kAudio, 1647, 1648, 1692, 1554, 1654}, false);
    Chk({kAudio, 1647, 1648, 1692}, false);
}

// Reads the audio box from the screen, so the check marks must already be restored when this runs.
// Once audio is ticked, product mode 3 loses the reactions and the response time, while subtype 65
// loses only the reactions. Other subtypes have the whole audio row off, ticked or not.
void D_Alarm::Family17AudioRule() {
    if (!Type17New()) return;
    const bool audioOn = IsDlgButtonChecked(kAudio) != 0;
    if (G_ProductMode == 3) {
        En({kAudio}, true);
        if (audioOn) {
            En({1647, 1648, 1692, 1554, 1654}, false);
            Chk({1647, 1648, 1692}, false);
        }
    } else if (Module().B_SubType == 65) {
        En({kAudio}, true);
        if (audioOn) {
            En({1647, 1648, 1692}, false);
            Chk({1647, 1648, 1692}, false);
            En({1554, 1654}, true);
        }
    } else {
        En({kAudio, 1647, 1648, 1692, 1554, 1654}, false);
        Chk({kAudio, 1647, 1648, 1692}, false);
    }
}

// Takes its input from the video and audio check boxes, not from m_KindSwitch, so callers must set
// the boxes first. It then enables or disables whatever depends on them, by module type. A type
// that matches no branch gets only the audio-board rule at the end.
void D_Alarm::KindRowRefresh() {
    const bool video = IsDlgButtonChecked(kVideo) != 0, audio = IsDlgButtonChecked(kAudio) != 0;
    const tmodule& m = Module();
    const int image = m_nImage;
    if (Type() == 20) {
        En({kLockVideo, 1689, 1646, 1691, 1553, 1653}, video);
        // These two locks can't be edited on type 20, but their stored state is still shown as a
        // check mark.
        En({kLockCC, kLockAudio}, false);
        if (m_LockState[0]) Chk({kLockVideo}, true);
        if (m_LockState[1]) Chk({kLockCC}, true);
        if (m_LockState[2]) Chk({kLockAudio}, true);
        En({1560, 1660, 1561, 1661}, false);
    } else if (Type17New()) {
        if (G_ProductMode == 3) {
            if (video) {
                En({kLockVideo}, false);
                En({1553, 1653}, true);
            } else {
                En({kLockVideo, 1689, 1646, 1691, 1553, 1653}, false);
            }
            if (!audio) En({1647, 1648, 1692}, false);
            En({kLockAudio, 1559, 1659, 1554, 1654, kSingleMeter}, false);
        } else if (m.B_SubType == 65) {
            // The order of the two tests matters. Video on enables the audio time 1554 and 1654 as
            // well, and the audio test below then has the final say: with video ticked and audio
            // not, they end up disabled.
            if (video) {
                En({kLockVideo}, false);
                En({1553, 1653, 1559, 1659, 1554, 1654}, true);
            } else {
                En({kLockVideo, 1689, 1646, 1691, 1553, 1653}, false);
            }
            if (!audio) {
                En({kLockAudio, 1647, 1648, 1692, 1559, 1659, 1554, 1654, kSingleMeter}, false);
            } else {
                En({kLockAudio, 1647, 1648, 1692}, false);
                En({1559, 1659, 1554, 1654, kSingleMeter}, true);
                Chk({kSingleMeter}, ImageInRange() && Bit(m.B_Alarm_NoAudioSingleMeter[0], image));
            }
        } else {
            if (video)
                En({1553, 1653}, true);
            else
                En({1689, 1646, 1691, 1553, 1653, kAudio, 1647, 1648, 1692, 1554, 1654}, false);
            En({kLockVideo, kLockAudio}, false);
        }
        // Applies to all three variants above, so the video border, flash and GPO boxes stay off
        // on this type even while video is ticked.
        En({1689, 1646, 1691, kLockCC, 1560, 1660, 1561, 1661}, false);
    } else if (Family() == 15) {
        if (video) {
            En({1689, 1646, 1691, 1553, 1653}, true);
            if (InputKind0() != 0)
                En({kNoMotion}, true);
            else
                En({kNoMotion, 1560, 1660}, false);
            // Needs both the firmware gate and the board capability. The detector controls also
            // need the working copy to say detection is on; otherwise only the check box itself
            // becomes usable.
            const bool black = m_FirmwareDate > 0x20071100 && VideoBlackCapable();
            En({kVideoBlack}, black);
            if (black && m_VideoBlackOn) {
                En({kThresholdText, kThresholdBar, kAreaText, kAreaBar}, true);
                En({1561, 1661}, SeparateVideoBlackTime());
            } else {
                En({kThresholdText, kThresholdBar, kAreaText, kAreaBar, 1561, 1661}, false);
            }
            // Overrides the block above: without a separate no-motion time, the video-black time
            // 1561 and 1661 is switched off too, even if it was enabled a moment ago.
            if (SeparateNoMotionTime())
                En({1560, 1660}, true);
            else
                En({1560, 1660, 1561, 1661}, false);
        } else {
            En({1689, 1646, 1691, 1553, 1653, kNoMotion, 1560, 1660, 1561, 1661, kVideoBlack, kThresholdText,
                kThresholdBar, kAreaText, kAreaBar},
               false);
        }
        if (audio) {
            En({1647, 1648, 1692, 1554, 1654}, true);
            // Each audio extra has its own firmware gate: the signal-in time comes first, the
            // single-meter box only with a later date.
            if (m_FirmwareDate > 0x20090301) En({1559, 1659}, true);
            if (m_FirmwareDate > 0x20090714) {
                En({kSingleMeter}, true);
                Chk({kSingleMeter}, ImageInRange() && Bit(m.B_Alarm_NoAudioSingleMeter[0], image));
            }
        } else {
            En({1647, 1648, 1692, 1554, 1654, 1559, 1659, kSingleMeter}, false);
        }
    }
    // Stands last so that a missing audio board beats whatever the type branches enabled.
    if (AudioPresent() == 0) {
        En({kAudio, 1647, 1648, 1692, 1554, 1654, 1559, 1659}, false);
        Chk({kAudio, 1647, 1648, 1692}, false);
        if (G_ProductMode != 3) En({kSingleMeter}, false);
    }
}

// Puts the stored choices back on screen. The close caption row is included whether or not it is
// present, since enabling is decided elsewhere. The no-motion flag is inverted: the box is ticked
// when m_NoMotionOff is 0.
void D_Alarm::CheckFromWorkingCopy() {
    for (int k = 0; k < 4; ++k) {
        Chk({kKindBox[k]}, m_KindSwitch[k] != 0);
        Chk({kRed[k]}, m_BorderRed[k] != 0);
        Chk({kFlash[k]}, m_BorderFlash[k] != 0);
        Chk({kGPO[k]}, m_GPO[k] != 0);
    }
    Chk({kNoMotion}, m_NoMotionOff == 0);
}

// The final word after each button click. Handlers may therefore enable the V-chip row in passing,
// as OnProcessSwitch does, and it still ends up disabled. On type 20 this leaves only the video
// row usable.
void D_Alarm::Tail() {
    En({kVChip, 1649, 1650, 1693, 1555, 1655, 1556, 1656}, false);
    if (Module().B_CCPresent == 0) En({kCC, 1690, 1652, 1694}, false);
    if (Type() == 20) {
        En({1692, 1693, 1694, kAudio, 1647, 1648, 1554, 1654}, false);
        Chk({kAudio, 1647, 1648}, false);
    }
}

// The base call runs the matching handler first, so Tail corrects what the handler left behind. OK
// and Cancel are excluded because they end the dialog, and the handle test covers a window
// destroyed while the click was handled.
BOOL D_Alarm::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    const BOOL handled = CDialog::OnCmdMsg(id, code, extra, handlerInfo);
    if (code == BN_CLICKED && id != IDOK && id != IDCANCEL && GetSafeHwnd()) Tail();
    return handled;
}

// The range goes in before the position, as a position is only meaningful within the current
// range. Its redraw is suppressed because SetScrollPos redraws the bar. An id without a control is
// ignored.
void D_Alarm::SetBar(int bar, int lower, int upper, int pos) {
    if (auto* b = static_cast<CScrollBar*>(GetDlgItem(bar))) {
        b->SetScrollRange(lower, upper, FALSE);
        b->SetScrollPos(pos);
    }
}

// One bar step stands for 0.23, so 10 steps read 2.30 and the upper limit of 100 reads 23.00.
void D_Alarm::ShowTime(int edit, int steps) {
    SetDlgItemText(edit, CFormat("%.2f", steps * 0.23));
}

// Loads the module's settings into the working copy, fills the bars and texts, then decides in
// numbered steps which controls are usable. Later steps override earlier ones, so their order is
// part of the behaviour.
BOOL D_Alarm::OnInitDialog() {
    CDialog::OnInitDialog();
    tmodule& m = Module();
    const int sid = m_nSID & 3;
    const bool inRange = ImageInRange();
    const int image = inRange ? m_nImage & 7 : 0; // read only where the image is in range
    // 1.
    En({kSignalInText, kSignalInBar, kSingleMeter}, false);
    // Hidden for all modes at first; step 6 shows both buttons again in product mode 3.
    GetDlgItem(kFontButton)->ShowWindow(SW_HIDE);
    GetDlgItem(kBackButton)->ShowWindow(SW_HIDE);
    m_SignalTypeReady = 0;
    m_NoMotionOff = 0;
    // Starting from zero means that if the query writes nothing, the firmware counts as the oldest
    // possible and the newer-than gates stay shut.
    unsigned long date = 0;
    G_ZOLNet[m_nCom].GetBIOSver(m_nID, &date);
    m_FirmwareDate = static_cast<DWORD>(date);
    // 2.
    if (G_ProductMode == 1 || G_ProductMode == 2)
        SetWindowText("Alarm Properties - Module");
    else
        SetWindowText(m_nMode == 1 ? "Alarm Properties - Group" : "Alarm Properties - Process");
    // 3. An image past the per-output bytes reads nothing of them. The custom colours are read in
    // every product mode, as OK writes them back in every mode.
    std::copy(std::begin(m.B_Alarm_FontColor), std::end(m.B_Alarm_FontColor), m_FontColor);
    std::copy(std::begin(m.B_Alarm_BackGroundColor), std::end(m.B_Alarm_BackGroundColor), m_BackColor);
    const WORD sw = m.B_Alarm_Switch[sid];
    // The module switch sits in the bit just after the image bits: bit 8 after images 0 to 7 on
    // the new type 17, bit 4 after images 0 to 3 elsewhere.
    m_ModuleSwitch = Bit(sw, Type17New() ? 8 : 4);
    if (inRange) {
        m_ProcessSwitch = Bit(sw, image);
        const BYTE kinds[4] = {m.B_Alarm_NVSwitch[sid], m.B_Alarm_NASwitch[sid], m.B_Alarm_VCSwitch[sid],
                               m.B_Alarm_CCSwitch[sid]};
        for (int k = 0; k < 4; ++k) {
            m_KindSwitch[k] = Bit(kinds[k], image);
            m_ReactionTime[k] = m.B_Alarm_ReactionTime[sid][image][k];
            m_BorderRed[k] = Bit(m.B_Alarm_BorderRed[sid][k], image);
            m_BorderFlash[k] = Bit(m.B_Alarm_BorderFlash[sid][k], image);
            m_GPO[k] = Bit(m.B_Alarm_GPO[sid][k], image);
        }
        m_SignalTypeSwitch = Bit(m.B_Alarm_SignalType[sid], image);
        // The locks are stored in different places: type 20 has a byte per output for each lock,
        // while family 15 uses entries 0, 3 and 4 of one table shared by the outputs.
        if (Type() == 20) {
            m_LockState[0] = Bit(m.B_Alarm_LockVideo[sid], image);
            m_LockState[1] = Bit(m.B_Alarm_LockCC[sid], image);
            m_LockState[2] = Bit(m.B_Alarm_LockAudio[sid], image);
        } else if (Family() == 15) {
            m_LockState[0] = Bit(m.B_Alarm_Table[0], image);
            m_LockState[1] = Bit(m.B_Alarm_Table[3], image);
            m_LockState[2] = Bit(m.B_Alarm_Table[4], image);
        }
        // Shares its byte with the video red border: the low four bits hold the border for images
        // 0 to 3, the next four the no-motion flag. Image 2 has its border in bit 2 and this flag
        // in bit 6.
        m_NoMotionOff = Bit(m.B_Alarm_BorderRed[sid][0], image + 4);
        const timage& im = m.B_Image[sid][image];
        // The top bit of the first byte is the on flag. The other two bytes are scaled from
        // 0..255: a stored 128 becomes a threshold of about 35.14, kept as a fraction, and an area
        // of 50, rounded.
        m_VideoBlackOn = (im.B_VideoBlack[0] & 0x80) != 0;
        m_Threshold = im.B_VideoBlack[1] * 70.0f / 255.0f;
        m_Area = static_cast<BYTE>(std::lround(im.B_VideoBlack[2] * 100.0 / 255.0));
    }
    if (Type() == 17) {
        // On type 17 a lock covers the whole output, so any non-zero byte counts as locked, and it
        // is read even when the image is out of range.
        m_LockState[0] = m.B_Alarm_LockVideo[sid] != 0;
        m_LockState[2] = m.B_Alarm_LockAudio[sid] != 0;
    }
    // These times are read for images 0 to 3 only, so images 4 to 7 of family 17 skip them. The
    // motion and black times are indexed by image alone, not by output.
    if (inRange && image < 4) {
        m_SignalInTime = m.B_Alarm_SignalInTime[sid][image];
        m_NoMotionTime = m.B_Alarm_MotionBlackTime[image][0];
        m_VideoBlackTime = m.B_Alarm_MotionBlackTime[image][1];
    }
    m_FontIndex = m.B_Alarm_SignalTypeColor[sid][0];
    m_BackIndex = m.B_Alarm_SignalTypeColor[sid][1];
    // 4.
    const int lower = Type() == 17 ? 0 : 1;
    for (int k = 0; k < 4; ++k)
        SetBar(kTimeBar[k], lower, 100, m_ReactionTime[k]);
    SetBar(kSignalInBar, lower, 100, m_SignalInTime);
    if (Type() != 17) {
        SetBar(kNoMotionBar, 1, 100, m_NoMotionTime);
        SetBar(kVideoBlackBar, 1, 100, m_VideoBlackTime);
    }
    for (int k = 0; k < 4; ++k)
        ShowTime(kTimeText[k], m_ReactionTime[k]);
    // The text comes from the stored value, not from the bar, so a stored 0 reads 0.00 even where
    // the bar's range starts at 1.
    ShowTime(kSignalInText, m_SignalInTime);
    ShowTime(kNoMotionText, m_NoMotionTime);
    ShowTime(kVideoBlackText, m_VideoBlackTime);
    // 5.
    En({kVideoBlack, kThresholdText, kThresholdBar, kAreaText, kAreaBar, kLockVideo, kLockCC, kLockAudio},
       false);
    // 6.
    if (G_ProductMode == 3) {
        // Takes the whole byte here instead of the image's bit. Step 11 ticks the box only when
        // the value is exactly 1.
        m_SignalTypeSwitch = m.B_Alarm_SignalType[sid];
        // Both switches are forced on and their boxes locked, so step 7 always takes the fully
        // enabled path in this mode.
        m_ModuleSwitch = m_ProcessSwitch = 1;
        En({kModule, kProcess}, false);
        GetDlgItem(kFontButton)->ShowWindow(SW_SHOW);
        GetDlgItem(kBackButton)->ShowWindow(SW_SHOW);
        m_SignalTypeReady = 1;
        // Index 0 maps to cell 0 and any other index moves up by two, so index 3 selects cell 5.
        // Step 10 uses the index unshifted.
        m_PaletteCell[0] = m_FontIndex ? m_FontIndex + 2 : 0;
        m_PaletteCell[1] = m_BackIndex ? m_BackIndex + 2 : 0;
        m_ColorTarget = 0;
        En({kFontButton, kBackButton}, true);
        // The custom colour button stays usable only while the index is 0; a palette choice
        // disables it.
        if (m_FontIndex) En({kFontButton}, false);
        if (m_BackIndex) En({kBackButton}, false);
        // Moves a control right and can shrink its width, keeping top and height. The palette
        // moves by 124 and loses 114 of its width, so its right edge moves by only 10.
        const auto shift = [&](int id, int dx, int narrower) {
            RECT r = ItemRect(id);
            GetDlgItem(id)->MoveWindow(r.left + dx, r.top, r.right - r.left - narrower, r.bottom - r.top);
        };
        shift(kBackRadio, 68, 0);
        shift(kBackSwatch, 68, 0);
        shift(kPalette, 124, 114);
        Chk({kLockVideo}, m_LockState[0] != 0);
        Chk({kLockAudio}, m_LockState[2] != 0);
    }
    // 7.
    if (m_ModuleSwitch != 1) {
        En({kVideo, kAudio, kNoMotion, kVChip, kCC, kProcess}, false);
        DisableReactions();
        En({kThresholdText, kThresholdBar, kVideoBlack}, false);
    } else {
        Chk({kModule}, true);
        if (m_ProcessSwitch == 1) {
            Chk({kProcess}, true);
            // Stops before close caption, whose row is ticked further down and only when the
            // module reports it present.
            for (int k = 0; k < 3; ++k) {
                Chk({kKindBox[k]}, m_KindSwitch[k] != 0);
                Chk({kRed[k]}, m_BorderRed[k] != 0);
                Chk({kFlash[k]}, m_BorderFlash[k] != 0);
                Chk({kGPO[k]}, m_GPO[k] != 0);
            }
            Chk({kNoMotion}, m_NoMotionOff == 0);
            if (Family() == 15) {
                SetBar(kThresholdBar, 0, 70, static_cast<int>(m_Threshold));
                SetBar(kAreaBar, 0, 100, m_Area);
                SetDlgItemText(kThresholdText, CFormat("%.2f", m_Threshold * 0.01));
                SetDlgItemText(kAreaText, CFormat("%d", m_Area));
            }
            Chk({kVideoBlack}, false);
            En({kVideoBlack, kThresholdText, kThresholdBar, kAreaText, kAreaBar}, false);
            if (m_FirmwareDate > 0x20071100 && VideoBlackCapable()) {
                En({kVideoBlack}, true);
                // Video-black detection and no-motion exclude each other. The working copy is
                // changed along with the box, so no-motion is off from the moment the dialog
                // opens.
                if (m_VideoBlackOn) {
                    Chk({kVideoBlack}, true);
                    En({kThresholdText, kThresholdBar, kAreaText, kAreaBar}, true);
                    Chk({kSignalType}, false);
                    En({kFontRadio, kBackRadio, 1877, kBackSwatch, kPalette}, false);
                    m_NoMotionOff = 1;
                    Chk({kNoMotion}, false);
                    En({1561, 1661}, SeparateVideoBlackTime());
                }
            }
            if (m.B_CCPresent == 1) {
                Chk({kCC}, m_KindSwitch[3] != 0);
                Chk({1690}, m_BorderRed[3] != 0);
                Chk({1652}, m_BorderFlash[3] != 0);
                Chk({1694}, m_GPO[3] != 0);
            }
            if (Type() == 20) {
                En({kLockCC, kLockAudio, kNoMotion}, false);
                for (int i = 0; i < 3; ++i)
                    if (m_LockState[i]) Chk({i == 0 ? kLockVideo : i == 1 ? kLockCC : kLockAudio}, true);
            }
            if (Type17New()) En({kLockCC, kLockAudio, kNoMotion}, false);
            if (Type() == 17 && m.B_SubType == 65) {
                En({kAudio}, true);
                Chk({kSingleMeter}, inRange && Bit(m.B_Alarm_NoAudioSingleMeter[0], image));
            }
            // Has to follow the check marks set above, because it reads them to decide which rows
            // are live.
            KindRowRefresh();
        } else {
            En({kVideo, kAudio, kVChip, kCC, kNoMotion}, false);
            DisableReactions();
            En({kThresholdText, kThresholdBar, kVideoBlack}, false);
        }
    }
    // 8.
    En({kVChip, 1649, 1650, 1693, 1555, 1556, 1655, 1656}, false);
    // Close caption needs three things at once: the module must have it, and both the module and
    // the process switch must be on.
    if (m.B_CCPresent && m_ModuleSwitch == 1 && m_ProcessSwitch == 1)
        En({kCC, 1690, 1652, 1694}, true);
    else
        En({kCC, 1690, 1652, 1694, 1556, 1656}, false);
    // 9.
    if (AudioPresent() == 0) {
        En({kAudio, 1647, 1648, 1692, 1554, 1654, 1559, 1659, kSingleMeter}, false);
        Chk({kAudio, 1647, 1648, 1692}, false);
    }
    // 10.
    if ((Family() == 15 && m_FirmwareDate > 0x2006091F) || Type() == 20) {
        // With the signal-type controls ready, step 11 starts on the font radio, which matches
        // m_ColorTarget being 0.
        m_SignalTypeReady = 1;
        m_PaletteCell[0] = m_FontIndex;
        m_PaletteCell[1] = m_BackIndex;
        m_ColorTarget = 0;
    }
    // 11.
    if (m_SignalTypeReady) {
        CheckRadioButton(kFontRadio, kBackRadio, kFontRadio);
        if (m_SignalTypeSwitch == 1)
            Chk({kSignalType}, true);
        else
            En({kFontRadio, kBackRadio, 1877, kBackSwatch, kPalette}, false);
    } else {
        En({kFontRadio, kBackRadio, 1877, kBackSwatch, kPalette, kSignalType}, false);
    }
    // 12.
    if (Family() == 15 && m_FirmwareDate < 0x20070131) En({kNoMotion}, false);
    // 13.
    if (Type() == 20) {
        Chk({1691}, m_GPO[0] != 0);
        En({1692, 1693, 1694}, false);
    }
    // 14.
    if (G_ProductMode == 3) {
        En({1647, 1648, 1692, 1693, 1694}, false);
        Chk({1647, 1648, 1692}, false);
    }
    // Returning TRUE lets the framework give the initial focus to the first control.
    return TRUE;
}

// Works from broad to narrow: disable the optional groups, enable all rows, restore the check
// marks, then let the refresh and the audio and caption rules cut back what does not apply. The
// restore must come before the refresh, which reads the boxes.
void D_Alarm::OnModuleSwitch() {
    m_ModuleSwitch = IsDlgButtonChecked(kModule) ? 1 : 0;
    En({kVideoBlack, kThresholdText, kThresholdBar, kAreaText, kAreaBar, kLockVideo, kLockCC, kLockAudio},
       false);
    if (m_ModuleSwitch) {
        Chk({kModule}, true);
        En({kProcess, kVideo, kAudio, kCC}, true);
        if (InputKind0() != 0)
            En({kNoMotion}, true);
        else
            En({1560, 1660, kNoMotion}, false);
        EnableReactions();
        if (m_ProcessSwitch == 1) {
            if (m_SignalTypeReady) En({kSignalType}, true);
            Chk({kProcess}, true);
            CheckFromWorkingCopy();
            EnableVideoBlack(0x20071100);
            KindRowRefresh();
            CloseCaptionRule();
            if (m_nMode == 0) NoAudioRule();
            Family17AudioRule();
            const bool motion = Family() == 15 && m_FirmwareDate > 0x20070130;
            if (motion && InputKind0() != 0) {
                En({kNoMotion}, true);
            } else {
                En({kNoMotion}, false);
                if (motion) En({1560, 1660}, false);
            }
        } else {
            // With the process off, this undoes the enabling above but leaves the process box
            // usable, so the user can still switch it on.
            En({kVideo, kAudio, kVChip, kCC, kNoMotion, kThresholdText, kThresholdBar, kVideoBlack}, false);
            DisableReactions();
        }
    } else {
        En({kVideo, kAudio, kVChip, kCC, kNoMotion, kProcess}, false);
        DisableReactions();
    }
    En({1649, 1650, 1693, 1555, 1655}, false);
    if (Module().B_CCPresent == 0) En({kCC, 1690, 1652, 1694, 1556}, false);
}

// Switching off greys the rows out and keeps the working copy. Switching on refreshes twice:
// EnableReactions in between opens every row and the check marks are only then restored, so the
// second refresh is the one that settles the result.
void D_Alarm::OnProcessSwitch() {
    m_ProcessSwitch = IsDlgButtonChecked(kProcess) ? 1 : 0;
    En({kVideoBlack, kThresholdText, kThresholdBar, kAreaText, kAreaBar, kLockVideo, kLockCC, kLockAudio},
       false);
    if (!m_ProcessSwitch) {
        DisableReactions();
        En({kVideo, kAudio, kVChip, kCC, kNoMotion}, false);
        return;
    }
    if (m_SignalTypeReady) En({kSignalType}, true);
    Chk({kProcess}, true);
    En({kVideo, kAudio, kVChip, kCC}, true);
    KindRowRefresh();
    EnableReactions();
    CheckFromWorkingCopy();
    CloseCaptionRule();
    // This bound is lower than the one in KindRowRefresh. For firmware between the two, family 15
    // has the box disabled again by the second refresh, while other families keep it.
    EnableVideoBlack(0x20070712);
    if (Type() == 20) {
        En({kLockCC, kLockAudio}, false);
        if (m_LockState[0]) Chk({kLockVideo}, true);
        if (m_LockState[1]) Chk({kLockCC}, true);
        if (m_LockState[2]) Chk({kLockAudio}, true);
    }
    KindRowRefresh();
    if (m_nMode == 0) NoAudioRule();
    Family17AudioRule();
}

void D_Alarm::OnKind(UINT id) {
    const int k = static_cast<int>(id) - kVideo;
    m_KindSwitch[k] = IsDlgButtonChecked(static_cast<int>(id)) ? 1 : 0;
    // Only video and audio have controls that depend on them in the refresh, so the V-chip and
    // caption boxes just record their state.
    if (k < 2) KindRowRefresh();
}

// Finds the clicked id in the three tables and updates that one entry. An id found in none of them
// changes nothing.
void D_Alarm::OnReaction(UINT id) {
    const BYTE on = IsDlgButtonChecked(static_cast<int>(id)) ? 1 : 0;
    for (int k = 0; k < 4; ++k) {
        if (static_cast<int>(id) == kRed[k]) m_BorderRed[k] = on;
        if (static_cast<int>(id) == kFlash[k]) m_BorderFlash[k] = on;
        if (static_cast<int>(id) == kGPO[k]) m_GPO[k] = on;
    }
}

void D_Alarm::OnLock(UINT id) {
    // The lock order is video, close caption, audio, which differs from the kind order, where
    // audio comes second.
    const int i = id == kLockVideo ? 0 : id == kLockCC ? 1 : 2;
    m_LockState[i] = IsDlgButtonChecked(static_cast<int>(id)) ? 1 : 0;
}

void D_Alarm::OnTarget(UINT id) {
    CheckRadioButton(kFontRadio, kBackRadio, static_cast<int>(id));
    m_ColorTarget = id == kFontRadio ? 0 : 1;
    Invalidate(FALSE);
}

// Switching detection on also turns off no-motion and the signal type. Switching it off disables
// the detector controls but does not bring the other two back.
void D_Alarm::OnVideoBlack() {
    m_VideoBlackOn = IsDlgButtonChecked(kVideoBlack) ? 1 : 0;
    if (!m_VideoBlackOn) {
        Chk({kVideoBlack}, false);
        En({kThresholdText, kThresholdBar, kAreaText, kAreaBar}, false);
        return;
    }
    const tmodule& m = Module();
    if (m_FirmwareDate <= 0x20071100 || InputBoardKind(m, m_nSID) != 1 || m.B_OptionByte != 0) return;
    En({kVideoBlack}, true);
    if ((m.B_FeatureBits & 4) == 0) return;
    m_VideoBlackOn = 1;
    Chk({kVideoBlack}, true);
    ShowDetector();
    En({1561, 1661}, SeparateVideoBlackTime());
    m_NoMotionOff = 1;
    Chk({kNoMotion, kSignalType}, false);
    En({kFontRadio, kBackRadio, 1877, kBackSwatch, kPalette}, false);
    Invalidate(FALSE);
}

// Ticking the box makes the font colour the target again and switches off no-motion and, where the
// board supports it, video-black detection. Unticking only greys out the colour controls.
void D_Alarm::OnSignalType() {
    if (!m_SignalTypeReady) return;
    if (IsDlgButtonChecked(kSignalType)) {
        CheckRadioButton(kFontRadio, kBackRadio, kFontRadio);
        m_ColorTarget = 0;
        En({kFontRadio, kBackRadio, 1877, kBackSwatch, kPalette}, true);
        m_NoMotionOff = 1;
        Chk({kNoMotion}, false);
        const tmodule& m = Module();
        if (m_FirmwareDate >= 0x20071101 && InputBoardKind(m, m_nSID) == 1 && m.B_OptionByte == 0 &&
            (m.B_FeatureBits & 4)) {
            m_VideoBlackOn = 0;
            Chk({kVideoBlack}, false);
            En({kThresholdText, kThresholdBar, kAreaText, kAreaBar}, false);
        }
    } else {
        En({kFontRadio, kBackRadio, 1877, kBackSwatch, kPalette}, false);
    }
    Invalidate(FALSE);
}

// Ticking the box clears the signal type and, on boards that support it, video-black detection.
// Unticking touches nothing but its own flag, so all three choices can be off together.
void D_Alarm::OnNoMotion() {
    if (IsDlgButtonChecked(kNoMotion)) {
        m_NoMotionOff = 0;
        Chk({kSignalType}, false);
        En({kFontRadio, kBackRadio, 1877, kBackSwatch, kPalette}, false);
        Invalidate(FALSE);
    } else {
        m_NoMotionOff = 1;
    }
    const tmodule& m = Module();
    if (m_FirmwareDate >= 0x20071101 && InputBoardKind(m, m_nSID) == 1 && m.B_OptionByte == 0 &&
        m_NoMotionOff == 0 && (m.B_FeatureBits & 4)) {
        m_VideoBlackOn = 0;
        Chk({kVideoBlack}, false);
        En({kThresholdText, kThresholdBar, kAreaText, kAreaBar}, false);
    }
}

void D_Alarm::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    // A null pointer means the scroll came from the window itself and not from a bar control.
    if (!bar) return;
    struct Target {
        int bar, text;
    };
    static constexpr Target kTargets[] = {{1653, 1553}, {1654, 1554}, {1655, 1555},
                                          {1656, 1556}, {1659, 1559}, {1660, 1560},
                                          {1661, 1561}, {1657, 1557}, {1658, 1558}};
    for (const Target& t : kTargets) {
        CWnd* item = GetDlgItem(t.bar);
        // Compares window handles instead of object pointers, since the framework may wrap the
        // same control in different CWnd objects.
        if (!item || item->GetSafeHwnd() != bar->GetSafeHwnd()) continue;
        // Stays null only for the threshold bar, whose value is a float. Every other bar in the
        // table points at its byte in the working copy.
        BYTE* stored = nullptr;
        for (int k = 0; k < 4; ++k)
            if (t.bar == kTimeBar[k]) stored = &m_ReactionTime[k];
        if (t.bar == kSignalInBar) stored = &m_SignalInTime;
        if (t.bar == kNoMotionBar) stored = &m_NoMotionTime;
        if (t.bar == kVideoBlackBar) stored = &m_VideoBlackTime;
        if (t.bar == kAreaBar) stored = &m_Area;
        const int current = stored ? *stored : static_cast<int>(m_Threshold);
        int lower = 0, upper = 0;
        bar->GetScrollRange(&lower, &upper);
        const int value = ScrollPosition(code, static_cast<int>(pos), current, 1, 5, lower, upper);
        // The threshold is held as a fraction: a thumb on its whole part is still a change.
        if (stored ? value == current : static_cast<float>(value) == m_Threshold) return;
        if (stored)
            *stored = static_cast<BYTE>(value);
        else
            m_Threshold = static_cast<float>(value);
        if (t.bar == kThresholdBar)
            SetDlgItemText(t.text, CFormat("%.2f", value * 0.01));
        else if (t.bar == kAreaBar)
            SetDlgItemText(t.text, CFormat("%d", value));
        else
            ShowTime(t.text, value);
        bar->SetScrollPos(value);
        return;
    }
}

namespace {

// The standard colour dialog, fully open, on `rgb`; OK stores the chosen colour there.
bool PickColour(CWnd* parent, BYTE (&rgb)[3]) {
    CColorDialog dialog(RGB(rgb[0], rgb[1], rgb[2]), CC_FULLOPEN, parent);
    // Cancelling leaves the caller's colour untouched and returns false, so the callers skip the
    // repaint.
    if (dialog.DoModal() != IDOK) return false;
    const COLORREF c = dialog.GetColor();
    rgb[0] = GetRValue(c);
    rgb[1] = GetGValue(c);
    rgb[2] = GetBValue(c);
    return true;
}

} // namespace

// Changes only the working copy of the colour; the module's own bytes are not written here.
void D_Alarm::OnFontColor() {
    if (PickColour(this, m_FontColor)) Invalidate(FALSE);
}

void D_Alarm::OnBackColor() {
    if (PickColour(this, m_BackColor)) Invalidate(FALSE);
}
