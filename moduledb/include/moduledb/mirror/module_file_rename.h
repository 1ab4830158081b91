// Renaming a file on a module: the file read whole, written under the new name, and only then the old
// one deleted, so that a failed transfer loses nothing.
#pragma once

#include <string>

// Renames `from` to `to` on module id (sub-ID sid) of link; false (and the old file kept) when the read
// or the write fails, or the file is empty.
bool RenameModuleFile(int link, int id, const std::string& from, const std::string& to, int sid);

// The same for a PC mirror file: read whole, the new file written, then the old one removed.
bool RenamePcFile(const std::string& from, const std::string& to);
