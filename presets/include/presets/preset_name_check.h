// The checks a typed preset name passes before it names a file: no character that a folder name may
// not hold, plain ASCII only. Each refusal shows its warning on owner.
#pragma once

#include <string>

class CWnd;

// The warning of a name that holds one of \ / : * ? " < > |.
extern const char* const kInvalidCharactersMessage;
// The warning of a name that is not plain ASCII, or that no file can bear.
extern const char* const kInvalidFileNameMessage;

// True when name passes IsValidFolderName and IsPlainAsciiName; false after the warning.
bool CheckPresetName(CWnd* owner, const std::string& name);
