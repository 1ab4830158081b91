/*
 * Packs month-first date text into words with one decimal digit per nibble, year first, so dates
 * compare as plain integers, and decides from a BIOS text's date whether the watchdog is allowed.
 */
#include "ctrl_zol/firmware_date.h"

namespace ctrl_zol {

namespace {

uint32_t Digit(unsigned char c) {
    return static_cast<uint32_t>(c - '0') & 0x0F;
}

int Decimal(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[i];
        value = value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    }
    return value;
}

} // namespace

uint32_t DateWordFromMDY(const unsigned char* mdy) {
    // Skips the separators at positions 2 and 5: "12/31/1999" becomes 0x19991231.
    const unsigned char order[8] = {mdy[6], mdy[7], mdy[8], mdy[9], mdy[0], mdy[1], mdy[3], mdy[4]};
    uint32_t word = 0;
    for (unsigned char c : order)
        word = (word << 4) | Digit(c);
    return word;
}

uint32_t VersionEntryDate(const unsigned char* text, int entry) {
    // Entries are 20 bytes apart with the date at offset 9, so entry 2 is read from byte 49.
    return DateWordFromMDY(text + 20 * entry + 9);
}

bool WatchdogAllowedByBIOSText(const char* biosText) {
    if (biosText[0] == '\0') return true;
    // A text shorter than the date reads as year 0.
    for (int i = 1; i < 19; ++i)
        if (biosText[i] == '\0') return false;
    const int month = Decimal(biosText + 9, 2);
    const int day = Decimal(biosText + 12, 2);
    const int year = Decimal(biosText + 15, 4);
    if (year != 2003) return year > 2003;
    if (month != 7) return month > 7;
    // The cutoff day itself passes.
    return day >= 31;
}

} // namespace ctrl_zol
