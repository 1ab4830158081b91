// The firmware file kinds the Update BIOS dialog remembers: each a path, a file name and an extension,
// kept in section [Firmware] of the program INI under the kind's three keys.
#pragma once

#include <array>
#include <string>

// In the order the dialog reads them at start.
enum FirmwareKind : int {
    kJAVA,
    kC20,
    kC21,
    kOstrellCB,
    kOstrell4UCB,
    kRUV8668CB,
    kMCU,
    kAX11015BL,
    kAX11015CB,
    kHYD2x2vCB,
    kRUVMB,
    kRUVMB2, // the analog-clock main board
    kRUVUB,
    kOSD,
    kLOGO,
    kScreenLOGO,
    kClock,
    kZOLMB,
    kZOLMB2,
    kZOLUB,
    kHYD2x2vUB,
    kHYD2x2vUB1601,
    kgm1601,
    kHYD2x2vgm1601,
    kZOLOSD,
    kMirrowEPF,
    kMirrowUB,
    kMirrowgm8028,
    kTEQMB,
    kTEQMB2,
    kTEQMeter,
    kOstrellUB,
    kOstrell4hUB,
    kOstrell4UCPLD,
    kHalvard2x2vCPLD,
    kHYD4HUB,
    kHYD4Hgm8028,
    kHYD4HOSD,
    kHalvard4HCPLD,
    kHalvard4HBKBMP,
    kHalvard4HLOGO,
    kHalvard2H2ULOGO,
    kHalvard2H2UBKBMP,
    kHalvard2H2UUB,
    kHalvard2H2Ugm8028,
    kHalvard2H2UOSD,
    kHalvard2H2UCPLD,
    kFirmwareKindCount
};

// One kind's INI keys, exactly as stored.
struct FirmwareKindKeys {
    const char* stem;
    const char* pathKey;
    const char* nameKey;
    const char* extKey;
};
const FirmwareKindKeys& KindKeys(FirmwareKind kind);

// The file a kind remembers.
struct FirmwareFile {
    std::string path; // full path, as the file-open dialog gives it
    std::string name; // file name with its extension
    std::string ext;  // after the last dot
};
using FirmwareFiles = std::array<FirmwareFile, kFirmwareKindCount>;
