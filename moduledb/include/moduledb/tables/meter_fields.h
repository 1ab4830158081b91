// The audio meter values of an image and of a module, by name, over the record slots that the presets
// and Module.sys fill. Two record forms: the positioned meters of the older line (family 13 and the
// other RUV_SetMeter modules) and the 8000-line meters (family 15, type 18, the Halvard and Brennic
// product modes).
#pragma once

#include "moduledb/tables/module_table.h"

namespace meter {

// Both forms: the switch words. Older line: 1 = meter shown. 8000 line: the bar switches (switch word)
// and the master / outside bits (switch word 1, bit 7 meter on).
inline int& IsMeterOn(timage& im) {
    return im.I_MeterWordA;
}
inline int& SwitchWord1(timage& im) {
    return im.I_MeterWordB;
}

// Older line. Bytes 0, 1, 2, 3 and 9 are the nibble-packed bytes of Module.sys and of the older
// preset; bytes 4 to 8 and the ints are those of the image record. Byte 0 is the layout the callers
// pass; int 2 the height in percent, int 4 the second meter's position in lines, int 7 the vertical
// position in percent (int 3 over the window height, as the preset decoder derives it).
inline BYTE& PosMode(timage& im) { // position mode 0..6, 0 = free horizontal position
    return im.I_Meter.Bytes[0];
}
inline BYTE& Source(timage& im) { // audio source 0..5
    return im.I_Meter.Bytes[1];
}
inline BYTE& ChannelSet(timage& im) { // which channel pair the two meters show, 0..1
    return im.I_Meter.Bytes[2];
}
inline BYTE& ZeroVU(timage& im) { // 0VU level 0..7, the meter size code of the command
    return im.I_Meter.Bytes[3];
}
inline BYTE* Channels(timage& im) { // two channel pairs, meter 1 and meter 2 of each
    return im.I_Meter.Bytes + 4;
}
inline BYTE& Width(timage& im) { // meter width in output pixels
    return im.I_Meter.Bytes[8];
}
inline int& Offset(timage& im) { // x1 in the low 16 bits, x2 in the high 16 bits, as last sent
    return im.I_Meter.Values[0];
}
inline int& PosX(timage& im) { // free horizontal position 0..100, percent of the window width
    return im.I_Meter.Values[1];
}
inline int& Height(timage& im) { // meter height 0..100, percent of the window height
    return im.I_Meter.Values[2];
}
inline int& Meter1PosYPx(timage& im) { // vertical position in output lines
    return im.I_Meter.Values[3];
}
inline int& Meter2PosYPx(timage& im) { // the second meter's vertical position in output lines
    return im.I_Meter.Values[4];
}
inline int& HeightPx(timage& im) { // meter height in output lines
    return im.I_Meter.Values[5];
}
inline int& PosY(timage& im) { // vertical position 0..100, percent of the window height
    return im.I_Meter.Values[7];
}

// 8000 line: image bytes.
inline BYTE& Level0VU(timage& im) {
    return im.I_Meter.Bytes[0];
}
inline BYTE& Width8000(timage& im) {
    return im.I_Meter.Bytes[1];
}
inline BYTE& Gain(timage& im) { // A.A gain
    return im.I_Meter.Bytes[2];
}
inline BYTE& OstrellGroup(timage& im) { // type 18: the meter group and the master / secondary channel
    return im.I_Meter.Bytes[4];
}
inline BYTE& OstrellChannel(timage& im) {
    return im.I_Meter.Bytes[5];
}
inline BYTE& OstrellBallistics(timage& im) { // type 18: 0 PPM, 1 VU
    return im.I_Meter.Bytes[6];
}
inline BYTE& SoundHigh(timage& im) {
    return im.I_MeterBytes[5];
}
inline BYTE& SoundLow(timage& im) {
    return im.I_MeterBytes[6];
}
inline BYTE& M12Group(timage& im) {
    return im.I_MeterBytes[7];
}
inline BYTE& M34Group(timage& im) {
    return im.I_MeterBytes[8];
}
inline BYTE& PhaseLow(timage& im) { // the meter source of product mode 2 ("Out of phase")
    return im.I_MeterExtra[1];
}
inline BYTE& PhaseHigh(timage& im) {
    return im.I_MeterExtra[0];
}
// The meter layout flags are the image's aspect byte: bit 5 the module reports the window it made,
// bit 7 the window's geometry is applied again after a meter change.
inline BYTE& Layout(timage& im) {
    return im.I_AspectMode;
}

// The type-17 sub-type whose meter may sit at the side of the window, outside the picture.
constexpr BYTE kSideMeterSubType = 0x41;
// 8000 line: the meter sits at the side of the window (placement bits 6-7 = 2).
inline bool AtSide(const timage& im) {
    return ((im.I_MeterWordB >> 6) & 3) == 2;
}
// 8000 line: the width in output pixels the meter bars take beside the window, from the bar unit,
// the bar switches and the further bars of the placement word.
inline int SideWidth(const timage& im) {
    const int u = im.I_Meter.Bytes[1], bars = im.I_MeterWordA & 0xFF, place = im.I_MeterWordB;
    int c = (bars & 0x38) ? 6 * u + 34 : (bars & 0x07) ? 3 * u + 22 : 0;
    if ((bars & 0xC0) || (place & 0x01))
        c += 6 * u + 34;
    else if (place & 0x0E)
        c += 3 * u + 22;
    return c;
}

// 8000 line: module bytes of output sid.
inline BYTE& Transparency(tmodule& m, int sid) {
    return m.B_MeterTransparency[sid];
}
inline BYTE& TestMode(tmodule& m, int sid) {
    return m.B_MeterSetting[sid];
}
inline BYTE& Ballistics(tmodule& m) {
    return m.B_MeterBallisticsBits;
}

// The audio board flags of the module (board options of sub-ID 0): k0 audio board, k1 input board,
// k4..k7 the audio board state bits 4..7.
inline bool AudioBoard(const tmodule& m) {
    return m.BoardOptions(0)[0] == 1;
}
inline bool InputBoard(const tmodule& m) {
    return m.BoardOptions(0)[1] != 0;
}
inline bool AudioStateBit(const tmodule& m, int bit) {
    return m.BoardOptions(0)[bit] == 1;
}
// The input board code of the audio board: the low three bits of its state byte (6: the board with six
// audio sources). The output count beside it stops at 4 and never reads 6.
inline BYTE InputBoardKind(const tmodule& m) {
    return m.BoardOptions(0)[kUBLowBits];
}

// The module's audio sources, over its audio source bytes: per source the embedded SDI group 0..3
// (bytes 0..5) and the style, 0 the audio board's own input (AES or AD), non-zero SDI (bytes 6..11).
constexpr int kAudioSources = 6;
inline BYTE* AudioGroup(tmodule& m) {
    return m.B_AudioSource;
}
inline BYTE* AudioSourceType(tmodule& m) {
    return m.B_AudioSource + kAudioSources;
}

} // namespace meter
