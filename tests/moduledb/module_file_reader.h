// Runs the independent Python reader of module files and gives its "key value" lines as a map.
#pragma once

#include <array>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace module_file_reader {

inline std::map<std::string, std::string> Read(const std::string& path, const std::string& kind) {
    const std::string command =
        std::string("/usr/bin/python3 ") + MODULE_FILE_READER + " '" + path + "' " + kind;
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 512> buffer;
        while (fgets(buffer.data(), buffer.size(), pipe))
            text += buffer.data();
        pclose(pipe);
    }
    std::map<std::string, std::string> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto space = line.find(' ');
        out[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return out;
}

} // namespace module_file_reader
