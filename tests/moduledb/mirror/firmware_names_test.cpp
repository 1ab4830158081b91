// Module-side flash names of firmware, font and logo files.
#include <gtest/gtest.h>

#include "moduledb/mirror/firmware_files.h"

namespace firmware_names_tests {

namespace {

// Runs file names through FlashFileName and checks both results, the name used on the module and
// the slot number. Names with a numbered flash file return that number as the slot, and the others
// return 0. A name that matches no row comes back unchanged.
TEST(FlashFileName, RowsRenameInOrderWithTheirSlots) {
    struct Case {
        const char* name;
        const char* expected;
        int slot;
    };
    // Row order matters where one name begins another: KV-Ostrell2x2v-UB-CF1601H-7 also starts
    // with the CF1601 name, so the H row has to win. Case counts in some rows only: kv-ruv-clock
    // finds none, while kv-hyd2x2v-ub-1601 is still renamed.
    const Case cases[] = {
        {"KV-RUV-Clock-V12", "KV-RUV-FLASH-22", 22},
        {"kv-ruv-clock", "kv-ruv-clock", 0}, // exact-case row
        {"KV-RUVLOGO-SCREEN-1", "KV-RUV-FLASH-56", 56},
        {"KV-RUVLOGO-2", "KV-RUV-FLASH-47", 47},
        {"KV-TEQ-8000MB-0101", "KV-RUV-FLASH-1", 1},
        {"KV-TEQ8000-Meter", "KV-TEQ8000-Meter.OSD", 0},
        {"KV-Ostrell2x2v-UBFPGA-3", "KV-ZOL-8000UB-B.rbf", 0},
        {"KV-Ostrell2x2v-UB-CF1601-7", "KV-ZOL8000-CF1601.bin", 0},
        {"KV-HYD2x2V-UB-CF1601", "KV-ZOL8000-CF1601.bin", 0},
        {"KV-Ostrell2x2v-UB-CF1601H-7", "KV-ZOL8000-CF1601H.bin", 0},
        {"KV-HYD2x2v-UB-CF1601H", "KV-ZOL8000-CF1601H.bin", 0},
        {"KV-HYD2x2V-UB-CF1601H", "KV-ZOL8000-CF1601H.bin", 0},
        {"KV-ZOL8000-CF1601", "KV-ZOL8000-CF1601.bin", 0},
        {"KV-ZOL8000-CF1601H", "KV-ZOL8000-CF1601H", 0}, // no row of its own
        {"kv-hyd2x2v-ub-1601", "KV-HYD2x2V-UB-1601.bin", 0},
        {"KV-Halvard-2x2V-UB-FPGA", "KV-HYD2x2V-UB-FPGA.rbf", 0},
        {"KV-Halvard-4h-logo", "KV-Halvard-4H-LOGO.osd", 0},
        {"KV-Halvard-4H-Background-2", "KV-Halvard-4H-BACKGROUND.osd", 0},
        {"KV-Ostrell4U1v-UB", "KV-Ostrell-UB.rbf", 0},
        {"KV-Ostrell4U1v-CPLD", "KV-Ostrell4U1v-CPLD.jbc", 0},
        {"KV-Brennic-C-A-FPGA-1", "KV-Brennic-C-A-FPGA.pof", 0},
        {"KV-Brennic-C-A-FPF", "KV-Brennic-C-A-EPF.bin", 0},
        {"Something-else", "Something-else", 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that the slot is written even when no row matches.
        int slot = -1;
        EXPECT_EQ(FlashFileName(c.name, &slot), c.expected) << c.name;
        EXPECT_EQ(slot, c.slot) << c.name;
    }
}

} // namespace

} // namespace firmware_names_tests
