// The alarm dialog's OK: the working copy written into the records of the image, or of every member
// of the current group, and sent with the alarm and Video Black commands.
#include <algorithm>
#include <cstring>

#include "audio/alarm_dialog.h"
#include "controlwnd/group_walk.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/c_number_text.h"

namespace {

constexpr int kVideoBlack = 1728, kSignalType = 1874;
constexpr int kLockVideo = 1997, kLockCC = 2000, kLockAudio = 2001, kSingleMeter = 2150;

// The signal-type colour block and the signal-in block as the alarm command takes them.
struct AlarmColourBlock {
    BYTE signalTypeColor[kOutputs][2];
    BYTE fontColor[3];
    BYTE backColor[3];
};
// The block is copied byte by byte from an offset, so padding or a different number of outputs
// would shift the colours. This stops the build in that case.
static_assert(sizeof(AlarmColourBlock) == 4 * 2 + 3 + 3);

struct AlarmSignalInBlock {
    BYTE signalInTime[kOutputs][4];
    BYTE noAudioSingleMeter[kOutputs];
    BYTE motionBlackTime[4][2];
};
// The block is passed on as raw bytes, so the order of its fields is part of the command: 16 bytes
// of times, 4 of meter switches and 8 of motion and black times.
static_assert(sizeof(AlarmSignalInBlock) == 16 + 4 + 8);

void Trace(const char* text) {
    TraceDataEx(0, text, 0, nullptr, 0);
}

// Bit `image` of `byte` set or cleared; an image above 7 leaves it.
template <class T> void ImageBit(T& byte, int image, bool on) {
    // Callers pass 8 to mean no image. Otherwise 0x05 with image 1 on becomes 0x07, and with image
    // 0 off 0x04. In a WORD the bits above 7 are kept, which matters for the module bit of the
    // alarm switch.
    if (image < 0 || image > 7) return;
    if (on)
        byte = static_cast<T>(byte | 1u << image);
    else
        byte = static_cast<T>(byte & ~(1u << image));
}

// The group path sets images 0 to 3 together, one bit each, where the single-image path uses
// ImageBit.
BYTE Nibble(bool on) {
    return on ? 0x0F : 0;
}

// The alarm command of (link, id, sid) from its record, with this lock buffer.
void SendAlarm(int link, int id, int sid, BYTE (&lock)[14]) {
    // Everything but the lock bytes is read from the record, so callers must update the record
    // before they call this.
    tmodule& m = G_Module[link][id];
    AlarmColourBlock colours{};
    std::memcpy(colours.signalTypeColor, m.B_Alarm_SignalTypeColor, sizeof colours.signalTypeColor);
    std::memcpy(colours.fontColor, m.B_Alarm_FontColor, 3);
    std::memcpy(colours.backColor, m.B_Alarm_BackGroundColor, 3);
    AlarmSignalInBlock signalIn{};
    std::memcpy(signalIn.signalInTime, m.B_Alarm_SignalInTime, sizeof signalIn.signalInTime);
    std::memcpy(signalIn.noAudioSingleMeter, m.B_Alarm_NoAudioSingleMeter,
                sizeof signalIn.noAudioSingleMeter);
    std::memcpy(signalIn.motionBlackTime, m.B_Alarm_MotionBlackTime, sizeof signalIn.motionBlackTime);
    // The block of the output's entry: its colour pair, then the two custom colours as they follow.
    BYTE colourEntry[sizeof colours];
    // The block is shifted so that the output's own pair comes first. For output 1, 12 bytes are
    // copied from offset 2 and the last 2 are zeroed, which puts the font colour at byte 6 and the
    // back colour at byte 9. sid has to be 0 to 3.
    std::memcpy(colourEntry, reinterpret_cast<const BYTE*>(&colours) + sid * 2, sizeof colours - sid * 2);
    std::memset(colourEntry + sizeof colours - sid * 2, 0, sid * 2);
    G_ZOLNet[link].RUV_Alarm_8000(
        id, m.B_Alarm_Switch[sid], m.B_Alarm_NVSwitch[sid], m.B_Alarm_NASwitch[sid], m.B_Alarm_VCSwitch[sid],
        m.B_Alarm_CCSwitch[sid], &m.B_Alarm_ReactionTime[sid][0][0], m.B_Alarm_BorderRed[sid],
        m.B_Alarm_BorderFlash[sid], m.B_Alarm_GPO[sid], m.B_Alarm_SignalType[sid], colourEntry, lock,
        reinterpret_cast<BYTE*>(&signalIn), static_cast<BYTE>(sid));
}

// The type-20 lock bytes of the output, bit `image` from the three boxes, copied into lock bytes 0-2.
void Type20Locks(tmodule& m, int sid, int image, bool video, bool cc, bool audio, BYTE (&lock)[14]) {
    ImageBit(m.B_Alarm_LockVideo[sid], image, video);
    ImageBit(m.B_Alarm_LockCC[sid], image, cc);
    ImageBit(m.B_Alarm_LockAudio[sid], image, audio);
    // The whole bytes are copied, so the locks of the other images go out too. An image of 8
    // changes no bit but still fills the buffer. Bytes 3 to 13 are left as the caller set them.
    lock[0] = m.B_Alarm_LockVideo[sid];
    lock[1] = m.B_Alarm_LockCC[sid];
    lock[2] = m.B_Alarm_LockAudio[sid];
}

void SendVideoBlack(int link, int id, int image, const BYTE (&vb)[3]) {
    G_ZOLNet[link].RUV_8000_VideoBlack(id, 0, image, vb[0], vb[1], vb[2]);
}

} // namespace

