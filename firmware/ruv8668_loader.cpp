// The RUV8001U module's 8668 chips from one HEX file (CB type 5, standalone). A newer module answers
// the version query and routes its port to any chip on command: every ticked chip is selected, greets
// in its ISP monitor at 115200 baud and is loaded in turn. An old module is loaded on chip 1 only.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "busy_cursor.h"
#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "firmware/update_bios.h"
#include "firmware/version_search.h"
#include "job_progress.h"
#include "moduledb/helpers.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/user_dialogs.h"
#include "ruv8668_steps.h"
#include "startup/progress_window.h"

namespace {

using ruv8668::Failure;

// The module takes its commands at this rate while a selected chip's monitor talks at
// kMonitorRate, so the port changes rate twice for each chip.
constexpr int kModuleRate = 57600;
constexpr int kMonitorRate = 115200;
constexpr int kSelectPolls = 250;
constexpr int kRestartPolls = 200;
// The digits read year, month, day in hex, so a plain numeric comparison puts firmware in date
// order.
constexpr DWORD kQuickRestartDate = 0x20091012; // from this firmware on the chip restarts at once
constexpr int kRestartChecks = 24;              // of 5 s each, for older firmware
const unsigned char kSelected[] = {0x00, 0xFF, 0x5A, 0xA5, 0x01};

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

// k is passed twice so that one helper serves formats with one or two %d: "Select Chip %d Error
// (Chip %d)..." uses both, and printf ignores the spare argument when the format has a single %d.
std::string Numbered(const char* format, int k) {
    char text[96];
    std::snprintf(text, sizeof text, format, k, k);
    return text;
}

// The chip's greeting: "lentol n -- ", each byte in hex, then each as a character.
void TraceGreeting(const char* bytes, int count) {
    std::string line = "lentol " + std::to_string(count) + " -- ";
    char item[8];
    for (int i = 0; i < count; ++i) {
        // Without the cast a signed char such as 0xA5 would widen to ffffffa5 and be cut short by
        // the 8-byte buffer; with it the item is " a5".
        std::snprintf(item, sizeof item, " %x", static_cast<unsigned char>(bytes[i]));
        line += item;
    }
    for (int i = 0; i < count; ++i) {
        line += ' ';
        line += bytes[i];
    }
    if (line.size() > 1024) line.resize(1024);
    Trace(line);
}

// The chip's restart after Reset_1; false when older firmware never said anything.
bool AwaitRestart(CZOL_Net& link, DWORD fileDate) {
    char reply[32] = {};
    if (fileDate >= kQuickRestartDate) {
        // What arrives here is not looked at: firmware this new is taken to have restarted once
        // the wait and the 3 s pause are over.
        link.ReadDataEx_T(reply, 3, kRestartPolls);
        Sleep(3000);
        return true;
    }
    link.ReadDataEx_T(reply, 30, kRestartPolls);
    Sleep(3000);
    // A cleared count of 0 means that nothing has arrived yet. Each empty check costs 5 s, so the
    // chip gets 24 x 5 = 120 s after the first pause, and the 25th empty check gives up.
    for (int checks = 0; link.PLOX_ClearBuffer() == 0; ++checks) {
        if (checks == kRestartChecks) return false;
        Sleep(5000);
        Trace("Clear Receive Buffer");
    }
    return true;
}

} // namespace

