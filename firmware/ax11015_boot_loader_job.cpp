// The boot-loader job's worker: the port claimed, the UART set up, erase and program, the port closed.
#include "firmware/ax11015_boot_loader_job.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "ctrl_zol/port/port_io.h"
#include "ctrl_zol/port/serial_port.h"
#include "moduledb/helpers.h"
#include "platform/clock.h"

using namespace ctrl_zol::port;

namespace {

// Flashes a boot-loader image on a thread of its own. Start launches Run, which opens the port,
// programs the chip, closes the port, records the outcome and calls finished last. Other threads
// can follow it through the atomics m_portOwned, m_imageHeld and m_done. m_outcome is plain data
// written before m_done is set, so it may be read once m_done is seen or after Join.
constexpr int kPortRate = 115200;

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

// The UART of the claimed port: divisor 1 (115200), 8E1, FIFOs cleared, DTR, RTS and OUT2.
void SetupBootLoaderUart(uint16_t base) {
    const auto out = [base](uint16_t reg, uint8_t value) {
        PortOut(static_cast<uint16_t>(base + reg), value);
    };
    out(kUartIer, 0x00);
    // With DLAB set, the next two writes go to the divisor latch instead of the data and interrupt
    // registers: low byte 1, high byte 0.
    out(kUartLcr, kLcrDlab);
    out(kUartData, 0x01);
    out(kUartIer, 0x00);
    // Closes the divisor latch again, so the same addresses reach the data and interrupt
    // registers.
    out(kUartLcr, 0x00);
    out(kUartLcr, kLcr8E1);
    out(kUartFcr, kFcrClearBoth14);
    out(kUartMcr, kMcrDtrRtsOut2);
}

// COM n opened exclusively at 115200 (9600 unless fast), its queues purged, its registers claimed at
// the port's I/O base.
bool OpenBootLoaderPort(bool fast, int comPort, SerialPort& port, uint16_t* base) {
    if (!port.OpenCom(comPort)) return false;
    if (!port.Purge() || !port.SetRate(fast ? kPortRate : 9600) || !port.SetFraming(Parity::None, 1)) {
        // The port is already open when one of these steps fails, so it is closed before reporting
        // failure; base is then left unset.
        port.Close();
        return false;
    }
    *base = ComIoBase(comPort);
    ClaimPortIo(*base, std::make_shared<UartRegisters>(port, *base));
    return true;
}

} // namespace

// The size comes from m_image because the parameter is empty after the move; this relies on
// m_image being declared before m_length. m_length still holds the size after Run frees the image.
AX11015BootLoaderJob::AX11015BootLoaderJob(std::vector<uint8_t> image, int comPort, int eraseSeconds)
    : m_image(std::move(image)), m_length(static_cast<int>(m_image.size())), m_comPort(comPort),
      m_eraseSeconds(eraseSeconds) {
    m_outcome.comPort = comPort;
}

AX11015BootLoaderJob::~AX11015BootLoaderJob() {
    // Destroying a std::thread that is still joinable would end the program, so the destructor
    // waits for the worker.
    Join();
}

void AX11015BootLoaderJob::Start(PortOpened opened, Finished finished) {
    // Meant for one call per job: assigning over a running thread would end the program.
    m_worker = std::thread([this, o = std::move(opened), f = std::move(finished)]() mutable {
        Run(std::move(o), std::move(f));
    });
}

void AX11015BootLoaderJob::Join() {
    // A second call finds nothing to join and returns. The worker itself must not call this.
    if (m_worker.joinable()) m_worker.join();
}

void AX11015BootLoaderJob::TraceStart() const {
    char text[128];
    auto at = [this](int i) {
        // Positions past the end of a short image are traced as 0 instead of being read.
        return i < m_length ? static_cast<unsigned>(m_image[static_cast<size_t>(i)]) : 0u;
    };
    std::snprintf(text, sizeof text, "Start %x %x %x %x %x %x %x %x %x", at(0), at(1), at(2), at(3), at(4),
                  at(5), at(6), at(7), static_cast<unsigned>(m_length));
    Trace(text);
}

void AX11015BootLoaderJob::Run(PortOpened opened, Finished finished) {
    TraceStart();
    SerialPort port;
    uint16_t base = 0;
    const bool open = OpenBootLoaderPort(true, m_comPort, port, &base);
    // Stored before the callback, so a timer armed by the resulting message already sees the port
    // as owned.
    m_portOwned.store(open, std::memory_order_release);
    if (opened) opened(open);
    // Stays -1 when the port did not open, which the dialog reports as such.
    int result = -1;
    if (open) {
        SetupBootLoaderUart(base);
        Trace("pDlg->m_log_str ------------------- " + m_report.Error());
        result = FlashEraseAndProgram(m_eraseSeconds, base, m_length, m_image.data(), m_report);
        Trace("End " + std::to_string(result));
    }
    // The image is not touched again: it goes before the port closes.
    std::vector<uint8_t>().swap(m_image);
    m_imageHeld.store(false, std::memory_order_release);
    if (open) {
        ReleasePortIo(base);
        port.Close();
    }
    m_outcome.result = result;
    m_outcome.text = m_report.Error();
    m_portOwned.store(false, std::memory_order_release);
    // Longer than the dialog's 500 ms timer, which leaves time for a tick to see the port released
    // before the finish is announced.
    Sleep(600);
    Trace("CloseCOM");
    m_done.store(true, std::memory_order_release);
    // The last thing the worker does, so a Join made in response has almost nothing to wait for.
    if (finished) finished();
}
