// The AX11015 boot loader written into the network board's NOR flash through the flash programmer on
// a COM port: one job owns the image, the port and the worker thread that drives the port's UART
// registers. No GUI: the dialog follows it through its report and is told of the port and the end
// through the callbacks, which run on the worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "firmware/flash_frames.h"

struct BootLoaderOutcome {
    int result = 0;   // 0 the sequence ran to its end, -1 the port did not open, -2 the erase got no answer
    std::string text; // the flash programmer's last error, "OKOK" when none
    int comPort = 1;
};

class AX11015BootLoaderJob {
  public:
    static constexpr int kImageMax = 40960;
    using PortOpened = std::function<void(bool opened)>;
    using Finished = std::function<void()>;

    AX11015BootLoaderJob(std::vector<uint8_t> image, int comPort, int eraseSeconds = 9);
    ~AX11015BootLoaderJob(); // waits for the worker
    AX11015BootLoaderJob(const AX11015BootLoaderJob&) = delete;
    AX11015BootLoaderJob& operator=(const AX11015BootLoaderJob&) = delete;

    // Starts the worker: `opened` once the port is claimed or not, `finished` after the port is
    // closed and the outcome is set.
    void Start(PortOpened opened, Finished finished);
    void Join();

    bool PortOwned() const { return m_portOwned.load(std::memory_order_acquire); }
    bool Done() const { return m_done.load(std::memory_order_acquire); }
    bool ImageHeld() const { return m_imageHeld.load(std::memory_order_acquire); }
    int ImageLength() const { return m_length; }
    int ComPort() const { return m_comPort; }
    FlashReport& Report() { return m_report; }
    // Valid once Done().
    const BootLoaderOutcome& Outcome() const { return m_outcome; }

  private:
    void Run(PortOpened opened, Finished finished);
    void TraceStart() const;

    std::vector<uint8_t> m_image; // the worker's alone once started
    const int m_length;
    const int m_comPort;
    const int m_eraseSeconds;
    FlashReport m_report;
    BootLoaderOutcome m_outcome;
    std::atomic<bool> m_portOwned{false};
    std::atomic<bool> m_imageHeld{true};
    std::atomic<bool> m_done{false};
    std::thread m_worker;
};
