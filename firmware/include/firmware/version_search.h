// The version texts inside firmware images: 'V', any, '.', any, any, '.', then two characters of the
// kind, 19 characters in all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A file's bytes read from the start, one at a time, never stepping back: after a failed test the
// search goes on with the next unread byte. The 19 characters from the 'V' (fewer at the end of the
// bytes), or empty when no text matches. `sixth` and `seventh` list the characters allowed there.
std::string FindVersionInFile(const std::vector<uint8_t>& bytes, const std::string& sixth,
                              const std::string& seventh);
// The whole file, empty when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
