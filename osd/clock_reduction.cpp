// The colour reduction's worker thread and the wait for it.
#include "osd/clock_reduction.h"

#include <atomic>
#include <thread>

bool ReduceOnWorker(CBmpImage& image, const RGBQUAD (&palette)[256], const std::function<void(int)>& wait) {
    std::atomic<bool> finished{false};
    bool reduced = false; // the worker's until finished is raised
    image.SetProgress(0);
    std::thread worker([&] {
        reduced = image.ReduceColorDepth(8, true, palette, 256);
        finished.store(true, std::memory_order_release);
    });
    // The progress stops at 99: only the finished flag ends the wait.
    while (!finished.load(std::memory_order_acquire))
        wait(image.GetProgress());
    worker.join();
    return reduced;
}
