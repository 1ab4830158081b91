// PLOX_ReadWriteFile: write, read, delete, list, load and close files in a module's flash.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/crc16.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/trace.h"
#include "file_command_frame.h"
#include "reply_read.h"

using ctrl_zol::TraceLinef;
using ctrl_zol::port::SleepMs;

namespace ctrl_zol {

// Bytes 0 to 5 are the sync pair, the address and the length, the latter two each followed by its
// complement. The length counts from byte 6 through the name and the optional sid but not the
// final zero byte. A 10-character name with a sid gives a length of 16 and a frame of 23 bytes.
// nameLength has to be small enough for the one-byte length fields.
std::vector<uint8_t> FileCommandFrame(int id, uint8_t wire, const char* name, std::size_t nameLength,
                                      uint8_t b9, uint8_t b10, bool withSid, uint8_t sid) {
    const uint8_t a = FrameAddress(id, kGroupExtended);
    const auto n = static_cast<uint8_t>(nameLength + (withSid ? 6 : 5));
    std::vector<uint8_t> f(12 + nameLength + (withSid ? 1 : 0), 0);
    f[0] = kFrameSync1;
    f[1] = kFrameSync2;
    f[2] = a;
    f[3] = static_cast<uint8_t>(0xFF - a);
    f[4] = n;
    f[5] = static_cast<uint8_t>(0xFF - n);
    f[6] = kSubFile;
    f[7] = wire;
    f[8] = static_cast<uint8_t>(nameLength & 0xFF);
    f[9] = b9;
    f[10] = b10;
    for (std::size_t i = 0; i < nameLength; ++i)
        f[11 + i] = static_cast<uint8_t>(name[i]);
    if (withSid) f[11 + nameLength] = sid;
    return f;
}

} // namespace ctrl_zol

namespace {

constexpr int kFileReadMax = kReplyBufSize; // 30725 bytes
constexpr std::size_t kListNameSize = 45;   // 40-byte name field and the acknowledgement

// The comparison is exact and case-sensitive, so "system.agi" does not match.
bool IsSystemFile(const char* name) {
    return std::strcmp(name, "System.agi") == 0 || std::strcmp(name, "Module.sys") == 0 ||
           std::strcmp(name, "Software.inf") == 0;
}

// CRC-16/ARC of bytes 4.. against the big-endian CRC field at bytes 2-3 of a module file.
bool HeaderCrcMatches(const unsigned char* file, int length, int* computed) {
    // The CRC skips the first four bytes, which include the CRC field itself. The length must be
    // greater than 4; checkCrc calls this only for more than 5 bytes.
    const int crc = ctrl_zol::CRC16(file + 4, length - 4) & 0xFFFF;
    *computed = crc;
    return crc == ((file[2] << 8) | file[3]);
}

} // namespace

