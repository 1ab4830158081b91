// Private-profile INI files with Windows semantics.
//
// Sections and keys compare case-insensitively, and the names given are trimmed of outer blanks and
// tabs; the first occurrence of a section and of a key wins. A header is "[name]" (the text up to the
// last "]", trimmed); a line "[name" without its bracket is skipped and its keys stay in the section
// before it; keys before the first header form the section "". There are no comments: a line
// ";key=v" is the key ";key". Lines end at CR LF, LF or CR. Values are trimmed and lose one pair of
// enclosing quotes. Writing keeps every other line of the file as it was (spacing, line endings, a
// UTF-8 mark, UTF-16LE text) and writes "key=value" without spaces; a section name, key or value is cut
// at its first CR or LF; a new section follows the last line directly; a missing file is created (its
// folder must exist), except by a delete. All functions are safe to call from any thread.
#pragma once

#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"

// section null: every section header's name; key null: every key of the section; both in file order
// with repeats. Lists are NUL-separated and end in a double NUL. Returns the characters copied
// without the final NUL; a list that fills the buffer is cut inside the name that overflows, ends in
// a double NUL and returns size - 2, a truncated value size - 1. A missing key, or a key list that
// comes out empty, gives `def` without trailing blanks and one pair of double quotes.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* out, DWORD size,
                              const char* file);

// The key's value as an integer (decimal, or 0x hexadecimal, optional sign); a missing or empty
// value gives `def`, text that is not a number gives 0, a null section or key 0.
UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);

// value null deletes the key; key null deletes the first section of that name; all three null only
// flushes.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);

// The same reads in C++ form.
std::string GetProfileText(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& def = "");
bool ProfileKeyExists(const std::string& file, const std::string& section, const std::string& key);
std::vector<std::string> GetProfileSectionNames(const std::string& file);
std::vector<std::string> GetProfileKeyNames(const std::string& file, const std::string& section);
