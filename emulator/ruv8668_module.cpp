/*
 * Plays a module with several chips behind one serial line. At the module's own rate it parses
 * frames and answers version, route and probe requests; once a chip is routed, bytes at the
 * monitor rate go to that chip's IspMonitor instead. OnTick() supplies what the module says
 * unasked: the greeting after a select and the restart text after a chip's reset. Faults change or
 * suppress these answers, and a list of events records what happened. One mutex guards all of it.
 */
#include "zolemu/ruv8668_module.h"

#include <algorithm>

#include "ctrl_zol/command_frame.h"
#include "frame_parser.h"

namespace zolemu {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kSubVersion = 0xFF;
constexpr uint8_t kSubAny = 0x82;
constexpr uint8_t kAnyRoute = 0x10;
constexpr int kWakeRate = 38400;
constexpr int kWakeBytes = 18;
constexpr uint8_t kStyle = 0x14; // the probe's style bytes
const Bytes kAck = {0x00, 0xFF, 0x5A, 0xA5, 0x01};
const char kVersionText[] = "N1.00.00 10/12/2009 ";
const char kGreeting[] = "\r\nIROM 8668 ISP monitor V1.0\r\n"; // the 30 bytes the PC reads
const char kNoGreeting[] = "\r\nBOOT 8668\r\n";
const char kRestartText[] = "\r\n8668 run\r\n";

Bytes Text(const char* text) {
    return Bytes(text, text + std::char_traits<char>::length(text));
}

std::string At(int baud) {
    return " at " + std::to_string(baud);
}

} // namespace

Ruv8668Module::Ruv8668Module(Ruv8668Options options)
    : m_options(options), m_parser(std::make_unique<FrameParser>(kChannelSerial)) {
    for (auto& chip : m_chips)
        chip = std::make_shared<IspMonitor>();
}

Ruv8668Module::~Ruv8668Module() = default;

void Ruv8668Module::SetFault(Ruv8668Fault fault) {
    std::lock_guard lock(m_mu);
    m_fault = fault;
}

// Returns null for a chip number out of range.
std::shared_ptr<IspMonitor> Ruv8668Module::Chip(int c) const {
    std::lock_guard lock(m_mu);
    return c >= 0 && c < kChips ? m_chips[size_t(c)] : nullptr;
}

bool Ruv8668Module::Restart() {
    std::lock_guard lock(m_mu);
    bool released = false;
    for (Restarting& r : m_restart)
        if (r.held) {
            r.held = false;
            // Due from now on; the restart text itself goes out with a later OnTick().
            r.at = std::chrono::steady_clock::now();
            released = true;
        }
    return released;
}

std::vector<std::string> Ruv8668Module::Events() const {
    std::lock_guard lock(m_mu);
    return m_events;
}

Bytes Ruv8668Module::OnBytes(const uint8_t* bytes, size_t count, int baud, int dataBits) {
    std::lock_guard lock(m_mu);
    // While a greeting is outstanding the bytes do not reach the chip, even at the monitor rate.
    if (m_routed >= 0 && !m_greet && baud == kMonitorRate) {
        IspMonitor& chip = *m_chips[size_t(m_routed)];
        Bytes reply = chip.OnBytes(bytes, count, baud, dataBits);
        const auto events = chip.Events();
        // The monitor reports resets only through its event list, so a count above the last one
        // seen means that these bytes caused a reset.
        const size_t resets = size_t(std::count(events.begin(), events.end(), "Reset_1"));
        if (resets > m_resets) {
            m_resets = resets;
            Restarting& r = m_restart[size_t(m_routed)];
            r.due = true;
            // A negative restart time holds the restart until Restart() is called; the time set
            // below is then replaced there.
            r.held = m_options.restartAfterMs < 0;
            r.at = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_options.restartAfterMs);
        }
        return reply;
    }
    if (baud == kWakeRate) {
        // The run may come in one read with the bytes after it.
        for (size_t i = 0; i < count; ++i) {
            // The run goes on across reads: 10 bytes FF in one and 8 in the next make the 18. Any
            // other byte at this rate starts it over, but a module once awake stays awake.
            m_wakeRun = bytes[i] == 0xFF ? m_wakeRun + 1 : 0;
            if (m_wakeRun >= kWakeBytes) m_awake = true;
        }
    }
    if (baud != m_options.rate) return {}; // noise at a rate the module does not understand
    return OnModuleBytes(bytes, count, baud);
}

