// The ISP monitor road of the Ostrell 4x1v control boards (and the HYD2x2v upper-board chips): the
// monitor's debug mode and reset, the RAM loader written in RAMHEX frames and run, the flash erased,
// the firmware block image sent block by block, and the final reset.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "busy_cursor.h"
#include "ctrl_zol/czol_net.h"
#include "firmware/update_bios.h"
#include "firmware/version_search.h"
#include "isp_commands.h"
#include "job_progress.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/user_dialogs.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kIspCaption = 21;
constexpr size_t kBlockPiece = 172;

using isp::kAck;
using isp::kAltAck;
using isp::kBlockCheck;
using isp::kBlockHead;
using isp::kDebugon;
using isp::kFlashErase;
using isp::kRamHexMax;
using isp::kReset0;
using isp::kReset1;
using isp::kRun500;
using isp::kRun580;
using isp::kUploadFw;

// The monitor kinds by CB firmware type.
struct IspKind {
    // Compared with m_SelFirmware, the CB type chosen in the dialog.
    int cbType;
    FirmwareKind kind;
    int mode; // of the HEX conversion
    const char* ramLoader;
    uint16_t loadAddress;
    bool run580;
};
// The load address and the run command are separate columns: type 11 loads its RAM loader at
// 0x0500 but is started with the 0x580 command.
constexpr IspKind kKinds[] = {
    {4, kOstrellCB, 1, "RAMHEX.IFO", 0x0580, true},
    {9, kOstrell4UCB, 2, "ISP4U.IFO", 0x0500, false},
    {11, kHYD2x2vUB1601, 3, "ISP4U.IFO", 0x0500, true},
};

// A type without a row gets the first one (type 4), so the returned reference is always valid.
const IspKind& KindOf(int cbType) {
    for (const IspKind& k : kKinds)
        if (k.cbType == cbType) return k;
    return kKinds[0];
}

// Big-endian read with no bounds check; the caller must know that four bytes exist at `at`.
uint32_t Be32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

int Write(CZOL_Net& link, const unsigned char* bytes, size_t n) {
    return link.ComWrite(bytes, static_cast<int>(n));
}

} // namespace

// The RAMHEX frame of `n` loader bytes for RAM address `address`.
std::vector<unsigned char> RamHexFrame(uint16_t address, const unsigned char* bytes, size_t n) {
    // Five bytes surround the data: length, command, two address bytes and the check. With n at
    // most kRamHexMax (250) the total is 255, the largest value the one-byte length field can
    // hold.
    Bytes frame(n + 5);
    frame[0] = static_cast<unsigned char>(n + 5);
    frame[1] = 0x13;
    frame[2] = static_cast<unsigned char>(address >> 8);
    frame[3] = static_cast<unsigned char>(address & 0xFF);
    std::copy(bytes, bytes + n, frame.begin() + 4);
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < frame.size(); ++i)
        sum += frame[i];
    // The check makes the whole frame sum to 0 modulo 256. One byte AA for address 0x0580 gives 06
    // 13 05 80 AA, sum 0x148, so the check is B8.
    frame.back() = static_cast<unsigned char>(-sum & 0xFF);
    return frame;
}

// `name` is more than box text: it selects the read below, so "FlashErase" and "Run_0x500" must be
// spelled exactly so. A failure shows its own box here, before the caller shows the one for its
// step.
BOOL D_UpdataBIOS::ReadIspAck(CZOL_Net& link, const std::string& name) {
    char reply[8] = {};
    int got = 0;
    bool enough = false;
    if (name == "FlashErase") {
        got = link.ReadDataEx_T(reply, 3, 1000);
        enough = got >= 3;
    } else if (name == "Run_0x500" && (m_FirmwareType == 6 || m_FirmwareType == 8)) {
        // Up to seven bytes are taken here, but three are enough and only the first three are
        // compared.
        got = link.ReadDataEx_T(reply, 7, 1000);
        enough = got >= 3;
    } else {
        got = link.ReadDataEx_T(reply, 3, 5000);
        enough = got >= 3;
    }
    if (!enough) {
        MessageBox(this, "Read " + name + " ACK Error...", "Error", MB_ICONHAND);
        return FALSE;
    }
    // The alternative answer counts as success and is only traced. The debug-mode and block
    // answers in UpdateOstrellISP are not read through here and accept kAck alone.
    if (std::memcmp(reply, kAltAck, 3) == 0) {
        TraceDataEx(0, "OstrellCek 0x03 0x0b 0xf2", 0, nullptr, 0);
        return TRUE;
    }
    if (std::memcmp(reply, kAck, 3) == 0) return TRUE;
    MessageBox(this, name + " Error...", "Error", MB_ICONHAND);
    return FALSE;
}

