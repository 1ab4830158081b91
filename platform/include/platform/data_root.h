// The console's data root: where the Windows folders "\Korvane_ZOL", "\Korvane_ZOL\Temporary" and
// the drive-qualified paths of the program ("C:\Korvane_ZOL\Backup\") live on this machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Default: $QUILLON_DATA_ROOT, else $XDG_DATA_HOME/quillon-g, else $HOME/.local/share/quillon-g.
std::string GetDataRoot();
void SetDataRoot(const std::string& folder);

// Why folder cannot be a data root (or a backup folder) inside which the program deletes folders: it is
// "/", the home folder or a folder holding the home folder, links resolved. Empty when it can be one.
std::string DataRootRefusal(const std::string& folder);

// The one place a Windows-shaped path becomes a local one. A path anchored at a drive ("C:\...")
// or at a backslash ("\Korvane_ZOL") is placed below the data root; a local path ("/srv/x\y.ini",
// the data root + "\Korvane_ZOL") and a relative one only get '/' separators.
std::string DataPath(std::string_view windowsPath);

// The drive form of a local path inside the data root: the root is "C:\\", the rest follows with '\\'
// separators ("/srv/q/Data/" gives "C:\\Data\\"). Empty for a path outside the root.
std::string DriveDataPath(std::string_view localPath);

// The drives the mapping knows, as GetLogicalDrives and GetLogicalDriveStrings give them: every
// drive letter lands on the data root, so the one drive offered is "C:\\" (bit 2).
std::uint32_t GetLogicalDrives();
std::vector<std::string> GetLogicalDriveStrings();

// True when a name that came from outside (a module reply, a file) is safe as one path component:
// not empty, no separators, not "." or "..", no control characters.
bool IsSafeNameComponent(std::string_view name);

// The path of name inside folder (which ends in '/') as it is stored there: the first entry whose
// name equals name without regard to ASCII case (Windows names one file by either case), else
// folder + name for a file still to be created.
std::string PathInAnyCase(const std::string& folder, const std::string& name);