Bytes Ruv8668Module::OnModuleBytes(const uint8_t* bytes, size_t count, int baud) {
    if (baud != m_parserRate) {
        *m_parser = FrameParser(kChannelSerial);
        m_parserRate = baud;
    }
    Bytes out;
    for (const ReceivedFrame& f : m_parser->Feed(bytes, count)) {
        if (!f.valid || f.id != m_options.id) continue;
        const bool extended = f.group == ctrl_zol::kGroupExtended;
        // Tested before the faults, so a silent module still tells its version. The text has 20
        // characters and the acknowledgement 5, which makes 25 bytes.
        if (m_options.newModule && extended && f.data.size() >= 1 && f.data[0] == kSubVersion) {
            m_events.push_back("version" + At(baud));
            const Bytes text = Text(kVersionText);
            out.insert(out.end(), text.begin(), text.end());
            out.insert(out.end(), kAck.begin(), kAck.end());
        } else if (m_fault == Ruv8668Fault::Silent ||
                   (m_fault == Ruv8668Fault::NoIromThenSilent && m_greetings > 0)) {
            // With NoIromThenSilent the module answers until its first greeting has gone out, and
            // then no more than the version.
            continue;
        } else if (extended && f.data.size() == 3 && f.data[0] == kSubAny && f.data[1] == kAnyRoute &&
                   f.data[2] < kChips && (m_options.newModule || !m_options.wakeRun || m_awake)) {
            m_routed = f.data[2];
            // Resets from an earlier routing of this chip are already in its events; taking their
            // number as the start keeps them from counting as new ones.
            const auto events = m_chips[size_t(m_routed)]->Events();
            m_resets = size_t(std::count(events.begin(), events.end(), "Reset_1"));
            // A new module greets before the chip can be talked to; an older one passes bytes on
            // as soon as the rate changes.
            m_greet = m_options.newModule;
            m_events.push_back((m_options.newModule ? "select " : "route ") + std::to_string(m_routed) +
                               At(baud));
            out.insert(out.end(), kAck.begin(), kAck.end());
        } else if (!m_options.newModule && f.group == ctrl_zol::kGroupProbe &&
                   (!m_options.wakeRun || m_awake)) {
            m_events.push_back("probe" + At(baud));
            const Bytes data = {kStyle, kStyle, 0, 0, 0, 0};
            const Bytes probe = ctrl_zol::BuildCommandFrame(f.address, data.data(), data.size(), 0);
            out.insert(out.end(), probe.begin(), probe.end());
        }
    }
    return out;
}

Bytes Ruv8668Module::OnTick(int baud) {
    std::lock_guard lock(m_mu);
    // The greeting waits until the PC has changed the line to the monitor rate; at another rate it
    // would be lost.
    if (m_greet && baud == kMonitorRate) {
        m_greet = false;
        // NoIrom spoils every greeting. The other faults, apart from Silent, spoil only the first,
        // so a second select gets the right one.
        const bool bogus =
            m_fault == Ruv8668Fault::NoIrom ||
            (m_fault != Ruv8668Fault::None && m_fault != Ruv8668Fault::Silent && m_greetings == 0);
        ++m_greetings;
        m_events.push_back((bogus ? "no greeting " : "greeting ") + std::to_string(m_routed) + At(baud));
        return Text(bogus ? kNoGreeting : kGreeting);
    }
    Bytes out;
    for (int c = 0; c < kChips; ++c) {
        Restarting& r = m_restart[size_t(c)];
        if (!r.due || r.held || std::chrono::steady_clock::now() < r.at) continue;
        r.due = false;
        // Only the routed chip is connected to the line; the restart of another chip is noted as
        // unheard and sends nothing.
        const bool heard = c == m_routed;
        m_events.push_back("restart " + std::to_string(c) + (heard ? "" : " unheard"));
        if (heard) out = Text(kRestartText);
    }
    return out;
}

} // namespace zolemu
