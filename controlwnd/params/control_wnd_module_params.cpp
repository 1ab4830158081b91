// Settings > Module Parameter: the settings sent with one library call, and the commands that open a
// dialog of another subsystem.
#include "adjust/module_input_options.h"
#include "audio/sdi_status.h"
#include "audio/tally_alarm_dialog.h"
#include "audio/tally_dialog.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "ctrl_zol/czol_net.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "osd/gpi_definitions.h"
#include "output/bmp_label_resources.h"
#include "params/background_picture.h"
#include "presets/preset_time.h"

namespace {

// Block types for RUV_ANY; each names the kind of data that the pointer in the same call leads to.
constexpr char kTypeTiming = 1, kTypeClockLayer = 5, kTypeVgaAutoDetect = 19, kTypeFrameLockFS = 21;
constexpr char kTypeCompositeBlack = 23, kTypeBlock24 = 24, kTypeSwitches = 35, kTypeColorCorrect = 42;
constexpr char kTypeForceDVI = 43;
// Positions inside B_SwitchBytes.
constexpr int kColorBar = 0, kMetadata = 1, kAFDDetect = 2, kPatternKind = 3, kDVILoopOut = 4;

// Has to pass before a Current is built, because that struct indexes the tables while it is being
// initialised. Links count from 1, ids and outputs from 0.
bool CurrentValid() {
    return G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots && G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs &&
           G_V.G_nSID >= 0 && G_V.G_nSID < kOutputs;
}

// A snapshot of the selected link, id and output, taken when it is constructed. m and net are
// references, so a change made through m lands directly in the module table. A later change of the
// selection does not move an existing object.
struct Current {
    int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    tmodule& m = G_Module[G_V.G_nCom][G_V.G_nID];
    CZOL_Net& net = G_ZOLNet[G_V.G_nCom];
    DWORD Bios() const { return ModuleBIOSDate(link, id); }
};

// Any nonzero value goes to 0, so a stored 5 becomes 0 and not 4.
BYTE Toggled(BYTE v) {
    return v == 0 ? 1 : 0;
}

// The timing byte of the first output changed, then sent.
void SendTiming0(BYTE andMask, BYTE orBits, BYTE xorBits = 0) {
    Current c;
    // The order matters: mask, then set, then flip. The default xorBits of 0 leaves the masked and
    // set result alone.
    c.m.B_OutputTiming[0] = static_cast<BYTE>(((c.m.B_OutputTiming[0] & andMask) | orBits) ^ xorBits);
    c.net.RUV_ANY(c.id, kTypeTiming, &c.m.B_OutputTiming[0], 0);
}

// One byte holds two settings: the 0x55 bits belong to auto detect and the 0xAA bits to auto gain.
// The masks let a command change its own half and keep the other.
void SendVgaAutoDetect(BYTE andMask, BYTE orBits) {
    Current c;
    c.m.B_DetectLockBits = static_cast<BYTE>((c.m.B_DetectLockBits & andMask) | orBits);
    c.net.RUV_ANY(c.id, kTypeVgaAutoDetect, &c.m.B_DetectLockBits, 0);
}

// The pointer sent is the start of the switch bytes, whichever index was flipped, so positions in
// the block stay the same for each command.
void ToggleSwitchByte(int index) {
    Current c;
    c.m.B_SwitchBytes[index] = Toggled(c.m.B_SwitchBytes[index]);
    c.net.RUV_ANY(c.id, kTypeSwitches, c.m.B_SwitchBytes, 0);
}

void ToggleBlock24Bit(int byte, BYTE bit) {
    Current c;
    c.m.B_ExtOutput[byte] ^= bit;
    c.net.RUV_ANY(c.id, kTypeBlock24, c.m.B_ExtOutput, 0);
}

// The byte is stored per output and sent before the window work, so a missing or invalid top
// window does not hold back the send.
void SetClockLayer(BYTE top) {
    Current c;
    c.m.B_ClockLayer[c.sid] = top;
    c.net.RUV_ANY(c.id, kTypeClockLayer, &c.m.B_ClockLayer[c.sid], static_cast<unsigned char>(c.sid));
    const int slot = c.m.B_WndTop_ZOL4x[c.sid];
    // The slot counts images across outputs: with 8 images per output, slot 10 is output 1, image
    // 2. A value outside the table ends here, and an empty entry is skipped by the test below.
    if (slot < 0 || slot >= kOutputs * kImagesPerOutput) return;
    if (W_ImageWnd* w = G_pImageWnd[c.link][c.id][slot / kImagesPerOutput][slot % kImagesPerOutput])
        w->BringToTop(1);
}

// Works on image 4 of output 0. Mode 1 first puts the stored brightness and contrast back to 128;
// mode 0 leaves them as they are. The same mode is then handed to the library call.
void AutoGainAdjustment(char mode) {
    ShowWaitCursor();
    PanelBracket bracket;
    Current c;
    if (mode == 1) {
        timage& image = c.m.B_Image[0][4];
        image.I_Adjust[0] = image.I_Adjust[2] = 128; // brightness, contrast
    }
    c.net.PLOX_AutoGainImageAdjustment(c.id, 4, mode, nullptr);
}

} // namespace

