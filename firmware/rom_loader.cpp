// The C20 and C21 control boards: their network microcontroller's text ROM loader over a serial port.
// The HEX file becomes the bank image; each bank is erased, selected, written and checked by the
// loader's CRC-16 before the firmware is started. The C20 Java image goes as an ordinary module file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "busy_cursor.h"
#include "ctrl_zol/ccom.h"
#include "firmware/hex_file.h"
#include "firmware/update_bios.h"
#include "firmware/version_search.h"
#include "job_progress.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/firmware_files.h"
#include "moduledb/tables/globals.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/user_dialogs.h"

namespace {

constexpr int kLoaderCaption = 4;
constexpr int kResetReadMax = 203;
constexpr int kChunk = 1024;
constexpr int kCommandPolls = 20;    // 21 empty polls end the erase, select and start-load replies
constexpr int kAfterDataPolls = 250; // the replies after the data
constexpr int kCrcEchoPolls = 60;
// Both limits are tested against one shared count, see BurnTbin.
constexpr int kStepFailures = 3; // a bank fails past this many failed steps
constexpr int kCrcFailures = 4;  // or past this many CRC mismatches
constexpr int kRecordHead = 5;   // start (2), bank (1), length - 1 (2)
const char kPrompt[] = "\r\n\r\n>";

// The reply is not null-terminated, so its length must be passed in. A reply shorter than the tail
// fails before the compare, which would otherwise start in front of the buffer.
bool EndsWith(const char* reply, int got, const char* tail) {
    const int n = static_cast<int>(std::strlen(tail));
    return got >= n && std::memcmp(reply + got - n, tail, static_cast<size_t>(n)) == 0;
}

// Only the characters are sent, without a terminating null, so a command must carry its own
// carriage return.
void SendText(CCOM& port, const std::string& text) {
    std::vector<char> bytes(text.begin(), text.end());
    port.SendData_signed(bytes.data(), static_cast<int>(bytes.size()));
}

// The bank as texts show it: 0x40 as 40, bank 0 as 0.
int Shown(int bank) {
    // Subtracting 24 turns the hex digits into the same decimal digits for 0x40 to 0x45: 0x45 is
    // 69, and 69 - 24 is 45.
    return bank == 0 ? 0 : bank - 24;
}

// The select command of a bank; empty for a bank the loader has none for.
std::string SelectCommand(int bank) {
    if (bank == 0) return "B0\r";
    if (bank >= 0x40 && bank <= 0x45) return "B" + std::to_string(Shown(bank)) + "\r";
    return {};
}

int PortBaud(BYTE choice) {
    return choice == 1 ? 115200 : 57600;
}

} // namespace

// TRUE means that a file was there and an upload was tried, not that it worked. Success is
// reported only through G_UpdateSucceeded.
BOOL D_UpdataBIOS::UpdateC20Java() {
    const FirmwareFile& file = m_Files[kJAVA];
    if (file.path.empty() || file.ext != "tbin") return FALSE;
    const BusyCursor busy;
    if (UploadBIOSFile(G_V.G_nCom, G_V.G_nID, file.path, file.name)) G_UpdateSucceeded = 1;
    return TRUE;
}

