/*
 * Takes one 8668 chip through its ISP monitor over a link the caller has already opened. The calls
 * must come in the order Debugon, LoadMonitor, WriteImage, Reset1: the image goes out only after
 * the RAM loader runs and the flash is erased, and Seconds counts from the time WriteImage stores.
 * The first three wait for the chip's acknowledgement and return at the first failure, leaving the
 * caller to close the link and show the message. The m_new flag switches pauses, framing and texts
 * between the two kinds of module.
 */
#include "ruv8668_steps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "firmware/update_bios.h"
#include "firmware/version_search.h"
#include "isp_commands.h"
#include "job_progress.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "platform/clock.h"
#include "startup/progress_window.h"

namespace ruv8668 {

namespace {

constexpr uint16_t kLoadAddress = 0x0500;
constexpr int kDebugonPolls = 4;
constexpr int kBlockPolls = 200;

void Trace(const char* text) {
    TraceDataEx(0, text, 0, nullptr, 0);
}

// Big-endian, so bytes 00 00 04 00 give 1024. The caller must make sure that at + 3 lies inside
// the vector.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

} // namespace

std::vector<uint8_t> ReadRamLoader() {
    std::vector<uint8_t> loader = ReadWholeFile(G_SoftwareDir + "/RAM16HEX.IFO");
    // At most 0xFB00 bytes fit between 0x0500 and the end of the 16-bit address space, which keeps
    // the address in LoadMonitor from wrapping before the last frame is out. An oversized file
    // ends up empty, just like a missing one.
    if (kLoadAddress + loader.size() > 0x10000) loader.clear();
    return loader;
}

// The dialog, link and progress are held by reference and must outlive this object.
ChipSteps::ChipSteps(D_UpdataBIOS& dialog, CZOL_Net& link, JobProgress& progress, int com, bool newModule)
    : m_dialog(dialog), m_link(link), m_progress(progress), m_com(com), m_new(newModule) {}

int ChipSteps::Write(const unsigned char* bytes, size_t n) {
    return m_link.ComWrite(bytes, static_cast<int>(n));
}

void ChipSteps::Raise() {
    D_Progress* p = m_dialog.m_pProgress;
    if (!p) return;
    // Leaving the top-most group and entering it again renews the window's place; the two flags
    // make the zero position and size ignored.
    p->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    p->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    p->RedrawWindow();
}

Failure ChipSteps::Debugon() {
    if (m_new) {
        Raise();
        // Remains of the chip's greeting would otherwise be read as the first bytes of the
        // acknowledgement.
        m_link.PLOX_ClearBuffer();
    }
    Write(isp::kDebugon, sizeof isp::kDebugon);
    char reply[8] = {};
    if (m_link.ReadDataEx_T(reply, 3, kDebugonPolls) < 3) return "Read Upload ACK Error...";
    if (std::memcmp(reply, isp::kAck, 3) != 0) return "Debugon Error...";
    return nullptr;
}

Failure ChipSteps::LoadMonitor(const std::vector<uint8_t>& loader) {
    CProgressCtrl* bar = m_dialog.m_pProgress ? m_dialog.m_pProgress->m_Progress : nullptr;
    if (m_new) Sleep(1000);
    m_progress.SetStatus("Reset_0...");
    Write(isp::kReset0, sizeof isp::kReset0);
    if (m_new) Sleep(10);
    // ReadIspAck has its own box for a refusal, so the old road returns "" to fail without a
    // second one.
    if (!m_dialog.ReadIspAck(m_link, "Reset_0")) return m_new ? "Reset Error..." : "";

    m_progress.SetStatus("Send RAMHEX data...");
    if (bar) {
        bar->SetPos(0);
        // The bar counts in units of 64 bytes: a loader of 6400 bytes gives a range of 0 to 100.
        bar->SetRange32(0, static_cast<int>(loader.size() / 64));
    }
    const char* const ramHexFailed = "Upload RAMHEX.IFO file...";
    uint16_t address = kLoadAddress;
    for (size_t at = 0; at < loader.size();) {
        // Full frames until the rest is smaller, then one short frame.
        const size_t n = std::min(isp::kRamHexMax, loader.size() - at);
        const std::vector<unsigned char> frame = RamHexFrame(address, loader.data() + at, n);
        if (m_new) {
            Write(frame.data(), 4);
            // The frame's first four bytes go out alone, then the n + 1 after them; only this
            // second count is checked.
            if (Write(frame.data() + 4, n + 1) != static_cast<int>(n + 1)) return ramHexFailed;
            if (!m_dialog.ReadIspAck(m_link, "RAMHEX")) return ramHexFailed;
        } else {
            if (m_link.SendData(frame.data(), static_cast<int>(frame.size())) !=
                static_cast<int>(frame.size()))
                return ramHexFailed;
            if (!m_dialog.ReadIspAck(m_link, "RAMHEX")) return "";
        }
        address = static_cast<uint16_t>(address + n);
        at += n;
        if (bar) bar->SetPos(static_cast<int>(at / 64));
        m_dialog.RedrawWindow();
        if (m_dialog.m_pProgress) m_dialog.m_pProgress->RedrawWindow();
        if (bar) bar->RedrawWindow();
    }

    if (bar) bar->SetPos(0);
    m_progress.SetStatus("Run_0x500...");
    if (m_new) Raise();
    // Run only once every frame is acknowledged, as the loader must be whole in RAM; the erase
    // waits in turn for the run's acknowledgement.
    Write(isp::kRun500, sizeof isp::kRun500);
    if (!m_dialog.ReadIspAck(m_link, "Run_0x500")) return m_new ? "Run ISP Error..." : "";
    m_progress.SetStatus("FlashErase...");
    if (m_new) Raise();
    Write(isp::kFlashErase, sizeof isp::kFlashErase);
    if (!m_dialog.ReadIspAck(m_link, "FlashErase")) return m_new ? "FlashErase Error..." : "";
    return nullptr;
}

// The image is a chain of blocks, each a head, its data and check bytes, with the data length at
// offset 4 of the head. One acknowledgement is awaited per block, and an empty image passes with
// nothing sent.
Failure ChipSteps::WriteImage(const std::vector<uint8_t>& image, int chip) {
    CProgressCtrl* bar = m_dialog.m_pProgress ? m_dialog.m_pProgress->m_Progress : nullptr;
    const int size = static_cast<int>(image.size());
    char text[96];
    m_progress.SetStatus("Upload FW...");
    if (m_new) {
        std::snprintf(text, sizeof text, "Code_Size =%d", size);
        Trace(text);
    }
    if (bar) {
        bar->SetPos(0);
        bar->SetRange32(0, size / 1024);
    }
    m_start = GetTickCount();
    if (m_new) {
        const ctrl_zol::port::TimeOfDay t = ctrl_zol::port::LocalTimeOfDay();
        std::snprintf(text, sizeof text, "Start Time %d:%d:%d", t.h, t.m, t.s);
        Trace(text);
    }
    const std::string second = "Chip " + std::to_string(chip);
    int remaining = size;
    int count = 0;
    for (size_t at = 0; at < image.size();) {
        // A block must fit in what is left of the image.
        const size_t left = image.size() - at;
        // The first test protects the second: with too few bytes left, Be32 would read past the
        // end and the unsigned subtraction would wrap to a huge number.
        if (left < isp::kBlockHead + isp::kBlockCheck ||
            Be32(image, at + 4) > left - isp::kBlockHead - isp::kBlockCheck)
            return "Upload FW Error...";
        const size_t length = Be32(image, at + 4);
        Write(isp::kUploadFw, sizeof isp::kUploadFw);
        Write(image.data() + at, isp::kBlockHead);
        Write(image.data() + at + isp::kBlockHead, length);
        Write(image.data() + at + isp::kBlockHead + length, isp::kBlockCheck);
        char reply[8] = {};
        if (m_link.ReadDataEx_T(reply, 3, kBlockPolls) < 3) return "Read Upload ACK Error...";
        if (std::memcmp(reply, isp::kAck, 3) != 0) return "Upload FW Error...";
        at += isp::kBlockHead + length + isp::kBlockCheck;
        remaining -= static_cast<int>(length + isp::kBlockHead + isp::kBlockCheck);
        ++count;
        if (m_new)
            std::snprintf(text, sizeof text, "COM %d -- Upload_8668 len=%d cun %d", m_com,
                          static_cast<int>(at), count);
        else
            std::snprintf(text, sizeof text, "Upload_8668 len=%d cun %d", static_cast<int>(at), count);
        Trace(text);
        // size - remaining is what has been sent, so after 10240 bytes the bar stands at 10.
        if (bar) bar->SetPos((size - remaining) / 1024);
        if (m_new) {
            std::snprintf(text, sizeof text, "Upload FW...  %d seconds", Seconds());
            m_progress.SetLines(text, second);
        } else {
            m_progress.SetLines("Upload FW...", second);
        }
        Raise();
    }
    return nullptr;
}

// No reply is read here; the newer road waits for the restart afterwards in its own code.
void ChipSteps::Reset1() {
    m_progress.SetStatus("Reset_1...");
    Sleep(450);
    Write(isp::kReset1, sizeof isp::kReset1);
}

int ChipSteps::Seconds() const {
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000300 is 0x400 ms, shown as 1 s.
    return static_cast<int>((GetTickCount() - m_start) / 1000);
}

} // namespace ruv8668