void W_ControlWnd::OnDetectSignalOn() {
    if (!CurrentValid()) return;
    Current c;
    c.m.I_DetectSignal = 1;
    c.net.PLOX_SetAutoDetect(c.id, 1);
}

void W_ControlWnd::OnDetectSignalOff() {
    if (!CurrentValid()) return;
    Current c;
    c.m.I_DetectSignal = 0;
    c.net.PLOX_SetAutoDetect(c.id, 0);
}

// Clears bits 0, 1, 3 and 4 and sets bit 2: 0x5B becomes 0x40 | 0x04 = 0x44.
void W_ControlWnd::OnFrameLockHD60() {
    if (CurrentValid()) SendTiming0(0xE4, 0x04);
}

// Differs from the 60 Hz command in bit 4, which ends up set: 0x5B becomes 0x50 | 0x14 = 0x54.
void W_ControlWnd::OnFrameLockHD5994() {
    if (CurrentValid()) SendTiming0(0xF4, 0x14);
}

// Keeps the whole byte and flips bit 5, so a second call undoes the first: 0x08, 0x28, 0x08.
void W_ControlWnd::OnCascadeInVGAOnly() {
    if (CurrentValid()) SendTiming0(0xFF, 0, 0x20);
}

void W_ControlWnd::OnVGAToBackground() {
    if (!CurrentValid()) return;
    Current c;
    BYTE& overlay = c.m.B_OutputState[c.sid];
    // Style 17 switches between the values 1 and 2, and the whole byte is replaced; a state other
    // than 1 in the low two bits leads to 1. Other styles flip bit 7 and keep the rest, so 0x01
    // becomes 0x81.
    if (c.m.I_Style == 17)
        overlay = (overlay & 3) == 1 ? 2 : 1;
    else
        overlay ^= 0x80;
    c.net.Overlay(c.id, overlay);
}

void W_ControlWnd::OnClockLogoTop() {
    if (CurrentValid()) SetClockLayer(1);
}

void W_ControlWnd::OnClockLogoBackground() {
    if (CurrentValid()) SetClockLayer(0);
}

void W_ControlWnd::OnVGAAutoDetectOn() {
    if (!CurrentValid()) return;
    // Firmware later than 0x20080318 gets just the detect bits, so a stored 0x80 becomes 0xD5 and
    // the gain bits survive. Firmware up to and including that date gets the whole byte as 0xFF.
    if (Current().Bios() > 0x20080318u)
        SendVgaAutoDetect(0xFF, 0x55);
    else
        SendVgaAutoDetect(0, 0xFF);
}

void W_ControlWnd::OnVGAAutoDetectOff() {
    if (!CurrentValid()) return;
    // The reverse of the On command: 0xD5 goes back to 0x80 on newer firmware, while older
    // firmware gets a plain 0.
    if (Current().Bios() > 0x20080318u)
        SendVgaAutoDetect(0xAA, 0);
    else
        SendVgaAutoDetect(0, 0);
}

void W_ControlWnd::OnVGAAutoGainOn() {
    // Sets the gain half without a date test, so 0x55 becomes 0xFF. The Off command masks with
    // 0x55 and brings it back to 0x55.
    if (CurrentValid()) SendVgaAutoDetect(0xFF, 0xAA);
}

void W_ControlWnd::OnVGAAutoGainOff() {
    if (CurrentValid()) SendVgaAutoDetect(0x55, 0);
}

void W_ControlWnd::OnFrameLockFullScreen() {
    if (!CurrentValid()) return;
    ShowWaitCursor();
    Current c;
    BYTE& lock = c.m.B_FullScreenFrameLock[c.sid];
    lock = lock != 1 ? 1 : 0;
    c.net.RUV_ANY(c.id, kTypeFrameLockFS, &lock, static_cast<unsigned char>(c.sid));
}

// Makes no validity check of its own, so callers must test the selection first. Level 0 comes from
// the 75 command and level 1 from the 0 command.
void W_ControlWnd::SetCompositeBlack(BYTE level) {
    Current c;
    if (c.Bios() >= 0x20080623u) {
        c.m.I_CompositeBlack = level;
        c.net.RUV_ANY(c.id, kTypeCompositeBlack, &c.m.I_CompositeBlack, 0);
        return;
    }
    // Older firmware: the brightness register of each image's SAA7114 decoder.
    for (int i = 0; i < c.m.B_ImageCount[0] && i < kImagesPerOutput; ++i)
        c.net.Adj_7114(c.id, i, 10, level == 0 ? 128 : 144, 0);
}

void W_ControlWnd::OnCompositeBlack75() {
    if (CurrentValid()) SetCompositeBlack(0);
}

void W_ControlWnd::OnCompositeBlack0() {
    if (CurrentValid()) SetCompositeBlack(1);
}

