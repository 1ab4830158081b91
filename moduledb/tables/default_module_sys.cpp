// Factory Module.sys blocks of the RUV-8004, ZOL-8000, Ostrell, RUV-8001 and TEQ-8000 families.
#include "moduledb/tables/default_module_sys.h"

#include <cstring>
#include <initializer_list>

#include "moduledb/tables/default_preset_blocks.h"
#include "moduledb/tables/factory_settings.h"

namespace {

void Put(BYTE* at, std::initializer_list<BYTE> bytes) {
    for (BYTE b : bytes)
        *at++ = b;
}

// The first octet goes to the lowest address, the order in which ParseDottedIPv4 delivers it.
void PutAddress(BYTE* at, const BYTE address[4]) {
    std::memcpy(at, address, 4);
}

constexpr std::initializer_list<BYTE> kSubnet = {0xFF, 0xFF, 0xFF, 0x00};
constexpr std::initializer_list<BYTE> kYellow = {0xFF, 0xFF, 0x00};
constexpr std::initializer_list<BYTE> kRed = {0xFF, 0x00, 0x00};
// Twenty bytes, so a block that puts them at offset b + 80 has its next free byte at b + 100.
constexpr std::initializer_list<BYTE> kTallyEvents = {0x07, 0x01, 0x07, 0x01, 0x07, 0x01, 0x07,
                                                      0x01, 0x07, 0x01, 0x01, 0x07, 0x01, 0x01,
                                                      0x07, 0x01, 0x01, 0x07, 0x01, 0x01};
// 0:00:00 to 3:30:00 in steps of 30 minutes.
constexpr std::initializer_list<BYTE> kKeypadTimes = {0, 0, 0, 0, 0x1E, 0, 1, 0, 0, 1, 0x1E, 0,
                                                      2, 0, 0, 2, 0x1E, 0, 3, 0, 0, 3, 0x1E, 0};
// TSL address and mode of windows 1 to 4 (addresses 0 to 3).
constexpr std::initializer_list<BYTE> kTSLWindows = {0, 0, 1, 0, 2, 0, 3, 0};

} // namespace

// Writes only the listed offsets and does not clear the block first. Bytes it skips, among them 0
// to 3, keep what the caller left there; the same holds for the ZOL-8000, Ostrell and RUV-8001
// functions below.
void SetDefaultModuleBlock_RUV8004(BYTE* b) {
    // The addresses are built anew on each call, so a changed INI entry takes effect with the next
    // default block.
    const tfactoryaddresses a = FactoryAddresses();
    b[4] = 0x04;
    std::memset(b + 5, 0x13, 40);
    Put(b + 45, {0x10, 0x10, 0x10});
    b[48] = 0x04;
    PutAddress(b + 49, a.moduleIP);
    Put(b + 53, kSubnet);
    b[58] = 0x01;
    b[59] = 0x01;
    b[61] = 0x01;
    Put(b + 62, {0x01, 0x02, 0x03});
    b[66] = 0x01;
    Put(b + 67, {0xFF, 0xFF, 0xFF});
    Put(b + 70, kRed);
    Put(b + 75, {0x17, 0x17, 0x17});
    Put(b + 80, kTallyEvents);
    Put(b + 100, kYellow);
    Put(b + 103, kYellow);
    Put(b + 106, {0x1F, 0x0F, 0x0F});
    b[116] = 0x02;
    Put(b + 118, kYellow);
    Put(b + 121, kYellow);
    // Bytes 136 to 151 form four groups of four. The first one has 0x08 as its third byte where
    // the other three have 0x02, which is why it stays outside the loop.
    Put(b + 136, {0x02, 0x02, 0x08});
    b[139] = 0x08;
    for (int w = 0; w < 3; ++w)
        Put(b + 140 + 4 * w, {0x02, 0x02, 0x02, 0x08});
    Put(b + 164, {0x44, 0x44, 0x44});
    Put(b + 168, kKeypadTimes);
    b[192] = 0xFF;
    Put(b + 200, kTSLWindows);
    PutAddress(b + 224, a.ntpServer);
    PutAddress(b + 228, a.ntpGateway);
    Put(b + 232, {0x00, 0x1E});
    std::memset(b + 250, 0x02, 4);
    // Byte 254 is left alone between the two runs: 250 to 253 are filled before it, and 255 to 262
    // by this line and the next.
    std::memset(b + 255, 0x02, 4);
    std::memset(b + 259, 0x02, 4);
}

