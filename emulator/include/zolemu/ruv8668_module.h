// The RUV8001U module with its four 8668 chips, on a serial line (SerialModule, LineRole::Device).
// A newer module (R3) answers the version query at its own rate and routes its port to chip c on
// RUV_ANY type 16 with sub-ID c, acknowledged 00 FF 5A A5 01; the chosen chip greets once the PC has
// the line at 115200 baud (bytes 2 to 5 "IROM"), and behind the greeting is an ISP monitor with a
// flash of its own. An old module (R1) answers only the probe and the routing, at its one rate, and
// routes to the chip named. A chip reset by Reset_1 restarts and says so on the line. Thread-safe.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zolemu/isp_monitor.h"
#include "zolemu/line_device.h"

namespace zolemu {

class FrameParser;

enum class Ruv8668Fault {
    None,
    NoIromOnce,       // the first greeting after a selection has no "IROM"
    NoIrom,           // no greeting has it
    NoIromThenSilent, // the first has none, and the module answers no selection after it
    Silent,           // the module answers the version query, then nothing
};

struct Ruv8668Options {
    bool newModule = true;  // R3: the version query and the chip selection
    int rate = 57600;       // the module's own rate, the only one it answers at
    bool wakeRun = false;   // R1: it answers only after 18 bytes of 0xFF at 38400 baud
    uint8_t id = 2;         // its module ID
    int restartAfterMs = 0; // a reset chip's text this long after Reset_1; -1: when Restart() says
};

class Ruv8668Module : public LineDevice {
  public:
    static constexpr int kMonitorRate = 115200;
    static constexpr int kChips = 4;

    explicit Ruv8668Module(Ruv8668Options options = {});
    ~Ruv8668Module() override;

    void SetFault(Ruv8668Fault fault);
    // Chip c (0 to 3): its monitor, scriptable by its Answer().
    std::shared_ptr<IspMonitor> Chip(int c) const;
    // The held restart texts (restartAfterMs -1) go out. A chip's text reaches the line only while the
    // module routes its port to that chip. True when a text was held.
    bool Restart();

    std::vector<uint8_t> OnBytes(const uint8_t* bytes, size_t count, int baud, int dataBits) override;
    int TickMs() const override { return 2; }
    std::vector<uint8_t> OnTick(int baud) override;

    // What happened, in order: "version 57600", "select 2", "greeting 2 at 115200", "probe 9600",
    // "route 0 at 9600", "restart 2", "restart 0 unheard" (the port was routed elsewhere).
    std::vector<std::string> Events() const;

  private:
    std::vector<uint8_t> OnModuleBytes(const uint8_t* bytes, size_t count, int baud);

    mutable std::mutex m_mu;
    Ruv8668Options m_options;
    Ruv8668Fault m_fault = Ruv8668Fault::None;
    std::array<std::shared_ptr<IspMonitor>, kChips> m_chips;
    std::unique_ptr<FrameParser> m_parser;
    int m_parserRate = -1;
    int m_wakeRun = 0; // 0xFF bytes in a row at 38400
    bool m_awake = false;
    int m_routed = -1;
    bool m_greet = false; // the routed chip greets when the line is at 115200
    int m_greetings = 0;
    size_t m_resets = 0; // Reset_1 frames the routed chip has seen
    // A reset chip's text: when it is due (none: no restart pending), and whether Restart() holds it.
    struct Restarting {
        bool due = false, held = false;
        std::chrono::steady_clock::time_point at{};
    };
    std::array<Restarting, kChips> m_restart{};
    std::vector<std::string> m_events;
};

} // namespace zolemu
