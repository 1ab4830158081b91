// Binary module presets between the module record, the PC mirror and the module: save (build, write to
// the mirror and on request to the module) and load (read, check, split into the work areas).
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

constexpr int kPresetSaveBufferSize = 10240;

// What target 2 of SavePresetFile asks of the option panel: load and apply the saved file. The panel
// registers itself while it exists.
class PresetFileHost {
  public:
    virtual ~PresetFileHost() = default;
    virtual void LoadPresetFile(const std::string& path, int apply) = 0;
};
extern PresetFileHost* G_pPresetFileHost;
constexpr int kPresetLoadBufferSize = 20480;

// The mirror folder (ending in '/') of module id, output sid, on its own link: where SavePresetFile
// writes.
std::string PresetMirrorFolder(int link, int id, int sid);

// Targets: 0 mirror only; 1 mirror and module; 2 as 1, then the option panel loads and applies the
// file; 3 as 1 with the Ostrell file rebuilt from the module's own "Latest"; 4 mirror only, rebuilt so.
// TRUE when written (and sent, for targets 1 to 3); FALSE when the PC file could not be written or the
// module refused the file twice.
BOOL SavePresetFile(int link, int id, int sid, int target, const std::string& name);

// Reads a preset file of at most kPresetLoadBufferSize bytes and checks its CRC (a mismatch is reported
// and the data used anyway). Apply 0 converts it into the older-family preset; otherwise it is split into
// the family's work area, each piece cut to its slot. FALSE only when the file cannot be opened.
BOOL LoadPresetFile(int link, int id, int sid, const std::string& path, int apply);

// The same on a file image already in memory (size bytes; the rest reads as 0); for the fuzzer.
void LoadPresetImage(int link, int id, int sid, const BYTE* image, int size, int apply,
                     const std::string& path);