void SetDefaultModuleBlock_ZOL8000(BYTE* b, BYTE subType) {
    const tfactoryaddresses a = FactoryAddresses();
    b[4] = 0x04;
    // Uses the same count as SetDefaultWindowBlocks_ZOL8000, so the module block and the default
    // preset agree on the number of windows. A sub-type without a case there gives 0.
    b[8] = static_cast<BYTE>(ZOL8000WindowCount(subType));
    PutAddress(b + 9, a.moduleIP);
    Put(b + 13, kSubnet);
    b[19] = 0x09;
    b[23] = 0x08;
    Put(b + 26, kKeypadTimes);
    PutAddress(b + 50, a.moduleIP);
    PutAddress(b + 54, a.ntpGateway);
    Put(b + 58, {0x00, 0x3C});
    b[60] = 0x01;
    Put(b + 61, {0x03, 0x02});
    std::memset(b + 64, 0x07, 20);
    Put(b + 84, kYellow);
    Put(b + 87, kYellow);
    Put(b + 90, kYellow);
    Put(b + 93, kYellow);
    b[96] = 0xFF;
    Put(b + 97, kYellow);
    Put(b + 100, {0x00, 0x01});
    b[102] = 0x05;
    // Six triples from light to dark in bytes 103 to 120, the same values as the border colours of
    // the default presets.
    Put(b + 103, {0xFF, 0xFF, 0xFF, 0xCC, 0xCC, 0xCC, 0xAA, 0xAA, 0xAA, 0x88, 0x88, 0x88, 0x66, 0x66, 0x66,
                  0x33, 0x33, 0x33});
}

void SetDefaultModuleBlock_Ostrell(BYTE* b, BYTE flags) {
    const tfactoryaddresses a = FactoryAddresses();
    b[4] = 0x03;
    Put(b + 5, {0x04, 0x04, 0x04});
    // The top bit of flags raises the count from 4 to 5. SetDefaultInputBlocks_Ostrell tests the
    // same bit before it fills a fifth input, so both functions must get the same flags.
    b[8] = (flags & 0x80) ? 0x05 : 0x04;
    b[11] = 0x0A;
    b[13] = 0x01;
    Put(b + 14, {0x01, 0x02});
    Put(b + 17, kTallyEvents);
    Put(b + 37, kRed);
    Put(b + 40, kRed);
    b[45] = 0x08;
    b[46] = 0x01;
    b[47] = 0xFF;
    Put(b + 48, kRed);
    Put(b + 51, kRed);
    Put(b + 54, kTSLWindows);
    PutAddress(b + 62, a.moduleIP);
    Put(b + 66, kSubnet);
    PutAddress(b + 70, a.ntpServer);
}

// This block holds no network address, so the factory addresses are not fetched.
void SetDefaultModuleBlock_RUV8001(BYTE* b, BYTE /*unused*/) {
    b[4] = 0x02;
    Put(b + 5, {0x04, 0x04, 0x04});
    b[8] = 0x01;
    b[19] = 0x01;
    Put(b + 20, {0x01, 0x02});
    b[25] = 0x0A;
    Put(b + 27, kTallyEvents);
    Put(b + 47, kYellow);
    Put(b + 50, kYellow);
    b[53] = 0x0F;
    Put(b + 59, kYellow);
    Put(b + 62, kYellow);
    Put(b + 77, {0x02, 0x02, 0x02, 0x02});
    Put(b + 105, {0x44, 0x44, 0x44});
    b[108] = 0xFF;
    Put(b + 115, kTSLWindows);
    b[140] = 0x01;
    b[141] = 0x08;
}

void SetDefaultModuleBlock_TEQ8000(BYTE* b, int /*unused*/) {
    const tfactoryaddresses a = FactoryAddresses();
    // Unlike the other four functions, this one also sets the first two bytes of the block; bytes
    // 2 and 3 still belong to the caller.
    Put(b + 0, {0x00, 0x79});
    b[4] = 0x01;
    Put(b + 45, {0x10, 0x10, 0x10});
    b[48] = 0x04;
    PutAddress(b + 49, a.moduleIP);
    Put(b + 53, kSubnet);
    b[58] = 0x01;
    b[59] = 0x01;
    Put(b + 61, {0x01, 0x01, 0x02, 0x04});
    Put(b + 66, {0x01, 0xFF, 0xFF, 0xFF, 0xFF});
    b[79] = 0x09;
    b[81] = 0x08;
    Put(b + 82, {0x00, 0x3F, 0x03, 0x0C});
    b[86] = 0x03;
    Put(b + 89, {0x44, 0x44, 0x44});
    // Continues the 0x44 run of the line before, so that bytes 89 to 100 all hold the same value.
    std::memset(b + 92, 0x44, 9);
    Put(b + 101, {0x08, 0x08, 0x08});
}