void D_Alarm::OnOK() {
    // Mode 1 writes to every member of the current group, any other mode to the dialog's own
    // image.
    if (m_nMode == 1)
        ApplyGroup();
    else
        ApplyImage();
    CDialog::OnOK();
}

// Writes the record first and then sends one alarm command in the form the module's type takes.
// Records are shared by the images of an output, so most switches change a single bit and leave
// the neighbours alone. Video Black is a separate command at the end.
void D_Alarm::ApplyImage() {
    tmodule& m = Module();
    // The mask keeps the output index within the four entries of the tables.
    const int sid = m_nSID & 3, image = m_nImage;
    // An image past the per-output bytes changes none of them.
    const int bitImage = ImageInRange() ? image : 8;
    // Narrower than bitImage, which allows images up to 7: some tables have four entries per
    // output, and the upper half of one byte has a second use.
    const bool perImage = image >= 0 && image < 4;
    // 1, 2.
    Trace("1");
    m_SignalTypeSwitch = IsDlgButtonChecked(kSignalType) ? 1 : 0;
    // 3.
    ImageBit(m.B_Alarm_Switch[sid], bitImage, m_ProcessSwitch == 1);
    ImageBit(m.B_Alarm_NVSwitch[sid], bitImage, m_KindSwitch[0] == 1);
    ImageBit(m.B_Alarm_NASwitch[sid], bitImage, m_KindSwitch[1] == 1);
    ImageBit(m.B_Alarm_VCSwitch[sid], bitImage, m_KindSwitch[2] == 1);
    ImageBit(m.B_Alarm_SignalType[sid], bitImage, m_SignalTypeSwitch == 1);
    // Colours belong to the whole output, so this changes them for its other images too.
    m.B_Alarm_SignalTypeColor[sid][0] = m_FontIndex;
    m.B_Alarm_SignalTypeColor[sid][1] = m_BackIndex;
    if (m.B_CCPresent == 1)
        ImageBit(m.B_Alarm_CCSwitch[sid], bitImage, m_KindSwitch[3] == 1);
    else
        m.B_Alarm_CCSwitch[sid] = 0;
    // 4.
    const int moduleBit = Type17New() ? 8 : 4;
    // The module switch shares the word with the image switches, so its bit lies above theirs: bit
    // 4 normally, bit 8 when images can use bits 0 to 7. Images 0 and 1 on with the module on give
    // 0x0013 or 0x0103. Clearing first makes an unchecked box take effect.
    m.B_Alarm_Switch[sid] = static_cast<WORD>(m.B_Alarm_Switch[sid] & ~(1u << moduleBit));
    if (m_ModuleSwitch == 1)
        m.B_Alarm_Switch[sid] = static_cast<WORD>(m.B_Alarm_Switch[sid] | 1u << moduleBit);
    // The newer type 17 has one set of border and GPO settings, the others one for each of four
    // alarm kinds.
    const int kinds = Type17New() ? 1 : 4;
    for (int k = 0; k < kinds; ++k) {
        ImageBit(m.B_Alarm_BorderRed[sid][k], bitImage, m_BorderRed[k] == 1);
        ImageBit(m.B_Alarm_BorderFlash[sid][k], bitImage, m_BorderFlash[k] == 1);
        ImageBit(m.B_Alarm_GPO[sid][k], bitImage, m_GPO[k] == 1);
    }
    if (bitImage < 8)
        for (int k = 0; k < (Type17New() ? 2 : 4); ++k)
            m.B_Alarm_ReactionTime[sid][image][k] = m_ReactionTime[k];
    // 5, 6.
    Trace("2");
    // The upper half of the first border byte holds the no-motion bits. Image 2 uses bit 6 (0x40)
    // here, beside its border bit 0x04.
    if (perImage) ImageBit(m.B_Alarm_BorderRed[sid][0], image + 4, m_NoMotionOff != 0);
    // 7.
    if (perImage) m.B_Alarm_SignalInTime[sid][image] = m_SignalInTime;
    std::memcpy(m.B_Alarm_FontColor, m_FontColor, 3);
    std::memcpy(m.B_Alarm_BackGroundColor, m_BackColor, 3);
    // Starts at zero because the branches below fill different numbers of bytes.
    BYTE lock[14]{};
    const bool lockVideo = IsDlgButtonChecked(kLockVideo) != 0, lockCC = IsDlgButtonChecked(kLockCC) != 0,
               lockAudio = IsDlgButtonChecked(kLockAudio) != 0,
               single = IsDlgButtonChecked(kSingleMeter) != 0;
    bool sent = false;
    if (Family() == 15) {
        // 8.
        for (int b = 0; b < 14; ++b) {
            // Bytes 0 to 2 take the video lock, byte 3 the CC lock and bytes 4 to 13 the audio
            // lock. Just this image's bit changes, and the whole byte is then copied so that the
            // other images keep their locks.
            ImageBit(m.B_Alarm_Table[b], bitImage, b < 3 ? lockVideo : b == 3 ? lockCC : lockAudio);
            lock[b] = m.B_Alarm_Table[b];
        }
        ImageBit(m.B_Alarm_NoAudioSingleMeter[sid], bitImage, single);
        if (perImage) {
            // These times are indexed by image alone, not by output.
            m.B_Alarm_MotionBlackTime[image][0] = m_NoMotionTime;
            m.B_Alarm_MotionBlackTime[image][1] = m_VideoBlackTime;
        }
        SendAlarm(m_nCom, m_nID, sid, lock);
        sent = true;
        if (bitImage < 8) {
            // Read after the command has gone out, for the trace alone. The range test around it
            // protects the index.
            const BYTE* r = m.B_Alarm_ReactionTime[sid][image];
            Trace(CFormat("B_Alarm_ReactionTime[%d] %d %d %d %d %d ", sid, r[0], r[1], r[2], r[3],
                          perImage ? m.B_Alarm_SignalInTime[sid][image] : 0)
                      .c_str());
        }
    } else if (Type17New()) {
        // 9.
        m.B_Alarm_LockVideo[sid] = lock[0] = lockVideo ? 1 : 0;
        // In this form a lock is a plain 0 or 1 for the output rather than a bit per image, and
        // audio takes byte 1, where type 20 has its CC lock.
        m.B_Alarm_LockAudio[sid] = lock[1] = lockAudio ? 1 : 0;
        ImageBit(m.B_Alarm_NoAudioSingleMeter[sid], bitImage, single);
        Trace("3");
        SendAlarm(m_nCom, m_nID, sid, lock);
        sent = true;
    } else if (Type() == 20) {
        // 10.
        Type20Locks(m, sid, bitImage, lockVideo, lockCC, lockAudio, lock);
        SendAlarm(m_nCom, m_nID, sid, lock);
        sent = true;
    }
    if (!sent) Trace("Alarm: no alarm command for this module; the record alone changed");
    // 11.
    if (Family() == 15 && m_FirmwareDate > 0x20070712 && InputBoardKind(m, sid) == 1 && m.B_OptionByte == 0 &&
        bitImage < 8) {
        // A reference to the record, so the three assignments below store the values as well as
        // preparing them for sending.
        BYTE(&vb)[3] = m.B_Image[sid][image].B_VideoBlack;
        vb[0] = static_cast<BYTE>(m_VideoBlackOn ? 0x80 : 0);
        // Scales the threshold so that 70 becomes 255, adding 0.5 to round. A threshold of 10
        // gives 36.
        vb[1] = static_cast<BYTE>(m_Threshold * 3.642857f + 0.5f);
        // Turns a percentage into 0 to 255. Multiplying first keeps the precision: 50 gives 127.
        vb[2] = static_cast<BYTE>(m_Area * 255 / 100);
        SendVideoBlack(m_nCom, m_nID, image, vb);
    }
}

