// The registry-style profile store of the program, kept in QSettings under the organisation key
// (program title + " Applications") and the program title. Safe to call from any thread.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

void SetRegistryKey(const std::string& key, const std::string& profileName = "Quillon-G");
std::string GetRegistryKey();

UINT GetProfileInt(const char* section, const char* entry, int def);
std::string GetProfileString(const char* section, const char* entry, const char* def = "");
BOOL WriteProfileInt(const char* section, const char* entry, int value);
// value null deletes the entry; entry null deletes the section.
BOOL WriteProfileString(const char* section, const char* entry, const char* value);
