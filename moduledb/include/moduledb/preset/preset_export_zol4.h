// Preset files of the older families (type codes whose low 7 bits are below 15): the module record's
// output 0 and its first four images, closed by a checksum trailer.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"
#include "moduledb/preset/preset_file_image.h"

// The 5-byte trailer of a preset or system block: 0x5A, 0xA5, version, CRC-16/ARC high byte, low byte,
// the CRC over every byte before the trailer.
constexpr int kPresetCrcTrailerSize = 5;
void PutPresetCrcTrailer(BYTE* block, int lengthBeforeTrailer, BYTE version);

// Builds the preset of module (link, id) in G_PresetFileImage and returns its length (P + 15).
int BuildPresetZOL4(int link, int id, const std::string& name);

// Builds the preset and writes it: into the module's mirror folder (created if missing) when
// toModuleFolder is set, else into G_DataRoot + "/Korvane_ZOL". A name that is not a plain file name,
// or a file that cannot be created, writes nothing.
void ExportPresetZOL4(int link, int id, const std::string& name, bool toModuleFolder);
