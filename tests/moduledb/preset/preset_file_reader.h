// Runs the independent Python reader of binary preset files on bytes and gives its "key value" lines.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace preset_file_reader {

// Hands preset bytes to a separate script through a temporary file and returns what it prints as a
// map. The file name carries the process id, so test programs running side by side don't share it,
// and the file is removed before the return. If popen fails, the map stays empty.
inline std::map<std::string, std::string> Read(const std::vector<unsigned char>& bytes,
                                               const std::string& kind) {
    const auto path =
        std::filesystem::temp_directory_path() / ("preset_reader_" + std::to_string(::getpid()) + ".bin");
    // The unnamed stream closes at the end of this statement, so the bytes are written out before
    // the script starts.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string command =
        std::string("/usr/bin/python3 ") + PRESET_FILE_READER + " '" + path.string() + "' " + kind;
    std::map<std::string, std::string> out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::string text;
        char buffer[4096];
        while (fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            const auto space = line.find(' ');
            // Only the first space splits a line, so "name Camera 1" gives "Camera 1"; a repeated
            // key keeps its last value.
            out[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
            at = end + 1;
        }
    }
    std::filesystem::remove(path);
    return out;
}

} // namespace preset_file_reader
