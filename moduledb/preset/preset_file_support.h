// What the preset file operations share: the mirror folder of a module on its own link, folder creation,
// whole-file writes and the message boxes they show through the host.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"
#include "moduledb/preset/preset_file_io.h"

constexpr UINT kPresetMbIconHand = 0x10;
constexpr UINT kPresetMbIconExclamation = 0x30;

// Creates the data folder, the mirror root and folder; failures are ignored.
void MakePresetFolders(const std::string& folder);
// Creates or truncates path and writes n bytes; false when the file could not be written whole.
bool WritePresetFile(const std::string& path, const BYTE* data, int n);
// A message box through the host's hook (nothing is shown when none is installed).
void ShowPresetMessage(const std::string& caption, const std::string& text, UINT flags);
