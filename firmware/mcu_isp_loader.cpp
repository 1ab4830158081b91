// The RUV8001U module's 8051 MCU through its serial boot loader: the control-line entry, the 'U'
// synchronisation at 9600 baud, the erase records, the firmware as 64-byte data records, the end and
// configuration records. Every record is checked by its echo and the loader's "." CR LF.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ctrl_zol/czol_net.h"
#include "firmware/hex_records.h"
#include "firmware/mcu_isp_records.h"
#include "firmware/update_bios.h"
#include "job_progress.h"
#include "moduledb/helpers.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/user_dialogs.h"

namespace {

using ctrl_zol::port::ModemLine;

constexpr int kMcuCaption = 28;
constexpr size_t kFileMax = 40960;
constexpr int kImageBytes = 0x1E00;
constexpr int kBlock = 64;
constexpr int kBlocks = kImageBytes / kBlock; // 120
constexpr int kPolls = 60;

// A record line whose checksum holds: every byte from the count to the checksum adds up to 0.
bool ChecksumHolds(const std::string& line, const MCURecordText& r) {
    const size_t bytes = 5 + size_t(r.count);
    if (line.size() < 1 + 2 * bytes) return false;
    int sum = 0;
    for (size_t i = 0; i < bytes; ++i)
        sum += HexByteAt(line, 1 + 2 * i);
    return sum % 256 == 0;
}

} // namespace

BOOL D_UpdataBIOS::UpdateMCU8051() {
    JobProgress progress(m_pProgress, kMcuCaption);
    std::unique_ptr<CZOL_Net> link;
    auto fail = [&](const char* message) {
        if (link) link->CloseCOM();
        progress.Close();
        MessageBox(this, message, "Error", MB_ICONHAND);
        return FALSE;
    };
    const std::string& path = m_Files[kMCU].path;
    if (path.empty()) return fail("Get firmware path error...");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return fail("Read firmware error...");
    std::string text(kFileMax, '\0');
    text.resize(std::fread(text.data(), 1, kFileMax, f));
    std::fclose(f);

    // Only data records place bytes; a record whose checksum does not hold stops the job.
    progress.SetLines("Change firmware...", "");
    std::vector<unsigned char> image(kImageBytes, 0);
    int lastBlock = -1; // the last block a data record touched
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        if (line.empty()) continue;
        MCURecordText r;
        if (!ParseHexRecordText(r, line) || !ChecksumHolds(line, r)) {
            TraceDataEx(0, line.c_str(), 0, nullptr, 0);
            return fail("Read firmware error...");
        }
        if (r.type != 0 || r.address >= kImageBytes) continue;
        for (int i = 0; i < r.count && r.address + i < kImageBytes; ++i) {
            image[size_t(r.address + i)] = static_cast<unsigned char>(HexByteAt(r.text, 2 * size_t(i)));
            lastBlock = std::max(lastBlock, (r.address + i) / kBlock);
        }
    }
    // No byte placed: the erase would leave the MCU without firmware.
    if (lastBlock < 0) return fail("Read firmware error...");

    link = std::make_unique<CZOL_Net>();
    const int com = m_CBCom.GetCurSel() + 1;
    if (!link->OpenCOM_IPConverter(com, 57600)) return fail("Open RS232 Error...");
    ctrl_zol::port::SerialPort& port = link->m_hComm;
    auto send = [&](const std::string& s) {
        return link->ASCIISendData(s.data(), static_cast<int>(s.size()));
    };

    progress.SetLines("Entry ISP Mode...", "");
    Sleep(280);
    port.SetRTS(false);
    port.SetDTR(false);
    Sleep(80);
    port.SetDTR(true);
    port.SetRTS(true);
    Sleep(280);
    port.SetRTS(false);
    port.SetDTR(false);
    Sleep(1200);
    port.SetDTR(true);
    Sleep(120);
    send(std::string("\xFF\xFF\xFF\xE0\xE0\xE0\xFF\xFF\xFF", 9));
    if (!port.SetRate(9600)) return fail("Change Baudrate failure...");
    Sleep(300);
    port.SetRTS(true);
    Sleep(100);
    for (const char* b : {"\xFF", "U", "U"})
        send(b);
    char reply[160] = {};
    if (link->ReadDataEx_T(reply, 1, kPolls) < 1 || reply[0] != 'U') return fail("Entry ISP Mode Error...");

    // The echo, two more characters after a one-byte record, then "." CR LF.
    auto echoed = [&](const std::string& record) {
        const int m = static_cast<int>(record.size());
        const int e = record.size() > 2 && record[2] == '1' ? 2 : 0;
        const int got = link->ReadDataEx_T(reply, m + e + 3, kPolls);
        return got >= m + e + 3 && reply[m + e] == '.' && reply[m + e + 1] == '\r' &&
               reply[m + e + 2] == '\n';
    };
    auto sendAll = [&](const std::vector<std::string>& records) {
        for (const std::string& r : records) {
            send(r);
            if (!echoed(r)) return false;
        }
        return true;
    };
    for (const std::string& r : G_MCUIspOpen) {
        send(r);
        link->ReadDataEx_T(reply, 18, kPolls);
    }
    progress.SetLines("ERASE1...", "");
    if (!sendAll(G_MCUIspErase1)) return fail("ERASE1 Error...");
    progress.SetLines("ERASE2...", "");
    for (const std::string& r : G_MCUIspErase2) {
        send(r);
        link->ReadDataEx_T(reply, static_cast<int>(r.size()) + 3, kPolls);
    }
    progress.SetLines("ERASEUSED...", "");
    if (!sendAll(G_MCUIspEraseUsed)) return fail("ERASEUSED Error...");

    progress.SetLines("Writing Firmware...", "");
    CProgressCtrl* bar = m_pProgress->m_Progress;
    if (bar) {
        bar->SetRange32(0, kBlocks);
        bar->SetPos(0);
    }
    // Every block up to the last one a record touched, all-zero blocks too.
    for (int u = 0; u <= lastBlock; ++u) {
        if (bar) bar->SetPos(u);
        m_pProgress->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        m_pProgress->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        RedrawWindow();
        m_pProgress->RedrawWindow();
        char head[16];
        std::snprintf(head, sizeof head, "40%.4X00", u * kBlock);
        std::string body = head;
        for (int i = 0; i < kBlock; ++i) {
            char two[3];
            std::snprintf(two, sizeof two, "%.2X", image[size_t(u * kBlock + i)]);
            body += two;
        }
        if (!AppendRecordChecksum(body)) {
            // All zero: the checksum covers the count and the address only.
            char check[3];
            std::snprintf(check, sizeof check, "%.2X",
                          (256 - (kBlock + ((u * kBlock) >> 8) + ((u * kBlock) & 0xFF)) % 256) % 256);
            body += check;
        }
        const std::string record = ":" + body;
        link->ComWrite(reinterpret_cast<const unsigned char*>(record.data()),
                       static_cast<int>(record.size()));
        if (!echoed(record)) return fail("FW Write Error...");
    }
    if (bar) bar->SetPos(kBlocks);
    if (!sendAll(G_MCUIspHexEnd)) return fail("HEXFILE Write Error...");
    if (bar) bar->SetPos(0);
    Sleep(500);
    progress.SetLines("Writing CONFIG...", "");
    if (!sendAll(G_MCUIspConfig)) return fail("CONFIG Error...");
    link->CloseCOM();
    Beep(800, 50);
    progress.Close();
    MessageBox(this, "Update RUV8001U-MCU(8051) Success!!", "Warning", MB_ICONEXCLAMATION);
    return TRUE;
}
