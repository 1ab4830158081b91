// What a console run of a test needs around it: its program folder, its data root with the program's
// data folder, a runtime folder of its own (XDG_RUNTIME_DIR) and the trace viewer listening there.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/temp_dir.h"
#include "trace_viewer.h"

struct ConsoleRunFolders {
    // Call before the first run: the runtime folder must be named before the viewer is made.
    void PrepareFolders() {
        ::chmod(runtime.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        viewer = std::make_unique<TraceViewer>();
        std::filesystem::create_directories(data.path() + "/Korvane_ZOL");
    }

    TempDir program, data, runtime;
    std::unique_ptr<TraceViewer> viewer;
};
