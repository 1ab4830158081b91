// Simulation without modules: the simulation table loaded from "simulatorcfg.csv" or a folder's
// "Simulator.ini", the model list of the configuration rows, and the two simulated start-ups.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

// One module row of the simulation table, 19 bytes as "Simulator.ini" stores it (multi-byte fields
// little-endian).
struct tsimmodule {
    BYTE length[2]; // record length: the stride of the records in "Simulator.ini"; 0 in rows from text
    BYTE type;      // module type code
    BYTE subType;
    BYTE options;     // second option byte of the model (TEQ: input mix code)
    BYTE outputCount; // outputs of the model; TEQ rows: the digit that ends the model name
    BYTE imageCount;  // images per output
    BYTE moduleID;    // 0..14; 255 empty
    BYTE address[4];  // IPv4 (first dotted number in the high byte) or a COM number
    BYTE groupIndex;  // 0-based group of the module
    BYTE flagA;
    BYTE flagB;
    BYTE outputMode; // resolution code; 0 none given
    BYTE flagC;
    BYTE serialProtocol; // 0 DRP/DTP serial, 1 RUV-SCP, 2 TSL, 255 other
    BYTE signalKind;     // 0 digital, 1 analog, 255 other

    DWORD Address() const {
        return static_cast<DWORD>(address[0]) | (static_cast<DWORD>(address[1]) << 8) |
               (static_cast<DWORD>(address[2]) << 16) | (static_cast<DWORD>(address[3]) << 24);
    }
    void SetAddress(DWORD v) {
        for (int i = 0; i < 4; ++i)
            address[i] = static_cast<BYTE>(v >> (8 * i));
    }
};
static_assert(sizeof(tsimmodule) == 19);

constexpr int kSimHeaderSize = 204;    // 200 bytes, then two 16-bit values
constexpr int kSimHeaderFileMax = 203; // the most a configuration file fills
constexpr int kSimModuleRows = 100;
constexpr int kSimHeaderGroups = 2;     // number of groups (0 or 1)
constexpr int kSimHeaderRows = 3;       // module rows of the group
constexpr int kSimHeaderFirstRow = 103; // row index where the group starts

extern BYTE G_SimHeader[kSimHeaderSize];
extern tsimmodule G_SimModule[kSimModuleRows];

// The model list of the configuration rows: display name, file-name form, and the five model bytes
// (type, sub-type, option byte, output count, images per output).
constexpr int kModuleModelCount = 34;
extern const char* const G_ModuleModelName2[kModuleModelCount];
extern const char* const G_ModuleModelFileName[kModuleModelCount];
extern const BYTE G_ModuleModelType[kModuleModelCount][5];

// Parses one row of "simulatorcfg.csv" (without its CR LF); 1 when the row describes a module.
BOOL ParseSimulatorCfg(tsimmodule* out, const std::string& row);

// Fills G_SimHeader and G_SimModule from the text of the configuration file `path`; false when the
// load fails. Rows that are blank or beyond the table are skipped, each with a warning.
bool LoadSimulatorCsv(const std::string& text, const std::string& path);
// Fills them from the bytes of a "Simulator.ini"; false when its layout does not hold.
bool LoadSimulatorIni(const std::string& bytes);
