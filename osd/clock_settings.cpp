// Firmware gates and size tables of the clock features.
#include "osd/clock_settings.h"

#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

ClockModule ClockModuleOf(int link, int id) {
    const tmodule& m = G_Module[link][id];
    // The date starts at 0, so if the call writes nothing the struct carries 0 as its main board
    // date.
    unsigned long mainBoard = 0;
    G_ZOLNet[link].GetMBDBIOSver(id, &mainBoard);
    return {m.I_Style,
            m.B_SubType,
            m.MBStyle,
            m.B_ClockFont,
            ModuleBIOSDate(link, id),
            static_cast<DWORD>(mainBoard),
            ModuleOSDDate(link, id)};
}

bool IsClockModule(const ClockModule& m) {
    return m.Family() == 15 || m.type == 17;
}

bool IsSourceCapable(const ClockModule& m) {
    // Firmware dates are written as hex digits, year, month, day, so a plain numeric compare
    // orders them. The test here is strict: family 15 firmware dated exactly 0x20060101 does not
    // pass.
    return (m.Family() == 15 && m.bios > 0x20060101) || m.IsNewerZ() || m.IsHalvard();
}

bool TakesLabelFont(const ClockModule& m) {
    return m.Family() == 15 || m.IsNewerZ() || m.IsHalvard();
}

bool GroupStoresSource(const ClockModule& m, int source) {
    if (m.Family() == 15) return true;
    // These modules keep two sources per group, while family 15 above accepts whatever source is
    // asked about.
    if (m.IsNewerZ() || m.IsHalvard()) return source == kSourceFreeRun || source == kSourceNTP;
    return false;
}

bool NTPSelectable(const ClockModule& m) {
    return m.bios >= 0x20070111;
}

bool GroupStoresNTP(const ClockModule& m) {
    return (m.Family() == 15 && m.bios >= 0x20070613) || m.IsNewerZ() || m.IsHalvard();
}

bool HasAnalogSizeChoice(const ClockModule& m) {
    return m.Family() == 15 && m.bios > 0x20060313;
}

bool HasOnScreenLogo(const ClockModule& m) {
    return m.IsAnalog() && m.bios > 0x20060321;
}

bool HasClockLook(const ClockModule& m) {
    return m.Family() == 15 && m.bios >= 0x20090804 && !m.IsAnalog();
}

bool LabelSize5Removed(const ClockModule& m) {
    // Which date counts depends on the module: type 17 goes by its BIOS date, the others by their
    // OSD date, and the Z and Halvard gate lies two days after that of family 15.
    return (m.Family() == 15 && m.osd >= 0x20070723) || (m.type == 17 && m.bios >= 0x20070808) ||
           ((m.IsZ() || m.IsHalvard()) && m.osd >= 0x20070725);
}

bool UsesNewerLabelHeights(const ClockModule& m) {
    return m.osd >= 0x20070723 || m.bios == 0x20070808;
}

bool UsesNewerPreviewHeights(const ClockModule& m) {
    return (m.Family() == 15 && m.osd >= 0x20070723) || (m.type == 17 && m.bios >= 0x20070808);
}

bool BmpLabelAtOpening(const ClockModule& m) {
    return !m.IsZ() && !m.IsHalvard();
}

bool ResendsBmpLabel(const ClockModule& m) {
    return m.Family() == 15 && m.bios > 0x20060101;
}

int ClockLabelHeight(const ClockModule& m, int labelSize) {
    return LabelHeight(UsesNewerLabelHeights(m) ? G_LabelFontHeight : G_ClockLabelHeightOld, labelSize);
}

int ClockPreviewFontHeight(const ClockModule& m, int labelSize) {
    return LabelHeight(UsesNewerPreviewHeights(m) ? G_ClockPreviewHeightNew : G_ClockPreviewHeightOld,
                       labelSize);
}

int AnalogClockSize(int analogSizeIndex) {
    return LabelHeight(G_AnalogClockSize, analogSizeIndex);
}

int ZoneHourCode(int offsetMinutes) {
    // The division drops the minutes: -330 becomes -5, and 330 becomes 5.
    const int hours = offsetMinutes / 60; // toward zero
    // The remainder of a negative number is negative in C++, so 24 is added before the second
    // remainder. -5 gives 19, and 5 stays 5.
    return (hours % 24 + 24) % 24;
}

BYTE TimeZoneWithDefault(BYTE timeZone) {
    const BYTE zone = BYTE(timeZone | 0x19);
    // An index past the zone table is replaced by Greenwich, while the daylight bit of the input
    // survives.
    return (zone & 0x7F) < kTimeZoneCount ? zone : BYTE((zone & kTimeZoneDaylight) | kGreenwichZone);
}

int TimeZoneIndex(BYTE timeZone) {
    // The top bit is no part of the index, so 0x85 is looked up as 5. The range check then keeps
    // callers from indexing past the zone table.
    const int index = timeZone & 0x7F;
    return index < kTimeZoneCount ? index : kGreenwichZone;
}
