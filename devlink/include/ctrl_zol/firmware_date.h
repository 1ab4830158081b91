// Firmware dates of the modules: eight BCD digits 0xYYYYMMDD, compared as plain unsigned integers.
#pragma once

#include <cstdint>

namespace ctrl_zol {

// Date word of a date written MM/DD/YYYY at mdy[0..9]; each character's digit value fills one nibble.
uint32_t DateWordFromMDY(const unsigned char* mdy);

// Date word of entry k (0..3) of a version text: 20-character entries, the date at positions 9-18.
uint32_t VersionEntryDate(const unsigned char* text, int entry);

// The watchdog link runs for an empty BIOS text or a BIOS date of 07/31/2003 or later.
bool WatchdogAllowedByBIOSText(const char* biosText);

} // namespace ctrl_zol
