// The group preset files: the PC group file ".N0G" (INI text with [Group Info] "Resolution mode" and
// one [ID<n>] "Load File Path" per module) and the older boards' read-only ".N1G" group file.
#pragma once

#include <string>

#include "moduledb/tables/module_table.h"

// ".N0G": the resolution mode text of [Group Info] (at most 254 characters); false when absent.
bool ReadGroupResolutionMode(const std::string& path, std::string* value);
// ".N0G": "Load File Path" of section [ID<id>] (at most 254 characters), as a local path; empty when
// absent.
std::string ReadGroupMemberPath(const std::string& path, int id);
void WriteGroupResolutionMode(const std::string& path, int mode);
void WriteGroupMemberPath(const std::string& path, int id, const std::string& memberPath);

// The member preset file a PC group file names for module id: data root + "/Korvane_ZOL/" + group
// name + "_" + id + "." + model extension.
std::string GroupMemberFilePath(const std::string& groupName, int id, const std::string& extension);
// True when path is that member file of the group (the name in any case, the folder exactly the data
// folder): the only files a group file's deletion may remove.
bool IsGroupMemberFile(const std::string& path, const std::string& groupName, int id,
                       const std::string& extension);

// ".N1G": byte 36 the group's output mode index (signed), then per module ID n the name of its preset
// file in the 30 bytes at 37 + 30 n, ending at a NUL or at the field's end.
constexpr int kN1GModeOffset = 36;
constexpr int kN1GNameOffset = 37;
constexpr int kN1GNameField = 30;
struct tn1ggroupfile {
    int outputMode = 0;
    std::string names[kModuleIDs];
};
// Reads at most maxBytes of the file (bytes past its end read as 0); false when it cannot be opened.
bool ReadN1GGroupFile(const std::string& path, int maxBytes, tn1ggroupfile* out);
// The mirror path of a member name of a ".N1G" file inside the module's mirror folder (ending in
// '/'); false for an empty name and for one the mirror name rule refuses.
bool N1GMemberPath(const std::string& folder, const std::string& name, std::string* out);