void W_ControlWnd::OnHDCPDetection() {
    if (CurrentValid()) ToggleBlock24Bit(3, 0x08);
}

void W_ControlWnd::OnClosedCaptionLine21() {
    if (CurrentValid()) ToggleBlock24Bit(4, 0x10);
}

void W_ControlWnd::OnMetadata() {
    if (CurrentValid()) ToggleSwitchByte(kMetadata);
}

void W_ControlWnd::OnAFDDetect() {
    if (CurrentValid()) ToggleSwitchByte(kAFDDetect);
}

void W_ControlWnd::OnColorBar() {
    if (!CurrentValid()) return;
    const BYTE sub = Current().m.B_SubType;
    // These two subtypes choose a pattern in a dialog, so the switch byte is not toggled here for
    // them.
    if (sub == 121 || sub == 122) {
        D_Pattern dialog;
        dialog.DoModal();
        return;
    }
    ToggleSwitchByte(kColorBar);
}

void W_ControlWnd::OnColorCorrect() {
    if (!CurrentValid()) return;
    Current c;
    c.m.I_ColorCorrect = Toggled(c.m.I_ColorCorrect);
    // The block carries two settings, so the unchanged B_AutoRemoveBlackBar goes along with the
    // toggled byte.
    BYTE payload[2] = {c.m.I_ColorCorrect, c.m.B_AutoRemoveBlackBar};
    c.net.RUV_ANY(c.id, kTypeColorCorrect, payload, 0);
}

void W_ControlWnd::OnForceDVIMode() {
    if (!CurrentValid() || G_ProductMode != 3) return;
    Current c;
    c.m.B_ForceDVI[0] = Toggled(c.m.B_ForceDVI[0]);
    c.net.RUV_ANY(c.id, kTypeForceDVI, &c.m.B_ForceDVI[0], 0);
}

void W_ControlWnd::OnLoopOutDVI() {
    if (!CurrentValid()) return;
    Current c;
    BYTE* s = c.m.B_SwitchBytes;
    s[kDVILoopOut] = Toggled(s[kDVILoopOut]);
    BYTE payload[3] = {s[kColorBar], s[kPatternKind], s[kDVILoopOut]};
    c.net.RUV_ANY(c.id, kTypeSwitches, payload, 0);
}

void W_ControlWnd::OnAutoImageAdjustment() {
    if (CurrentValid()) AutoGainAdjustment(0);
}

void W_ControlWnd::OnAutoGain() {
    if (CurrentValid()) AutoGainAdjustment(1);
}

// Dialog commands: the dialogs do the work.

void W_ControlWnd::OnTestReadSDIStatus() {
    D_SDIStatus dialog(this);
    dialog.DoModal();
}

void W_ControlWnd::OnGPIDefinitions() {
    if (!CurrentValid()) return;
    // Declared before the dialog, so it is destroyed after it and spans the whole time the dialog
    // is open. The other dialog commands that use a bracket rely on the same order.
    PanelBracket bracket;
    D_GPIDefinitions dialog(this, G_V.G_nCom, G_V.G_nID, G_V.G_nSID);
    dialog.DoModal();
}

void W_ControlWnd::OnPresetTime() {
    if (!CurrentValid()) return;
    PanelBracket bracket;
    D_PresetTime dialog(this, G_V.G_nCom, G_V.G_nID, 0);
    dialog.DoModal();
}

void W_ControlWnd::OnTally() {
    if (!CurrentValid()) return;
    PanelBracket bracket;
    // Board class 3 gets the dialog that works on the selected output; other classes get the alarm
    // dialog, which is given no output number.
    if (Current().m.B_BoardClass == 3) {
        D_Tally dialog(this, G_V.G_nCom, G_V.G_nID, 0, G_V.G_nSID);
        dialog.DoModal();
    } else {
        D_TallyAlarm dialog(this, G_V.G_nCom, G_V.G_nID, 0);
        dialog.DoModal();
    }
}

void W_ControlWnd::OnLineLock() {
    D_LineLock dialog;
    dialog.DoModal();
}

void W_ControlWnd::OnBMPLabelResources() {
    PanelBracket bracket;
    D_BMPLabelResources dialog;
    dialog.DoModal();
}

void W_ControlWnd::OnBackgroundPicture() {
    if (!CurrentValid()) return;
    PanelBracket bracket;
    D_BackgroundPicture dialog(nullptr);
    dialog.m_ID = static_cast<BYTE>(G_V.G_nID);
    // Both fields start from the same word and must be filled before DoModal.
    dialog.m_Options = dialog.m_SavedOptions = Current().m.ExtOutputWord();
    dialog.DoModal();
}

void W_ControlWnd::OnFlipImage() {
    // Current() reads the tables, so it has to stay to the right of the validity test, where ||
    // skips it for a bad selection.
    if (!CurrentValid() || Current().m.I_Style != 17) return;
    D_FlipImage dialog;
    dialog.DoModal();
}
