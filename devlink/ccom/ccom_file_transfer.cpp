// CCOM file transfer and firmware upload: the plain file command frame for every board, and firmware
// images record by record, over the serial port.
#include <algorithm>
#include <cstring>
#include <string>

#include "../commands/command_helpers.h"
#include "../commands/file_command_frame.h"
#include "ccom_support.h"
#include "ctrl_zol/ccom.h"
#include "ctrl_zol/port/clock.h"

using ctrl_zol::commands::Format;
using ctrl_zol::port::SleepMs;

namespace {

// Sends a file command header built from the ID, op and name, then runs the exchange that op calls
// for: data out, data in, or only a status. Firmware goes out record by record, each one announced
// by its own frame and followed by its payload in packets. Both paths pick the reply check by the
// board style in m_Style and use m_AckStatus as shared scratch state, so two commands on one
// object must not overlap.
constexpr int kFileReadMax = kReplyBufSize; // 30725 bytes
constexpr int kNameField = 40;

} // namespace

// The meaning of the result depends on op: 0 and 1 give 1 or 0, ops 2, 3, 7 and 8 pass on the
// reply check, and 4, 5 and 6 give m_AckStatus.
char CCOM::PLOX_ReadWriteFile(int id, int op, char* name, char* buffer, int* length) {
    if (id < 0 || id > 15) return 0;
    const char* fileName = name ? name : "";
    const std::size_t nameLength = std::strlen(fileName);
    if (nameLength > ctrl_zol::kFileNameMax) return 0;
    // The header has two bytes for the length, so only the low 16 bits count: 65536 becomes 0.
    const int size = length ? (*length & 0xFFFF) : 0;
    // An empty write may come without a buffer; ops 1 and 6 store through both pointers and need
    // them.
    if ((op == 0 && size > 0 && !buffer) || ((op == 1 || op == 6) && (!buffer || !length))) return 0;

    const std::string prefix = ctrl_zol::ccom::IdPrefix(m_ComPort, id);
    TraceLine(prefix.c_str(), Format("PLOX_ReadWriteFile %d W lenth %d", op, size).c_str());

    uint8_t wire = static_cast<uint8_t>(op);
    uint8_t b9 = 0, b10 = 0;
    // Low byte first: a size of 300 (0x012C) gives b9 = 0x2C and b10 = 0x01.
    if (op == 0 || op == 1 || op == 3) {
        b9 = static_cast<uint8_t>(size & 0xFF);
        b10 = static_cast<uint8_t>(size >> 8);
    } else if (op == 7 || op == 8) {
        // Ops 7 and 8 travel as wire op 1, told apart from a plain read by two letters in the
        // place of the length.
        wire = 1;
        b9 = op == 7 ? 'G' : 'C';
        b10 = op == 7 ? 'L' : 'A';
    }
    const auto header = ctrl_zol::FileCommandFrame(id, wire, fileName, nameLength, b9, b10, false, 0);
    auto sendHeader = [&] { SendData(header.data(), static_cast<int>(header.size())); };
    const int style = m_Style[id];
    sendHeader();
    if (m_SendState) return op >= 0 && op <= 8 ? 1 : 0; // nothing to read: success as every command

    switch (op) {
    case 0: {
        // The data may follow only after the header has been answered with 1. If the data is not
        // confirmed, it is sent once more without a new header.
        if (Check_longtime_Return(style) != 1) return 0;
        SleepMs(100);
        const auto* data = reinterpret_cast<const unsigned char*>(buffer);
        SendData(data, size);
        if (Check_longtime_Return(style) != 1) {
            SendData(data, size);
            if (Check_longtime_Return(style) != 1) {
                TraceLine(prefix.c_str(), "****************************WriteData Error");
                return 0;
            }
        }
        TraceLine(prefix.c_str(), ("\nWriteData OK ***" + std::string(fileName) + "******").c_str());
        return 1;
    }
    case 1: {
        // Gives -1 when the two length bytes do not both arrive, which inRange rejects just like a
        // length of 0.
        auto readLength = [&]() -> int {
            unsigned char bytes[2] = {0, 0};
            if (ReadDataEx(reinterpret_cast<char*>(bytes), 2) != 2) return -1;
            return bytes[0] | (bytes[1] << 8);
        };
        auto inRange = [](int n) { return n > 0 && n <= kFileReadMax; };
        // A round is header, length, data and status. A zero status repeats the whole round once,
        // overwriting buffer; missing data ends the call at once. The announced length decides how
        // much is stored, so buffer needs room for up to kFileReadMax bytes.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt > 0) sendHeader();
            int fileLength = readLength();
            if (!inRange(fileLength)) {
                // Missing or out of range: the header once more; what is left in the port goes at the send.
                sendHeader();
                fileLength = readLength();
                if (!inRange(fileLength)) return 0;
            }
            if (ReadDataEx(buffer, fileLength) != fileLength) return 0;
            *length = fileLength;
            SleepMs(200);
            if (Check_longtime_Return(style) != 0) return 1;
        }
        return 0;
    }
    case 2:
    case 7:
    case 8:
        return static_cast<char>(Check_longtime_Return(style));
    case 3:
        return static_cast<char>(Check_Return(style));
    case 4:
        // Cleared first so that a status left by an earlier command cannot be returned as this
        // one's.
        m_AckStatus = 0;
        if (!Check_Return(style)) {
            sendHeader();
            Check_Return(style);
        }
        return static_cast<char>(m_AckStatus);
    case 5:
        m_AckStatus = 0;
        SleepMs(200);
        if (!Check_Return(style)) {
            sendHeader();
            SleepMs(200);
            Check_Return(style);
        }
        return static_cast<char>(m_AckStatus);
    case 6: {
        m_AckStatus = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt > 0) sendHeader();
            // ReadDataEx gives 40 or 0, so the terminator lands at index 40 or makes the string
            // empty; buffer needs 41 bytes.
            const int got = ReadDataEx(buffer, kNameField);
            buffer[got] = 0;
            *length = got;
            if (Check_longtime_Return(style) != 0) break;
        }
        return static_cast<char>(m_AckStatus);
    }
    default:
        return 0;
    }
}

