// The clock settings of a module: the encodings of its clock record (tclock) and module fields, and
// the firmware gates of the clock features.
#pragma once

#include "ctrl_zol/win_types.h"

// I_ClockState (tclock::ClockFlags).
constexpr DWORD kClockShown = 0x01;
constexpr DWORD kClockStaysInFullScreen = 0x02;
constexpr DWORD kClockLogo = 0x40;
constexpr int ClockSource(DWORD state) {
    return int(state >> 2 & 7);
}
constexpr DWORD WithClockSource(DWORD state, int source) {
    return (state & ~DWORD(0x1C)) | DWORD(source & 7) << 2;
}
// Time sources, as stored.
enum ClockSourceCode {
    kSourceFreeRun = 0,
    kSourceSlave,
    kSourceVITCNTSC,
    kSourceLTC,
    kSourceVITCPAL,
    kSourceNTP
};

// B_CountType (tclock::ClockCount): bit 0 count up, bits 3-7 the zone's hour code + 1 with daylight
// saving.
constexpr bool CountsUp(BYTE countType) {
    return countType & 1;
}
constexpr int CountZoneCode(BYTE countType) {
    return countType >> 3;
}
constexpr BYTE CountTypeByte(bool up, int hourCode, bool daylight) {
    return BYTE(((hourCode + (daylight ? 1 : 0)) & 0x1F) << 3 | (up ? 1 : 0));
}

// B_LabelType (tclock::ClockLabelFlags): bit 0 shown; 0x0A a bitmap label (any value of 2 or more).
constexpr BYTE kLabelShown = 0x01;
constexpr BYTE kBmpLabel = 0x0A;
constexpr bool IsBmpLabelType(BYTE labelType) {
    return labelType >= 2;
}

// B_ClockBorder (tclock::ClockBorder): bit 0 border, bits 1-7 the analog size index.
constexpr bool HasBorder(BYTE clockBorder) {
    return clockBorder & 1;
}
constexpr int AnalogSizeIndex(BYTE clockBorder) {
    return clockBorder >> 1;
}
constexpr BYTE ClockBorderByte(bool border, int analogSize) {
    return BYTE((analogSize & 0x7F) << 1 | (border ? 1 : 0));
}

// B_ExtendParameter (tclock::ClockExtend): bit 1 display frame, bit 2 24 hours, bits 4-7 the
// background transparency step (0..128 / 16).
constexpr BYTE kExtendFrame = 0x02;
constexpr BYTE kExtend24Hours = 0x04;
constexpr int TransparencyStep(BYTE extend) {
    return extend >> 4;
}
constexpr BYTE WithTransparency(BYTE extend, int value) {
    return BYTE((extend & 0x0F) | ((value / 16) & 0x0F) << 4);
}

// B_TimeZone (B_ClockSetting): the zone index in bits 0-6, daylight saving in bit 7.
constexpr BYTE kTimeZoneDaylight = 0x80;
constexpr int kTimeZoneCount = 74;
constexpr int kGreenwichZone = 25;

// Clock box limits in output pixels, and the transparency range.
constexpr int kClockMinWidth = 112;
constexpr int kClockMinClockHeight = 17;
constexpr int kTransparencyMax = 128;

// What the clock gates read of a module.
struct ClockModule {
    int type = 0;         // I_Style
    BYTE subType = 0;     // B_SubType
    BYTE outputKind = 0;  // the main-board style (MBStyle)
    BYTE analogClock = 0; // B_AnalogClock (B_ClockFont)
    DWORD bios = 0;       // GetBIOSver
    DWORD mainBoard = 0;  // GetMBDBIOSver
    DWORD osd = 0;        // GetOSDBIOSver

    int Family() const { return type & 0x7F; }
    // A type-17 module whose output kind is 'z'.
    bool IsZ() const { return type == 17 && outputKind == 'z'; }
    // The Halvard variants of type 17 (sub-types 0x40, 0x41).
    bool IsHalvard() const { return type == 17 && (subType == 0x40 || subType == 0x41); }
    bool IsNewerZ() const { return IsZ() && mainBoard > 0x20070514 && bios > 0x20070514; }
    bool IsAnalog() const { return Family() == 15 && analogClock == 1; }
};

// The gates' view of module id on link, its dates from the link.
ClockModule ClockModuleOf(int link, int id);

bool IsClockModule(const ClockModule& m);
// Sources, time zone and daylight saving.
bool IsSourceCapable(const ClockModule& m);
// Clock windows that take the program's label font.
bool TakesLabelFont(const ClockModule& m);
// The group apply stores this source of the module.
bool GroupStoresSource(const ClockModule& m, int source);
bool NTPSelectable(const ClockModule& m);
// The group OK stores the NTP settings, and Cancel resends the module's own.
bool GroupStoresNTP(const ClockModule& m);
bool HasAnalogSizeChoice(const ClockModule& m);
bool HasOnScreenLogo(const ClockModule& m);
// Clock background colour, display frame, 24/12 hours and transparency.
bool HasClockLook(const ClockModule& m);
bool LabelSize5Removed(const ClockModule& m);
// The label heights of the newer firmware (output pixels).
bool UsesNewerLabelHeights(const ClockModule& m);
// The preview font heights of the newer firmware.
bool UsesNewerPreviewHeights(const ClockModule& m);
// "BMP Label" is enabled at opening.
bool BmpLabelAtOpening(const ClockModule& m);
// A stored bitmap label is sent again on Cancel and OK.
bool ResendsBmpLabel(const ClockModule& m);

// Label heights by B_LabelSize in output pixels, preview font heights, and the analog clock sizes;
// an index outside 0..4 reads entry 0.
int ClockLabelHeight(const ClockModule& m, int labelSize);
int ClockPreviewFontHeight(const ClockModule& m, int labelSize);
int AnalogClockSize(int analogSizeIndex);

// The opening default of B_TimeZone when the count type holds no zone (0 or 1): bits 0x19 set; a
// result beyond the zone list gives the Greenwich entry, daylight bit kept.
BYTE TimeZoneWithDefault(BYTE timeZone);
// The zone list entry of B_TimeZone; an index beyond the list selects the Greenwich entry.
int TimeZoneIndex(BYTE timeZone);

// The hour code of a zone's GMT offset: the whole hours, truncated toward zero, modulo 24.
int ZoneHourCode(int offsetMinutes);
