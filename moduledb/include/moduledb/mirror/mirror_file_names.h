// File names that come from a module's listing or the PC's name tables, checked before they become
// paths in the PC mirror.
#pragma once

#include <string>

// Longest module file name kept from a listing.
constexpr int kModuleFileNameMax = 50;

// True when name is a safe file name on this PC and on Windows: 1 to kModuleFileNameMax bytes, no path
// separators, no "..", no leading dot, no trailing dot or space, no control characters, none of
// < > : " | ? *, and not a reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension).
bool IsSafeModuleFileName(const std::string& name);

// True when name holds a character that no Windows file name may hold (a control character or one of
// < > : " | ? *): the PC refuses the name itself, wherever it would be stored.
bool IsRefusedPcFileName(const std::string& name);

// Joins a safe name to folder (which ends in '/') and checks that the result, with every existing link
// resolved, still lies directly inside folder. False (and out untouched) otherwise.
bool MirrorFilePath(const std::string& folder, const std::string& name, std::string* out);
