// The folders of a console run driven by a test: the program's own folder, its data root with the
// "Korvane_ZOL" folder, and a runtime folder of its own where the test's trace viewer listens.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/temp_dir.h"
#include "trace_viewer.h"

struct ConsoleRun {
    // Call from SetUp, before the console starts.
    void Prepare() {
        ::chmod(runtime.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        viewer = std::make_unique<TraceViewer>();
        std::filesystem::create_directories(data.path() + "/Korvane_ZOL");
    }
    TempDir program, data, runtime;
    std::unique_ptr<TraceViewer> viewer;
};
