// The version text of an MCU firmware file (Intel HEX), as the dialogs that choose one show it.
#pragma once

#include <string>

// "Versioc : " and the 19 characters of the version found in the file's data records below 0x1E00;
// empty when the file cannot be read or holds no version.
std::string MCUFileVersionText(const std::string& path);