// Runs one file operation as header, optional data and reply. Style 19 hands operations 0, 1 and
// 10 to TEQ_RWData_8000; the rest build a frame, set the expected reply type, send, and then read
// the answer in the second switch. A result of 0 covers bad arguments, silence and an unrecognised
// reply, while the operations that return the module's status can also yield other values, such as
// -1 for 0xFF.
char CZOL_Net::PLOX_ReadWriteFile(int id, int op, char* name, char* buf, int* len, unsigned char sid) {
    // The mask keeps the style lookup within 16 entries for ids such as 255, while the BIOS
    // version is looked up only for ids 0 to 14 and is otherwise taken as 0.
    const int slot = id & 0x0F;
    const unsigned char style = m_Style[slot];
    const uint32_t bios = (id >= 0 && id < 15) ? m_BIOSver[id] : 0;
    const char* fileName = name ? name : "";
    const std::size_t nameLength = std::strlen(fileName);
    auto* data = reinterpret_cast<unsigned char*>(buf);

    TraceLinef("PLOX_ReadWriteFile ID%d Sid %d RW%d ---%s----len %d", id, sid, op, fileName,
               op == 0 && len ? (*len & 0xFFFF) : 0);
    char text[128];
    std::snprintf(text, sizeof text, "PLOX_ReadWriteFile Id %d", id);
    m_CommandName = text;
    std::snprintf(text, sizeof text, "PLOX_ReadWriteFile Id %d Sid %d", id, sid);
    m_CommandName = text;
    // With m_SendState set the call reports success without sending anything, and buf and *len
    // stay as the caller passed them.
    if (m_SendState) return 1;
    if (nameLength > ctrl_zol::kFileNameMax) return 0;

    // The frame has two bytes for the length, so only the low 16 bits are kept and written back:
    // 65540 becomes 4.
    int length = len ? (*len & 0xFFFF) : 0;
    if (len) *len = length;
    // Cleared at the start of a read so that the flag describes this read and not an earlier one.
    if (op == 1) m_ReadFileCrcError = 0;
    // Operations that move data need their buffer (and, for reads, the length out).
    if ((op == 0 || op == 10) && length > 0 && !data) return 0;
    if ((op == 1 || op == 6) && (!data || !len)) return 0;

    if (style == 19) {
        // The changed sid also reaches the ordinary header further down, because operations other
        // than 0, 1 and 10 fall through to it with style 19.
        if (bios > 0x20080101 && IsSystemFile(fileName)) sid = 0xFF;
        if (op == 0) {
            // The module wants the file behind a copy of its own two length bytes.
            std::vector<unsigned char> copy(static_cast<std::size_t>(length) + 2, 0);
            if (length >= 2) {
                copy[0] = data[0];
                copy[1] = data[1];
            }
            if (length > 0) std::memcpy(copy.data() + 2, data, static_cast<std::size_t>(length));
            int copyLength = length + 2;
            // The caller gets back the length including the two-byte prefix: a 100-byte file
            // returns with *len at 102. A caller that reuses the variable has to set it again.
            if (len) *len = copyLength;
            return TEQ_RWData_8000(id, 0, 0, name, &copyLength, copy.data(), sid) ? 1 : 0;
        }
        if (op == 10) {
            TraceLinef("PLOX_ReadWriteFile ID%d Sid %d length %d----", id, sid, length);
            // A local copy is passed, so the call cannot change the caller's *len here.
            int teqLength = length;
            return TEQ_RWData_8000(id, 10, 0, name, &teqLength, data, sid) ? 1 : 0;
        }
        if (op == 1) return static_cast<char>(TEQ_RWData_8000(id, 1, 0, name, len, data, sid));
    }

    // Unless a case below changes it, the operation number goes out as it is, with the length in
    // bytes 9 and 10, low byte first.
    uint8_t wire = static_cast<uint8_t>(op);
    uint8_t b9 = static_cast<uint8_t>(length & 0xFF);
    uint8_t b10 = static_cast<uint8_t>((length >> 8) & 0xFF);
    switch (op) {
    case 2:
    case 4:
    case 5:
    case 6:
    case 11:
    case 12:
        b9 = b10 = 0;
        break;
    case 7:
    case 8:
        // Operations 7 and 8 travel as a read with two letters in place of the length, and
        // operation 9 travels as wire code 7. The caller's numbers and the wire codes are
        // therefore not interchangeable.
        wire = 1;
        b9 = op == 7 ? 'G' : 'C';
        b10 = op == 7 ? 'L' : 'A';
        break;
    case 9:
        wire = 7;
        b9 = b10 = 0;
        break;
    default:
        break;
    }
    const auto plain = ctrl_zol::FileCommandFrame(id, wire, fileName, nameLength, b9, b10, false, 0);
    char label[320];
    std::snprintf(label, sizeof label, "IP:%s ID%2d ---%s----", m_IP.c_str(), id, fileName);
    std::snprintf(text, sizeof text, "PLOX_ReadWriteFile %d len%d", op, length);
    SendTraceLine(label, text);

    // The expected reply is set before the header is sent: a fixed 5 bytes for an acknowledgement,
    // 45 for a list entry, and a length-led reply for a read.
    if (op == 1)
        m_DataSocket.SetReplyType(kReceiveLength2, 5);
    else if (op == 6)
        m_DataSocket.SetReplyType(kReceiveFixed, static_cast<int>(kListNameSize));
    else
        m_DataSocket.SetReplyType(kReceiveFixed, 5);
    if (op == 0 && length >= 4)
        TraceLinef("-------------------------------------------------------------------CRC 0x%x ",
                   data[2] | (data[3] << 8));

    // These two use the frame without a sid whatever the style, and the acknowledgement result is
    // the return value.
    if (op == 7 || op == 8) {
        SendData(plain.data(), static_cast<int>(plain.size()));
        return static_cast<char>(Check_Return(kReplyAck, id, 20000));
    }

    // Style 17 appends the sid for this one name only; styles 19 and 20 append it for any name.
    const bool withSid =
        style == 19 || style == 20 || (style == 17 && std::strcmp(fileName, "KV-ZOL8000-EEPROM") == 0);
    const auto header =
        withSid ? ctrl_zol::FileCommandFrame(id, wire, fileName, nameLength, b9, b10, true, sid) : plain;
    // Older RUV-8001 firmware takes the first header without its trailing byte; every resend is the
    // header as built.
    const bool firstWithoutTrailing = style == 20 && bios <= 0x20080420;
    auto resendHeader = [&] { SendData(header.data(), static_cast<int>(header.size())); };
    SendData(header.data(), static_cast<int>(header.size() - (firstWithoutTrailing ? 1 : 0)));
    // Preset to 1 so that the write path's test for 0 can succeed only after something has cleared
    // it.
    m_AckStatus = 1;

    const std::string named = std::string(fileName) + "******";
    auto readBytes = [&](int count, int polls) { return ctrl_zol::ReadReplyBytes(*this, id, count, polls); };
    // Five bytes that should be an acknowledgement: its status, else -1000.
    auto ackStatusOf = [&]() -> int {
        // The status is read as signed, so 0xFF becomes -1. The value -1000 lies outside the range
        // of a signed char and cannot be mistaken for a status.
        if (!ctrl_zol::IsAckMark(m_ReadData, 4)) return -1000;
        return static_cast<signed char>(m_ReadData[4]);
    };

    switch (op) {
    // A write has two acknowledged steps: the header must be accepted before the data is sent, and
    // the data then gets its own reply. An answer alone is not enough, since m_AckStatus can still
    // report a refusal.
    case 0: {
        if (Check_Return(kReplyAck, id, 30000) != 1) {
            TraceLinef("Send Command Error!! ");
            return 0;
        }
        TraceLinef("Send Command OK!! ");
        if (m_AckStatus == 0) {
            SendTraceLine(label, "SendDataCmd Error");
            return 0;
        }
        // This check covers a CRC in the last two bytes of the data. A mismatch is only traced,
        // and the write goes ahead.
        if (m_BoardClass[slot] == 1 && length >= 5) {
            const int crc = ctrl_zol::CRC16(data, length - 5) & 0xFFFF;
            if (crc != ((data[length - 2] << 8) | data[length - 1])) TraceLinef("CRC16_CekSum Error!! ");
        }
        if (style == 20)
            SleepMs(5);
        else if (m_LinkMode == kLinkSerial)
            SleepMs(50);
        // The reply type is set again for each data send, because the data is answered by a
        // separate 5-byte acknowledgement.
        auto sendFile = [&](int timeout) {
            m_DataSocket.SetReplyType(kReceiveFixed, 5);
            SendData(data, length);
            return Check_Return(kReplyAck, id, timeout);
        };
        auto done = [&] {
            SendTraceLine(label, ("\nWriteData OK ***" + named).c_str());
            return 1;
        };
        if (sendFile(20000) == 1) {
            TraceLinef("Send Data OK!! length=%d", length);
            if (m_AckStatus == 1) return static_cast<char>(done());
        }
        TraceLinef("Send Data Error!! ");
        // Only style 20 gets further attempts, up to three. Each starts again from the header, and
        // an attempt whose header is not acknowledged moves on without sending the data.
        if (style == 20) {
            for (int repeat = 1; repeat <= 3; ++repeat) {
                TraceLinef("Repeat %d!! ", repeat);
                m_DataSocket.SetReplyType(kReceiveFixed, 5);
                resendHeader();
                if (Check_Return(kReplyAck, id, 30000) != 1) continue;
                if (sendFile(80000) == 1 && m_AckStatus == 1) return static_cast<char>(done());
            }
        }
        SendTraceLine(label, "WriteData Error");
        return 0;
    }

    case 1: {
        if (style == 20) SleepMs(80);
        // No reply is read for id 15: the call reports success after the pause, and data and *len
        // hold no file contents.
        if (id == 15) {
            SleepMs(100);
            return 1;
        }
        // A mismatch does not fail the read. The call can still return 1, so a caller that needs
        // intact data must also look at m_ReadFileCrcError. Files of 5 bytes or fewer are not
        // checked.
        auto checkCrc = [&](int count) {
            int computed = 0;
            if (count > 5 && !HeaderCrcMatches(data, count, &computed)) {
                TraceLinef("Read File CRC error %x", computed);
                m_ReadFileCrcError = 1;
            }
        };
        if (m_LinkMode != kLinkSerial) {
            if (Check_Return(kReplyDataAck, id, 50000) == 0) return 0;
            m_DataSocket.SetReplyType(kReceiveFixed, 5);
            const int count = m_ReadFileReturnlen;
            // The caller's buffer size is not passed in, so data must have room for kFileReadMax
            // bytes.
            if (count < 0 || count > kFileReadMax) return 0;
            std::memcpy(data, m_ReadData, static_cast<std::size_t>(count));
            *len = count;
            SendTraceLine(label, ("\nReadData***" + named).c_str());
            checkCrc(count);
            m_ReadFileReturnlen = 0;
            return 1;
        }

        // Serial: two length bytes (low first), the file, then the closing acknowledgement.
        unsigned char lengthBytes[2] = {0, 0};
        // A result of -1 means that no length arrived, which the callers treat differently from a
        // received length of 0. Bytes 0x34 0x12 give 0x1234, or 4660.
        auto readLength = [&](int polls) -> int {
            lengthBytes[0] = lengthBytes[1] = 0;
            if (ReadDataEx(lengthBytes, 2, id, polls) <= 0) return -1;
            return lengthBytes[0] | (lengthBytes[1] << 8);
        };
        auto inRange = [](int n) { return n > 0 && n <= kFileReadMax; };
        auto closing = [&] { return Check_longtime_Return(style); };
        auto readFile = [&](int n, int polls) {
            // *len records what arrived, not what was asked for, so after a short read it holds
            // the partial count.
            const int got = ReadDataEx(data, n, id, polls);
            *len = got > 0 ? got : 0;
            return *len;
        };
        // Even a failed read makes the wait for the closing acknowledgement before returning 0.
        auto fail = [&] {
            closing();
            return static_cast<char>(0);
        };

        int fileLength = readLength(3000);
        if (fileLength < 0) {
            resendHeader();
            fileLength = readLength(2000);
            if (fileLength < 0) return fail();
        }
        TraceLinef("PLOX_ReadWriteFile_ReadDataEx %x %x , %c %c", lengthBytes[0], lengthBytes[1],
                   lengthBytes[0], lengthBytes[1]);
        // A length of 0 or above kFileReadMax gets one more request. If the second is out of range
        // too, the call returns 0 without the closing wait.
        if (!inRange(fileLength)) {
            TraceLinef("Repeat Read File 1!! ");
            resendHeader();
            fileLength = readLength(3000);
            if (fileLength < 0) return fail();
            if (!inRange(fileLength)) return 0;
        }
        // A short read cannot be continued: the header is sent again, the module's length is read
        // afresh, and the file is stored from the start of data.
        if (readFile(fileLength, 5000) != fileLength) {
            TraceLinef("Repeat Read File 1!! ");
            resendHeader();
            fileLength = readLength(2000);
            if (fileLength < 0) return fail();
            if (!inRange(fileLength)) return 0;
            if (readFile(fileLength, 2000) != fileLength) {
                SendTraceLine(label, ("\nReadData***" + named).c_str());
                return fail();
            }
        }
        // A complete file still needs a nonzero closing result; otherwise the whole exchange is
        // run once more below.
        if (closing() != 0) {
            checkCrc(fileLength);
            return 1;
        }
        TraceLinef("Repeat Read File 2!! ");
        resendHeader();
        fileLength = readLength(2000);
        if (fileLength < 0) {
            resendHeader();
            fileLength = readLength(2000);
            if (fileLength < 0) return fail();
        }
        if (!inRange(fileLength)) {
            resendHeader();
            fileLength = readLength(2000);
            if (fileLength < 0) return fail();
            if (!inRange(fileLength)) return 0;
        }
        // In this last round the CRC is taken over *len, the bytes that arrived, and the closing
        // result decides the return value.
        if (readFile(fileLength, 2000) > 0) {
            checkCrc(*len);
            SleepMs(200);
            return static_cast<char>(closing());
        }
        SendTraceLine(label, ("\nReadData***" + named).c_str());
        return fail();
    }

    case 2:
    case 9:
    case 11:
    case 12: {
        // One attempt only. An unrecognised reply returns 0, which the caller cannot tell from a
        // module status of 0.
        if (!readBytes(5, 2000)) return 0;
        const int status = ackStatusOf();
        return status == -1000 ? 0 : static_cast<char>(status);
    }

    case 4:
    case 5: {
        if (!readBytes(5, 2000)) return 0;
        int status = ackStatusOf();
        // A recognised status is returned at once, even a refusal. Only five bytes that are not an
        // acknowledgement lead to the pause and the second request; silence has already returned
        // 0.
        if (status != -1000) return static_cast<char>(status);
        m_DataSocket.SetReplyType(kReceiveFixed, 5);
        SleepMs(op == 4 ? 1500 : 500);
        resendHeader();
        if (!readBytes(5, 2000)) return 0;
        status = ackStatusOf();
        return status == -1000 ? 0 : static_cast<char>(status);
    }

    // The 45-byte reply holds the name in bytes 0 to 39, the acknowledgement mark in 40 to 43 and
    // the status in 44.
    case 6: {
        const int want = static_cast<int>(kListNameSize);
        // The name field is at most 40 bytes; the buffer holds the 45 bytes read and a terminator.
        auto takeName = [&](bool serial) {
            // With the full 45 bytes the terminator lands at data[45], so the caller's buffer
            // needs 46 bytes.
            const int count = std::min(m_ReadFileReturnlen, want);
            std::memcpy(data, m_ReadData, static_cast<std::size_t>(count));
            data[count] = 0;
            *len = serial ? count : static_cast<int>(strnlen(buf, 40));
            return static_cast<signed char>(m_ReadData[44]);
        };
        if (readBytes(want, 2000) && ctrl_zol::IsAckMark(m_ReadData + 40, 4)) {
            const signed char status = takeName(m_LinkMode == kLinkSerial);
            TraceLinef("File Name %s", buf);
            return status;
        }
        m_DataSocket.SetReplyType(kReceiveFixed, want);
        SleepMs(1500);
        resendHeader();
        if (!readBytes(want, 2000)) return 0;
        if (!ctrl_zol::IsAckMark(m_ReadData + 40, 4)) return 0;
        // After a retry *len is the name length on a serial link too, whereas a first attempt
        // there returns the number of bytes read.
        return takeName(false);
    }

    default:
        // Operation 10 off the audio modules, and codes with no meaning: the header alone.
        return 0;
    }
}