// Each step depends on the one before: debug mode, reset, loader into RAM, loader run, flash
// erased, blocks sent, final reset. Any refusal ends the job with FALSE, and once the erase has
// been sent nothing here restores the old firmware.
BOOL D_UpdataBIOS::UpdateOstrellISP() {
    const IspKind& k = KindOf(m_SelFirmware);
    const FirmwareFile& file = m_Files[k.kind];
    if (file.path.empty() || (file.ext != "hex" && file.ext != "HEX")) {
        MessageBox(this, "Check firmware file again...", "Error", MB_ICONHAND);
        return FALSE;
    }
    // The RAM loader ships beside the program; its RAM addresses stay within 16 bits.
    const std::string loaderPath = G_SoftwareDir + "/" + k.ramLoader;
    const Bytes loader = ReadWholeFile(loaderPath);
    const std::string noLoader = std::string("Can not open ") + k.ramLoader + " file...";
    // Keeps the 16-bit load address from wrapping inside the loader: from 0x0580 at most 64128
    // bytes fit. An unreadable file arrives here as an empty one.
    if (loader.empty() || k.loadAddress + loader.size() > 0x10000) {
        MessageBox(this, noLoader, "Error", MB_ICONHAND);
        return FALSE;
    }
    const BusyCursor busy;
    JobProgress progress(m_pProgress, kIspCaption);
    const int com = m_CBCom.GetCurSel() + 1;
    char text[64];
    std::snprintf(text, sizeof text, "Use Serial Port: COM %d...", com);
    progress.SetLines(text, "");
    progress.SetLines("Change from xxx.hex to xxx.bin...", "");
    // The conversion comes before the port is opened, so a refused HEX file leaves the board
    // untouched. Its result is the ".bin" file read back after the erase.
    if (!HexToBin(file.path, file.name, k.mode)) {
        progress.Close();
        MessageBox(this, "Open " + file.path + " error!!", "Error", MB_ICONHAND);
        return FALSE;
    }
    progress.SetLines("Change OK...", "");
    Sleep(500);

    auto link = std::make_unique<CZOL_Net>();
    if (!link->OpenCOM_IPConverter(com, m_BaudRate == 1 ? 115200 : 57600)) {
        progress.Close();
        MessageBox(this, "Open RS232 Error...", "Error", MB_ICONHAND);
        return FALSE;
    }
    // Releases the port and removes the progress window before the box waits for the user. It
    // returns FALSE so that a step can end with `return fail(...)`.
    auto fail = [&](const char* message) {
        link->CloseCOM();
        progress.Close();
        if (message) MessageBox(this, message, "Error", MB_ICONHAND);
        return FALSE;
    };
    CProgressCtrl* bar = m_pProgress->m_Progress;
    // Leaving and re-entering the topmost group brings the progress window to the front again; the
    // flags make the zero position and size ignored.
    auto raise = [&] {
        m_pProgress->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        m_pProgress->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    };

    progress.SetLines("Debugon...", "");
    Write(*link, kDebugon, sizeof kDebugon);
    char reply[8] = {};
    const int got = link->ReadDataEx_T(reply, 3, 100);
    if (got < 3) return fail("Read Upload ACK Error...");
    if (std::memcmp(reply, kAck, 3) != 0) return fail("Debugon Error...");

    progress.SetLines("Reset_0...", "");
    Write(*link, kReset0, sizeof kReset0);
    if (!ReadIspAck(*link, "Reset_0")) return fail("Reset Error...");

    progress.SetLines("Send RAMHEX data...", "");
    if (bar) {
        bar->SetPos(0);
        bar->SetRange32(0, static_cast<int>(loader.size() / 64));
    }
    uint16_t address = k.loadAddress;
    for (size_t at = 0; at < loader.size();) {
        // A 600-byte loader for 0x0580 goes as 250, 250 and 100 bytes, to 0x0580, 0x067A and
        // 0x0774.
        const size_t n = std::min(kRamHexMax, loader.size() - at);
        const Bytes frame = RamHexFrame(address, loader.data() + at, n);
        Write(*link, frame.data(), 4);
        // n + 1 covers the data and the check byte. The next frame waits for this one's
        // acknowledgement.
        if (Write(*link, frame.data() + 4, n + 1) != static_cast<int>(n + 1) || !ReadIspAck(*link, "RAMHEX"))
            return fail("Upload RAMHEX.IFO file...");
        address = static_cast<uint16_t>(address + n);
        at += n;
        if (bar) bar->SetPos(static_cast<int>(at / 64));
    }
    if (bar) bar->SetPos(0);
    raise();

    const char* run = k.run580 ? "Run_0x580" : "Run_0x500";
    progress.SetLines(std::string(run) + "...", "");
    if (k.run580)
        Write(*link, kRun580, sizeof kRun580);
    else
        Write(*link, kRun500, sizeof kRun500);
    if (!ReadIspAck(*link, run)) return fail("Run ISP Error...");

    progress.SetLines("FlashErase...", "");
    Write(*link, kFlashErase, sizeof kFlashErase);
    if (!ReadIspAck(*link, "FlashErase")) return fail("Flash Erase Error...");

    const std::string bin = ConvertedFilePath(file.name, ".bin");
    // Tested separately because ReadWholeFile returns the same empty result for a file that cannot
    // be read.
    if (!std::ifstream(bin, std::ios::binary)) return fail("Can not open KV-Ostrell.bin file...");
    const Bytes image = ReadWholeFile(bin);
    progress.SetLines("Upload FW...", "");
    if (bar) {
        bar->SetPos(0);
        bar->SetRange32(0, static_cast<int>(image.size() / 1024));
    }
    for (size_t at = 0; at < image.size();) {
        // A block must fit in what is left of the image.
        const size_t left = image.size() - at;
        // The size test must come first: it ensures that the length field can be read and that the
        // subtraction cannot wrap below zero. With 100 bytes left, a block may claim at most 88
        // data bytes.
        if (left < kBlockHead + kBlockCheck || Be32(image, at + 4) > left - kBlockHead - kBlockCheck)
            return fail("Upload FW Error...");
        const size_t length = Be32(image, at + 4);
        Write(*link, kUploadFw, sizeof kUploadFw);
        Write(*link, image.data() + at, 4);
        Write(*link, image.data() + at + 4, 4);
        for (size_t sent = 0; sent < length;) {
            // A block of 400 data bytes goes out as 172, 172 and 56; the board answers once per
            // block, not per piece.
            const size_t n = std::min(kBlockPiece, length - sent);
            Write(*link, image.data() + at + kBlockHead + sent, n);
            sent += n;
        }
        // The four check bytes are sent as stored in the image; nothing is computed here.
        Write(*link, image.data() + at + kBlockHead + length, kBlockCheck);
        const int ack = link->ReadDataEx_T(reply, 3, 200);
        if (ack < 3) return fail("Read Upload ACK Error...");
        if (std::memcmp(reply, kAck, 3) != 0) return fail("Upload FW Error...");
        // Steps over head, data and check: 412 bytes for 400 of data.
        at += kBlockHead + length + kBlockCheck;
        raise();
        RedrawWindow();
        m_pProgress->RedrawWindow();
        if (bar) bar->SetPos(static_cast<int>(at / 1024));
    }

    progress.SetLines("Reset_1...", "");
    Sleep(450);
    // No answer is read after this reset, so TRUE means that the blocks were acknowledged, not
    // that the new firmware has started.
    Write(*link, kReset1, sizeof kReset1);
    progress.Close();
    link->CloseCOM();
    Beep(800, 50);
    MessageBox(this, "Reboot module...", "Warning", MB_ICONEXCLAMATION);
    return TRUE;
}