// Resets the board, checks that its loader answers with the prompt and offers two optional erases.
// The firmware itself is burned by BurnCBSerial, which opens the same serial port again.
BOOL D_UpdataBIOS::UpdateC20C() {
    const FirmwareFile& file = m_Files[kC20];
    if (file.path.empty() || file.ext != "hex") {
        MessageBox(this, "Check firmware file again...", "Error", MB_ICONHAND);
        return FALSE;
    }
    const int com = m_CBCom.GetCurSel() + 1;
    {
        JobProgress progress(m_pProgress, kLoaderCaption);
        char status[64];
        std::snprintf(status, sizeof status, "Use Serial Port: COM %d...", com);
        progress.SetLines(status, "");
        if (m_pProgress->m_Progress) m_pProgress->m_Progress->SetPos(0);
        Sleep(100);
        progress.SetLines("Connect to module and Reset...", "");
        CCOM port;
        port.OpenCOM_IPConverter(com, PortBaud(m_BaudRate));
        auto fail = [&](const char* text) {
            port.CloseCOM();
            progress.Close();
            MessageBox(this, text, "Error", MB_ICONHAND);
            return FALSE;
        };
        port.DallasReset();
        Sleep(1000);
        SendText(port, "\r");
        Sleep(100);
        char reply[kResetReadMax];
        // Only the end of the reply is compared, so the text printed ahead of the prompt may vary.
        int got = port.ReadDataEx_T(reply, kResetReadMax, kCommandPolls);
        if (!EndsWith(reply, got, kPrompt)) return fail("Check1 Return Data Error...");
        // One erase of a preset or address bank: the command, its 'Y', 26 bytes ending in the prompt.
        auto erase = [&](const std::string& bank) {
            progress.SetLines("Erase Bank " + bank, "");
            SendText(port, "Z " + bank + "\r");
            SendText(port, "Y");
            got = port.ReadDataEx(reply, 26);
            return got == 26 && EndsWith(reply, got, kPrompt);
        };
        // Cancel skips this erase and goes on; it does not stop the update. OK erases banks A0 to
        // AE one at a time, and the first that does not end in the prompt stops everything before
        // the burn.
        if (MessageBox(this, "Erase Preset Files Bank ??", "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION) ==
            IDOK)
            for (const char c : std::string("0123456789ABCDE"))
                if (!erase(std::string("A") + c)) return fail("CheckA Return Data Error...");
        if (MessageBox(this, "Erase IP Address Bank ??", "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION) ==
                IDOK &&
            !erase("B0"))
            return fail("CheckA Return Data Error...");
        progress.SetLines("", "");
        progress.Close();
        port.CloseCOM();
    }
    return BurnCBSerial(file.path, file.name) ? TRUE : FALSE;
}

// Goes straight to the burn, without the reset check and erase questions that UpdateC20C puts
// first.
BOOL D_UpdataBIOS::C21() {
    const FirmwareFile& file = m_Files[kC21];
    if (file.path.empty() || (file.ext != "hex" && file.ext != "HEX")) {
        MessageBox(this, "Check firmware file again...", "Error", MB_ICONHAND);
        return FALSE;
    }
    TraceDataEx(0, "Running C21() ....", 0, nullptr, 0);
    const bool burned = BurnCBSerial(file.path, file.name);
    TraceDataEx(0, "C21() OK....", 0, nullptr, 0);
    return burned ? TRUE : FALSE;
}

// Reads back at most one byte, with up to 10 as the poll limit, and drops it. Only the count is
// returned.
int D_UpdataBIOS::SendLoaderByte(CCOM& port, char byte) {
    char out[1] = {byte};
    char answer[1] = {};
    port.SendData_signed(out, 1);
    return port.ReadDataEx_T(answer, 1, 10);
}

// Converts the HEX file, saves the result, resets the loader and burns the image record by record.
// A record is a five-byte head, the data and a two-byte CRC. Every failure goes through the local
// fail, which closes window and port before showing its message, and the banks burned before it
// stay written.
bool D_UpdataBIOS::BurnCBSerial(std::string path, std::string name) {
    const BusyCursor busy;
    const int com = m_CBCom.GetCurSel() + 1;
    JobProgress progress(m_pProgress, kLoaderCaption);
    char status[96];
    std::snprintf(status, sizeof status, "Use Serial Port: COM %d...", com);
    progress.SetLines(status, "");
    if (m_pProgress->m_Progress) {
        m_pProgress->m_Progress->SetPos(0);
        m_pProgress->m_Progress->SetRange32(0, 1024);
    }
    progress.SetLines("Change from xxx.hex to xxx.tbin...", "");

    CCOM port;
    // Failures in the conversion come here before the port has been opened, so CloseCOM also runs
    // on an unopened port.
    auto fail = [&](const char* text) {
        progress.Close();
        port.CloseCOM();
        MessageBox(this, text, "Error", MB_ICONHAND);
        return false;
    };
    // A HEX file that yields no bank stops before the port is touched.
    const HexFile hex = ReadHexFile(path);
    std::string error;
    // A read error and a failed conversion both end as an empty vector, so the single test below
    // covers the two.
    const std::vector<uint8_t> converted =
        hex.error.empty() ? BankImage(hex, &error) : std::vector<uint8_t>{};
    if (converted.empty()) return fail("Burn CB Firmware Error...");
    // The banks burned are the ones just converted; a ".tbin" that cannot be replaced stops the
    // burn before the port is touched, so no older image goes out as this file's.
    const std::string tbin = ConvertedFilePath(name, ".tbin");
    {
        std::ofstream out(tbin, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(converted.data()),
                  static_cast<std::streamsize>(converted.size()));
        // The stream is closed before it is tested, because buffered bytes may reach the disk only
        // now and a full disk would show up here.
        out.close();
        if (!out) {
            MessageBox(this, "Can not write " + tbin + " file...", "Error", MB_ICONHAND);
            return fail("Burn CB Firmware Error...");
        }
    }
    progress.SetLines("Change OK...", "");

    port.OpenCOM_IPConverter(com, PortBaud(m_BaudRate));
    // The first reset gets a second try after one second. The reset after it must answer as well,
    // so the burn starts only after two good answers.
    if (!port.DallasReset_ReturnRead()) {
        Sleep(1000);
        if (!port.DallasReset_ReturnRead()) return fail("Connect Error...");
    }
    if (!port.DallasReset_ReturnRead()) return fail("DallasReset Error...");
    TraceDataEx(0, "DallasReset OK....", 0, nullptr, 0);

    const std::vector<uint8_t>& image = converted;
    // Image bytes per unit of the 1024-unit bar: an image of 65536 bytes gives 64, so 6400 bytes
    // sent show as 100.
    const float step = static_cast<float>(image.size()) / 1024.0f;
    int progressCount = 0;
    const std::string opened = "Open " + tbin + " OK....";
    TraceDataEx(0, opened.c_str(), 0, nullptr, 0);
    size_t at = 0;
    while (at < image.size()) {
        // Both size checks guard the reads that follow. This one makes sure the head is complete,
        // which also keeps the subtraction in the next check from wrapping below zero.
        if (image.size() - at < kRecordHead) return fail("Burn CB Firmware Error...");
        const int start = image[at] | image[at + 1] << 8;
        const int bank = image[at + 2];
        // The head stores the length less one, low byte first: FF 7F is 0x7FFF and means 32768
        // bytes. That record takes 5 + 32768 + 2 = 32775 bytes in the image.
        const size_t length = size_t(image[at + 3] | image[at + 4] << 8) + 1;
        if (image.size() - at - kRecordHead < length + 2) return fail("Burn CB Firmware Error...");
        std::snprintf(status, sizeof status, "BurnTbin %x ...", bank);
        TraceDataEx(0, status, 0, nullptr, 0);
        const uint8_t* bytes = image.data() + at + kRecordHead;
        // The pointer covers the data and the two CRC bytes behind it, which BurnTbin reads at
        // bytes[length]. progressCount goes by reference and moves on only when a bank has passed
        // its check.
        if (!BurnTbin(static_cast<BYTE>(bank), start, static_cast<int>(length), bytes, progressCount, step,
                      port)) {
            std::snprintf(status, sizeof status, "BurnTbin %x Error....", bank);
            TraceDataEx(0, status, 0, nullptr, 0);
            return fail("Burn CB Firmware Error...");
        }
        std::snprintf(status, sizeof status, "BurnTbin %x OK....", bank);
        TraceDataEx(0, status, 0, nullptr, 0);
        at += kRecordHead + length + 2;
    }

    Sleep(500);
    port.DallasReset_ReturnRead();
    if (m_pProgress && m_pProgress->m_Status) m_pProgress->m_Status->SetWindowText("Reboot module...");
    // The answers to these two bytes are not looked at; the result returned rests on the CRC
    // checks of the banks.
    SendLoaderByte(port, 'E');
    SendLoaderByte(port, '\r');
    TraceDataEx(0, "Reboot module...", 0, nullptr, 0);
    progress.Close();
    port.CloseCOM();
    Beep(800, 50);
    MessageBox(this, "Reboot module...", "Warning", MB_ICONEXCLAMATION);
    RedrawWindow();
    return true;
}

// Each pass of the loop is a complete attempt at one bank: reset, erase, select, load, write and
// compare the CRC. Any failure starts again from the reset, so a partly written bank is never
// continued. The caller must supply length + 2 readable bytes.
bool D_UpdataBIOS::BurnTbin(BYTE bank, int start, int length, const uint8_t* bytes, int& progress, float step,
                            CCOM& port) {
    static const int kPacing[9] = {0, 10, 8, 6, 5, 4, 3, 2, 1};
    // No selection, -1, becomes 0, which means no pause. The upper bound keeps the index inside
    // the nine entries.
    const int delay = std::clamp(m_Delays.GetCurSel(), 0, 8);
    const std::string select = SelectCommand(bank);
    const int shown = Shown(bank);
    // The length is that of the select command plus the four characters checked at its end: "B0\r"
    // gives 3 + 4 = 7 and "B40\r" gives 4 + 4 = 8.
    const int selectReply = bank == 0 ? 7 : 8;
    CProgressCtrl* bar = m_pProgress ? m_pProgress->m_Progress : nullptr;
    auto setBar = [&](int count) {
        if (bar && step > 0) bar->SetPos(static_cast<int>(static_cast<float>(count) / step));
    };
    auto status = [&](const std::string& text) {
        if (m_pProgress && m_pProgress->m_Status) m_pProgress->m_Status->SetWindowText(text);
        if (m_pProgress) m_pProgress->RedrawWindow();
    };
    auto second = [&](const std::string& text) {
        if (m_pProgress && m_pProgress->m_Second) m_pProgress->m_Second->SetWindowText(text);
    };
    char text[64];
    char reply[32];
    // Failed steps and CRC mismatches add to the same count. The fourth failure ends the bank if
    // it is a failed step, while a mismatch ends it from the fifth on: three failed steps and one
    // mismatch still leave another attempt.
    int failures = 0;
    for (;;) {
        // Starts from the bytes of the banks already verified, so a retry moves the bar back to
        // the start of this bank.
        int count = progress;
        setBar(count);
        // A failed reset counts like a failed step, so a silent loader ends the bank.
        const bool reset = port.DallasReset_ReturnRead() && port.DallasReset_ReturnRead();
        bool failed = !reset;
        if (!failed) {
            std::snprintf(text, sizeof text, "Erase Bank %d...", shown);
            status(text);
            // Bank 0 gets neither an erase command nor the 'Y', and nothing it answers here can
            // fail the step. For the other banks only the reply after the 'Y' is judged.
            if (bank >= 0x40 && bank <= 0x45) SendText(port, "Z" + std::to_string(shown) + "\r");
            port.ReadDataEx_T(reply, 17, kCommandPolls);
            if (bank != 0) {
                SendText(port, "Y");
                const int got = port.ReadDataEx_T(reply, 8, kCommandPolls);
                failed = !EndsWith(reply, got, kPrompt);
            }
        }
        if (!failed) {
            second("");
            std::snprintf(text, sizeof text, "B%d...", shown);
            status(text);
            if (!port.DallasReset_ReturnRead()) {
                failed = true;
            } else {
                if (!select.empty()) SendText(port, select);
                const int got = port.ReadDataEx_T(reply, selectReply, kCommandPolls);
                failed = !EndsWith(reply, got, "\n\r\n>");
            }
        }
        if (!failed) {
            std::snprintf(text, sizeof text, "T1 0 %x ...", start);
            status(text);
            SendText(port, "T1 0 0\r");
            const int got = port.ReadDataEx_T(reply, 8, kCommandPolls);
            failed = got == 8 && reply[7] != '\n';
        }
        if (!failed) {
            std::snprintf(text, sizeof text, "Writing Firmware B%d...", shown);
            status(text);
            for (int sent = 0; sent < length;) {
                // The last chunk carries the remainder: 2500 bytes go out as 1024, 1024 and 452.
                const int n = std::min(kChunk, length - sent);
                port.RS232FW_SendData(bytes + sent, n);
                sent += n;
                // The test for 0 must stay ahead of the remainder, as the table's first entry is 0
                // and would divide by zero.
                if (delay == 6 || (delay != 0 && sent % kPacing[delay] == 1)) Sleep(1);
                count += n;
                setBar(count);
                if (m_pProgress) {
                    // Dropping the topmost state and setting it again lifts the window back above
                    // other topmost windows.
                    m_pProgress->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                    m_pProgress->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                    m_pProgress->RedrawWindow();
                }
                RedrawWindow();
            }
            std::snprintf(text, sizeof text, "Writing Firmware B%d OK...", shown);
            status(text);
            Sleep(500);
            port.DallasReset_ReturnRead();
            // The bank is selected again after the reset, and the reply to that command is the
            // sign that the loader has left the data phase. It gets the longer poll limit.
            if (!select.empty()) SendText(port, select);
            const int got = port.ReadDataEx_T(reply, 8, kAfterDataPolls);
            failed = !EndsWith(reply, got, "\n\r\n>");
        }
        if (failed) {
            if (++failures > kStepFailures) return false;
            continue;
        }
        // The command goes out in two parts. Its first four characters are read back before the
        // end address is sent, so they do not mix with the reply that holds the CRC.
        SendText(port, "C 0 ");
        Sleep(100);
        port.ReadDataEx_T(reply, 4, kCrcEchoPolls);
        // The end address is inclusive: start 0 and length 32768 give 7FFF.
        std::snprintf(text, sizeof text, "%04X\r", static_cast<unsigned>((start + length - 1) & 0xFFFF));
        SendText(port, text);
        const int got = port.ReadDataEx_T(reply, 19, kAfterDataPolls);
        // The CRC is the four characters that begin seven from the end, so a reply ending in
        // "1A2B\r\n>" gives "1A2B". Fewer than seven bytes give an empty text, which counts as a
        // mismatch.
        const std::string crc = got >= 7 ? std::string(reply + got - 7, 4) : std::string();
        if (!port.DallasReset_ReturnRead()) {
            if (++failures > kStepFailures) return false;
            continue;
        }
        second("Check B" + std::to_string(shown) + " CRC16 " + crc);
        const uint16_t stored = static_cast<uint16_t>(bytes[length] | bytes[length + 1] << 8);
        unsigned read = 0;
        char tail = 0;
        // A result of exactly 1 means that the number was read and no character was left over:
        // "12G4" stops at the G, fills tail as well and returns 2, so it is rejected.
        if (crc.size() == 4 && std::sscanf(crc.c_str(), "%4x%c", &read, &tail) == 1 && read == stored) {
            progress = count;
            return true;
        }
        if (++failures > kCrcFailures) return false;
    }
}
