// Private-profile INI files with Windows semantics.
//
// Sections and keys compare case-insensitively, and the names given are trimmed of outer blanks and
// tabs; the first occurrence of a section and of a key wins. "[name" without its bracket is a
// section header too. Lines end at CR LF, LF or CR. Values are trimmed and lose one pair of enclosing
// quotes. Writing keeps every other line of the file as it was (comments, spacing, line endings,
// a UTF-8 mark, UTF-16LE text) and writes "key=value" without spaces; a new section follows the last
// line directly; a missing file is created (its folder must exist). All functions are safe to call
// from any thread.
#pragma once

#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"

// section null: every section header's name; key null: every key of the section; both in file order
// with repeats. Lists are NUL-separated and end in a double NUL. Returns the characters copied
// without the final NUL; a list that fills the buffer is cut after a whole name and returns
// size - 2, a truncated value size - 1. A missing key gives `def` without trailing blanks.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* out, DWORD size,
                              const char* file);

// The key's value as an integer (decimal, or 0x hexadecimal, optional sign); a missing or empty
// value gives `def`, text that is not a number gives 0.
UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);

// value null deletes the key; key null deletes the section; all three null only flushes.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);

// The same reads in C++ form.
std::string GetProfileText(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& def = "");
bool ProfileKeyExists(const std::string& file, const std::string& section, const std::string& key);
std::vector<std::string> GetProfileSectionNames(const std::string& file);
std::vector<std::string> GetProfileKeyNames(const std::string& file, const std::string& section);