// Reads the RAM loader before touching the port, then lets the version query choose the road.
// FALSE follows an error box, while TRUE also covers the user's Cancel, so TRUE does not prove
// that a chip was loaded.
BOOL D_UpdataBIOS::Upload_8668() {
    const std::vector<uint8_t> loader = ruv8668::ReadRamLoader();
    if (loader.empty()) {
        MessageBox(this, ruv8668::kNoRamLoader, "Error", MB_ICONHAND);
        return FALSE;
    }
    const BusyCursor busy;
    JobProgress progress(m_pProgress, ruv8668::kCaption);
    // The COM list counts from 0 and the ports from 1, so entry 2 is COM 3; the ID list position
    // is used as it stands.
    const int com = m_CBCom.GetCurSel() + 1;
    const int id = m_CBID.GetCurSel();
    progress.SetStatus("Use Serial Port: COM " + std::to_string(com) + "...");
    auto link = std::make_unique<CZOL_Net>();
    if (!link->OpenCOM_IPConverter(com, kModuleRate)) {
        link->CloseCOM();
        progress.Close();
        MessageBox(this, "Open RS232 Error...", "Error", MB_ICONHAND);
        return FALSE;
    }
    unsigned char version[128] = {};
    // Only whether the query was answered matters here; the version bytes themselves are not read.
    if (link->PLOX_Get_BIOSVersion(id, 0xFF, version)) {
        link->Net_CLRDTR();
        Trace("New RUV8001U-x Module");
        if (MessageBox(this, "It's RUV8001U-x Ver:R3 or later. Press OK to continue...", "WARNING",
                       MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
            link->CloseCOM();
            progress.Close();
            return TRUE;
        }
        return Upload8668New(*link, loader, progress, com, id);
    }
    Trace("Old RUV8001U-x Module");
    // The port must be free before Upload8668Old, which opens the same COM port again with links
    // of its own.
    link->CloseCOM();
    if (MessageBox(this, "It's Old Module RUV8001U-1 Ver:R1. Press OK to continue...", "WARNING",
                   MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
        progress.Close();
        return TRUE;
    }
    return Upload8668Old(progress, com, id);
}

// Takes over an open link and closes it on every way out. The file is converted once and the same
// image goes to each ticked chip. The first failure ends the run: if chip 2 fails, chip 1 keeps
// its new firmware and chips 3 and 4 are not tried.
BOOL D_UpdataBIOS::Upload8668New(CZOL_Net& link, const std::vector<uint8_t>& loader, JobProgress& progress,
                                 int com, int id) {
    auto fail = [&](const std::string& message) {
        link.CloseCOM();
        progress.Close();
        MessageBox(this, message, "Error", MB_ICONHAND);
        return FALSE;
    };
    // A chip's step failed: its message (if any beyond the acknowledgement's), then the chip's.
    auto chipFailed = [&](Failure message, int k) {
        link.CloseCOM();
        progress.Close();
        // Null (no restart seen) and "" (the acknowledgement already showed its box) both skip
        // this first box, leaving only the chip's own.
        if (message && *message) MessageBox(this, message, "Error", MB_ICONHAND);
        MessageBox(this, Numbered("Update RUV8001 firmware Error (Chip %d)...", k), "Error", MB_ICONHAND);
        return FALSE;
    };
    ctrl_zol::port::SerialPort& port = link.m_hComm;
    CProgressCtrl* bar = m_pProgress->m_Progress;
    port.SetRate(kModuleRate);
    progress.SetStatus("Change from xxx.hex to xxx.bin...");
    if (bar) bar->SetPos(0);
    const FirmwareFile& file = m_Files[kRUV8668CB];
    if (file.path.empty()) return fail("Firmwarename error...");
    // Converted before any chip is selected, so an unreadable file stops the job while every chip
    // still has its old firmware.
    if (!HexToBankedBin(file.path, file.name, 1)) return fail("Open " + file.path + " error!!");
    const std::string bin = ConvertedFilePath(file.name, ".bin");
    if (!std::ifstream(bin, std::ios::binary)) return fail(ruv8668::kNoImage);
    const std::vector<uint8_t> image = ReadWholeFile(bin);
    ruv8668::ChipSteps steps(*this, link, progress, com, true);
    steps.Raise();
    if (bar) bar->SetPos(0);

    bool done = false;
    for (int c = 0; c < 4; ++c) {
        if (!Checked(IDC_CHIP1 + static_cast<UINT>(c))) continue;
        const int k = c + 1;
        // The last byte is the chip counted from 0: chip 3 on screen goes out as 0x02.
        const unsigned char select[] = {0x82, 0x10, static_cast<unsigned char>(c)};
        const std::vector<uint8_t> frame =
            ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(id, ctrl_zol::kGroupExtended), select, 3, 0);
        char reply[32] = {};
        int got = 0;
        // The module's acknowledgement, then the chip's greeting in its monitor at 115200 baud.
        auto selected = [&] {
            // got is shared with the code below, which needs the count to tell a short answer from
            // a wrong one.
            got = link.ReadDataEx_T(reply, 5, kSelectPolls);
            return got >= 5 && std::memcmp(reply, kSelected, 5) == 0;
        };
        auto greeted = [&] {
            port.SetRate(kMonitorRate);
            got = link.ReadDataEx_T(reply, 30, kSelectPolls);
            // The first two bytes of the greeting are ignored; "IROM" must fill bytes 2 to 5,
            // hence the minimum of 6.
            return got >= 6 && std::memcmp(reply + 2, "IROM", 4) == 0;
        };
        // The chip before this one left the port at 115200, where the module would not understand
        // the select command.
        port.SetRate(kModuleRate);
        link.SendData(frame.data(), static_cast<int>(frame.size()));
        const bool first = selected();
        // This must be tested before greeted() runs, because that overwrites got. Fewer than five
        // bytes ends the job without a second try.
        if (got < 5) return fail("Select Chip Error...");
        // greeted() is called only after a good acknowledgement, since it moves the port to the
        // monitor's rate.
        if (!first || !greeted()) {
            // The retry starts afresh: back to the module's rate, with leftovers of the first try
            // dropped so that they are not read as the new acknowledgement.
            port.SetRate(kModuleRate);
            link.PLOX_ClearBuffer();
            Sleep(2000);
            link.SendData(frame.data(), static_cast<int>(frame.size()));
            const bool second = selected();
            if (got < 5) {
                // If the first try was already refused, the selection as a whole failed. If it was
                // acknowledged and only the greeting was missing, the error names the chip.
                if (!first) return fail("Select Chip Error...");
                // The temporary string lives until the end of this full expression, so the pointer
                // stays valid while chipFailed shows it.
                return chipFailed(Numbered("Select Chip %d Error (Chip %d)...", k).c_str(), k);
            }
            if (!second || !greeted()) {
                TraceGreeting(reply, got);
                return chipFailed(Numbered("Enter IROM Mode Error (Chip %d)...", k).c_str(), k);
            }
        }
        TraceGreeting(reply, got);
        Sleep(2000);
        progress.SetLines("Debugon...", "Chip " + std::to_string(k));
        Failure failed = steps.Debugon();
        // Each step runs only while failed is null, so the message of the first failing step is
        // the one shown.
        if (!failed) failed = steps.LoadMonitor(loader);
        if (!failed) failed = steps.WriteImage(image, k);
        if (failed) return chipFailed(failed, k);
        steps.Reset1();
        if (!AwaitRestart(link, m_FileDate)) return chipFailed(nullptr, k);
        const ctrl_zol::port::TimeOfDay t = ctrl_zol::port::LocalTimeOfDay();
        char text[96];
        // The total counts from the start of WriteImage, so it includes the reset and the restart
        // wait but not the selection or the flash erase.
        std::snprintf(text, sizeof text, "Stop Time %d:%d:%d ---- Total : %d", t.h, t.m, t.s,
                      steps.Seconds());
        Trace(text);
        Beep(800, 50);
        done = true;
    }
    progress.Close();
    BringToFront();
    link.CloseCOM();
    // done stays false when no chip was ticked; the job then ends without asking for a reboot.
    if (done) MessageBox(this, ruv8668::kReboot, "Warning", MB_ICONEXCLAMATION);
    return TRUE;
}
