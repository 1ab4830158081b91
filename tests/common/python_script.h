// Runs a Python one-liner with the Debian interpreter (Pillow and the other checkers the install step
// provides) and returns what it printed.
#pragma once

#include <cstdio>
#include <string>

inline std::string RunPythonScript(const std::string& script) {
    std::string out;
    const std::string command = "/usr/bin/python3 -c '" + script + "'";
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}