// Stops at the first failure and returns 0, by which time earlier records have already gone to the
// module.
int CCOM::PLOX_UploadBIOS(int id, char* name, char* data, unsigned long length) {
    if (id < 0 || id > 15 || length <= 7 || length > ctrl_zol::kFirmwareImageMax || !data) return 0;
    const char* fileName = name ? name : "";
    const std::size_t nameLength = std::strlen(fileName);
    if (nameLength > ctrl_zol::kFileNameMax - 7) return 0;
    const std::string prefix = ctrl_zol::ccom::IdPrefix(m_ComPort, id);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const int style = m_Style[id];

    for (unsigned long offset = 0; offset < length;) {
        const unsigned char* record = bytes + offset;
        const unsigned long n = ctrl_zol::FirmwareRecordPayload(record, length - offset);
        if (n == 0) return 0; // the record runs past the image
        const auto frame = ctrl_zol::FirmwareRecordFrame(id, fileName, nameLength, record, n);
        TraceLine(prefix.c_str(), "PLOX_UploadBIOS");
        SendData(frame.data(), static_cast<int>(frame.size()));
        // Preset to 1 so that a zero seen below was set while this reply was checked and is not
        // left over.
        m_AckStatus = 1;
        if (!Check_Return(style)) return 0;
        if (m_AckStatus == 0) {
            TraceLine(prefix.c_str(), "SendDataCmd Error");
            return 0;
        }
        SleepMs(300);
        // Each packet must be answered with 1 before the next goes out, and none is repeated. The
        // last one carries whatever remains of n.
        for (unsigned long done = 0; done < n;) {
            const unsigned long count = std::min(ctrl_zol::kFirmwarePacket, n - done);
            SendData(record + 5 + done, static_cast<int>(count));
            if (Check_longtime_Return(style) != 1) {
                TraceLine(prefix.c_str(), "WriteData Error");
                return 0;
            }
            TraceLine(prefix.c_str(), "PLOX_UploadBIOS Write OK!!");
            done += count;
        }
        // A record is 5 bytes, the payload and 2 more bytes, so a payload of 16 moves the offset
        // by 23.
        offset += n + 7;
    }
    return 1;
}
