// Text (INI) presets of the older families: the file names a module takes, and the reader that fills
// the older-family work area (G_PresetZOL4) from such a file.
#pragma once

#include <string>

// The two extensions a text preset of module (link, id) may end in: the family's generic one and its
// model one (empty when the option flags give none). False for a link or ID out of range and for an
// empty slot or any type code outside 0..254 that is not of families 8, 9 or 11.
bool PresetINIExtensions(int link, int id, std::string* generic, std::string* model);

// Fills the work area from the file: IDData 0..179, the side and crop rates, the OSD texts of images
// 0..3 and the router OSD texts and values. Missing files and keys give 0, 0.0 and empty texts.
void ReadPresetINI(const std::string& path);
