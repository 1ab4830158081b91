// Names from outside (module replies, files) are checked before they become path components.
#pragma once

#include <string>

// True when name can stand as one file or folder name inside a folder of ours: not empty, at most
// 255 bytes, not "." or "..", and free of '/', '\\', ':' and control characters.
bool IsSafePathComponent(const std::string& name);
