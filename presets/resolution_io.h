// File transfers and progress lines shared by the output resolution refits, on the current link.
#pragma once

#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"

class D_Progress;

// Largest PC preset file read.
constexpr std::size_t kPresetFileMax = 30725;
// Buffer of a "Latest" read from the module.
constexpr int kLatestReadMax = 10240;

// The module's mirror folder of output sid (ends in '/').
std::string RefitFolder(int id, int sid);
// Operation 1: false when the module refused or the reply does not fit the buffer.
bool ReadFromModule(int id, const std::string& name, int sid, std::vector<BYTE>* out);
// The same on that link.
bool ReadFromModule(int link, int id, const std::string& name, int sid, std::vector<BYTE>* out);
// Operation 0; the result is not looked at.
void WriteToModule(int id, const std::string& name, const std::vector<BYTE>& data, int sid);
// At most kPresetFileMax bytes; false when it does not open.
bool ReadPcPreset(const std::string& path, std::vector<BYTE>* out);
// The preset file names of the module's output sid, then "Latest" when withLatest.
std::vector<std::string> RefitFileNames(int id, int sid, bool withLatest);
// Create, truncate.
void WritePcPreset(const std::string& path, const std::vector<BYTE>& data);
// The second line of the progress window.
void ShowRefitStatus(D_Progress* progress, const std::string& text);
// "Reflash %s file." for a file name.
void ShowReflashStatus(D_Progress* progress, const std::string& name);
