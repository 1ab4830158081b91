// Programming throughput of the AX11015 boot-loader job: a 40960-byte image through the UART
// registers of a pseudo-terminal to the emulated flash programmer (two frames and three answer bytes
// per image byte; the erase's nine seconds are skipped by the fake clock).
//   boot_loader_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "firmware/ax11015_boot_loader_job.h"
#include "platform/clock.h"
#include "zolemu/flash_programmer.h"
#include "zolemu/serial_module.h"

int main() {
    auto programmer = std::make_shared<zolemu::FlashProgrammer>();
    zolemu::SerialModule line{zolemu::SerialModuleOptions{115200, zolemu::LineRole::Device}};
    line.SetDevice(programmer);
    const std::string path = line.OpenSerial();
    if (path.empty()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    setenv("QUILLON_COM1", path.c_str(), 1);
    std::vector<uint8_t> image(AX11015BootLoaderJob::kImageMax);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 29 + 7);
    const FakeClock clock;
    AX11015BootLoaderJob job(image, 1);
    std::chrono::steady_clock::time_point programStart{};
    job.Start([](bool) {}, [] {});
    while (!job.Done()) {
        if (programStart == std::chrono::steady_clock::time_point{} && job.Report().count.load() > 9)
            programStart = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto end = std::chrono::steady_clock::now();
    job.Join();
    const double seconds = std::chrono::duration<double>(end - programStart).count();
    const std::vector<uint8_t> flash = programmer->Image();
    const bool same = std::equal(image.begin(), image.end(), flash.begin());
    std::printf("programmed %zu bytes in %.2f s: %.0f bytes/s (%s, outcome %d %s)\n", image.size(), seconds,
                static_cast<double>(image.size()) / seconds,
                same ? "flash equals the image" : "FLASH DIFFERS", job.Outcome().result,
                job.Outcome().text.c_str());
    return same ? 0 : 1;
}