// Each member is handled by its own type, while the values come from this dialog's working copy.
// Most settings are written for images 0 to 3 at once, so separate choices per image in the
// members are replaced. The record is again written before each command.
void D_Alarm::ApplyGroup() {
    const tmodule& own = Module();
    const int image = m_nImage;
    // A dialog opened on another type may not offer these settings, so family 15 members then keep
    // theirs.
    const bool ownTakesKinds = Family() == 15 || Type() == 20;
    // Video Black is passed to the members just when this dialog's own module takes it, as its
    // values would otherwise have no source here.
    const bool ownVideoBlack = Family() == 15 && InputBoardKind(own, m_nSID) == 1 && own.B_OptionByte == 0;
    const bool blackChecked = IsDlgButtonChecked(kVideoBlack) != 0;
    const bool lockVideo = IsDlgButtonChecked(kLockVideo) != 0, lockCC = IsDlgButtonChecked(kLockCC) != 0,
               lockAudio = IsDlgButtonChecked(kLockAudio) != 0,
               single = IsDlgButtonChecked(kSingleMeter) != 0;
    // 1.
    const BYTE lv = Nibble(lockVideo), lc = Nibble(lockCC), la = Nibble(lockAudio);
    BYTE vb[3] = {static_cast<BYTE>(m_VideoBlackOn ? 0x80 : 0),
                  static_cast<BYTE>(m_Threshold * 3.642857f + 0.5f), static_cast<BYTE>(m_Area * 255 / 100)};
    // 2. Each member on its own link; member IDs from 128 up are passed over.
    ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int sid) {
        if (id >= 128) return;
        tmodule& mm = G_Module[link][id];
        // The family is the low seven bits, so 0x8F counts as family 15. Type 20 is compared with
        // the full value instead, so 0x94 does not match it.
        const int type = mm.I_Style, family = type & 0x7F;
        BYTE lock[14]{};
        const auto switchWord = [&](int moduleBit) {
            // Builds the word from nothing, so old image bits do not survive. With both switches
            // on, module bit 4 gives 0x001F and bit 8 gives 0x010F.
            WORD w = Nibble(m_ProcessSwitch == 1);
            if (m_ModuleSwitch == 1) w = static_cast<WORD>(w | 1u << moduleBit);
            mm.B_Alarm_Switch[sid] = w;
        };
        if (family == 15) {
            // A.
            m_SignalTypeSwitch = IsDlgButtonChecked(kSignalType) ? 1 : 0;
            switchWord(4);
            mm.B_Alarm_NVSwitch[sid] = Nibble(m_KindSwitch[0] == 1);
            // When this is false, just the process and no-video switches and the locks change. The
            // command still carries the rest, as the member's record has it.
            if (ownTakesKinds) {
                mm.B_Alarm_NASwitch[sid] = Nibble(m_KindSwitch[1] == 1);
                mm.B_Alarm_VCSwitch[sid] = Nibble(m_KindSwitch[2] == 1);
                // With the Video Black box checked, the signal type is written just for members
                // that can take Video Black; the others keep theirs.
                if (!blackChecked ||
                    (m_FirmwareDate > 0x20070712 && InputBoardKind(mm, sid) == 1 && mm.B_OptionByte == 0))
                    mm.B_Alarm_SignalType[sid] = Nibble(m_SignalTypeSwitch == 1);
                mm.B_Alarm_SignalTypeColor[sid][0] = m_FontIndex;
                mm.B_Alarm_SignalTypeColor[sid][1] = m_BackIndex;
                // A member without CC gets 0, whatever the dialog shows.
                mm.B_Alarm_CCSwitch[sid] = mm.B_CCPresent == 1 ? Nibble(m_KindSwitch[3] == 1) : 0;
                mm.B_Alarm_NoAudioSingleMeter[sid] = Nibble(single);
                for (int k = 0; k < (Type() == 20 ? 1 : 4); ++k) {
                    mm.B_Alarm_BorderRed[sid][k] = Nibble(m_BorderRed[k] == 1);
                    mm.B_Alarm_BorderFlash[sid][k] = Nibble(m_BorderFlash[k] == 1);
                    mm.B_Alarm_GPO[sid][k] = Nibble(m_GPO[k] == 1);
                    mm.B_Alarm_MotionBlackTime[k][0] = m_NoMotionTime;
                    mm.B_Alarm_MotionBlackTime[k][1] = m_VideoBlackTime;
                }
                // Must follow the loop, which writes the whole byte and clears its upper half.
                // With the border on and no-motion off chosen, 0x0F becomes 0xFF.
                mm.B_Alarm_BorderRed[sid][0] = static_cast<BYTE>((mm.B_Alarm_BorderRed[sid][0] & 0x0F) |
                                                                 (m_NoMotionOff == 1 ? 0xF0 : 0));
                for (int i = 0; i < 4; ++i) {
                    std::copy(std::begin(m_ReactionTime), std::end(m_ReactionTime),
                              mm.B_Alarm_ReactionTime[sid][i]);
                    mm.B_Alarm_SignalInTime[sid][i] = m_SignalInTime;
                }
            }
            for (int b = 0; b < 14; ++b)
                lock[b] = mm.B_Alarm_Table[b] = b < 3 ? lv : b == 3 ? lc : la;
            SendAlarm(link, id, sid, lock);
        } else if (type == 20) {
            // B.
            m_SignalTypeSwitch = IsDlgButtonChecked(kSignalType) ? 1 : 0;
            switchWord(4);
            mm.B_Alarm_NVSwitch[sid] = Nibble(m_KindSwitch[0] == 1);
            mm.B_Alarm_SignalType[sid] = Nibble(m_SignalTypeSwitch == 1);
            mm.B_Alarm_SignalTypeColor[sid][0] = m_FontIndex;
            mm.B_Alarm_SignalTypeColor[sid][1] = m_BackIndex;
            for (int k = 0; k < 4; ++k) {
                mm.B_Alarm_BorderRed[sid][k] = Nibble(m_BorderRed[k] == 1);
                mm.B_Alarm_BorderFlash[sid][k] = Nibble(m_BorderFlash[k] == 1);
                mm.B_Alarm_GPO[sid][k] = Nibble(m_GPO[k] == 1);
            }
            // One reaction time for each image is enough here; the other entries of the record are
            // left alone.
            for (int i = 0; i < 4; ++i)
                mm.B_Alarm_ReactionTime[sid][i][0] = m_ReactionTime[0];
            // Unlike the settings above, the locks change for the dialog's image alone. Outside 0
            // to 3 the value 8 leaves every lock bit as it was.
            Type20Locks(mm, sid, image >= 0 && image < 4 ? image : 8, lockVideo, lockCC, lockAudio, lock);
            SendAlarm(link, id, sid, lock);
        } else if (family == 17 && m_FirmwareDate > 0x20090600) {
            // C.
            m_SignalTypeSwitch = IsDlgButtonChecked(kSignalType) ? 1 : 0;
            // The module switch is bit 8 for this family, as in the single-image path.
            switchWord(8);
            mm.B_Alarm_NVSwitch[sid] = m_KindSwitch[0] == 1 ? 0xFF : 0;
            mm.B_Alarm_NASwitch[sid] = Nibble(m_KindSwitch[1] == 1);
            mm.B_Alarm_NoAudioSingleMeter[sid] = Nibble(single);
            for (int i = 0; i < 4; ++i) {
                // Just two reaction times are used here, so entries 2 and 3 stay as they are.
                mm.B_Alarm_ReactionTime[sid][i][0] = m_ReactionTime[0];
                mm.B_Alarm_ReactionTime[sid][i][1] = m_ReactionTime[1];
                mm.B_Alarm_SignalInTime[sid][i] = m_SignalInTime;
            }
            SendAlarm(link, id, sid, lock);
        }
        // D.
        if (family == 15 && m_FirmwareDate > 0x20070712 && InputBoardKind(mm, m_nSID) == 1 &&
            mm.B_OptionByte == 0 && ownVideoBlack)
            for (int i = 0; i < 4; ++i) {
                // Each image's record is updated before its own command, so a member gets four
                // Video Black commands.
                std::memcpy(mm.B_Image[0][i].B_VideoBlack, vb, 3);
                SendVideoBlack(link, id, i, vb);
            }
    });
}
