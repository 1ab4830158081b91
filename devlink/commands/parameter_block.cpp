// RUV_8000_Parameter: reads and writes a block of one chip or memory of a module, and the commands built on
// it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/trace.h"
#include "reply_read.h"

namespace {

// Reads and writes blocks of a module's chips through one command with an old and a new frame
// form, and builds two larger reads on top of it. RUV_8000_Parameter picks the form from the
// firmware version, sends the request, checks the acknowledgement mark and copies the data out of
// the shared reply buffer m_ReadData. The expected reply length has to be set before each request
// leaves. RUV_8000_GetExDATA repeats that read in pieces, and RUV_VideoAudio_State uses it on
// newer firmware and its own command on older.
constexpr unsigned char kSubParameter = 0x83;
constexpr unsigned char kRead = 0x52;  // "R"
constexpr unsigned char kWrite = 0x57; // "W"
constexpr unsigned char kChipController = 8;
constexpr unsigned char kChipRecordList = 0xFB;
constexpr unsigned char kChipTracedWrite = 0xFC;
constexpr unsigned kOldWriteMax = 86;         // the old write frame is built in 100 bytes
constexpr unsigned kRecordListCapacity = 512; // the caller's list buffer: count byte and the records

// The mark is four bytes long; the callers take the module's result byte from just behind it.
bool AckAt(const unsigned char* reply, unsigned at) {
    return ctrl_zol::IsAckMark(reply + at, 4);
}

} // namespace

// RW 0 writes and any other value reads. The result is the module's own signed byte or the result
// of Check_Return, so callers compare with 1 and do not just test for non-zero.
int CZOL_Net::RUV_8000_Parameter(int ID, int page, char RW, char nIC, unsigned address, unsigned length,
                                 char* buffer, unsigned char subID) {
    const auto chip = static_cast<unsigned char>(nIC);
    const bool known = ID >= 0 && ID < 15;
    const uint32_t bios = known ? m_BIOSver[ID] : 0;
    // The mask keeps the index within 16 entries even for ID 255, which has no entry of its own.
    const unsigned char style = m_Style[ID & 0x0F];
    auto* buf = reinterpret_cast<unsigned char*>(buffer);

    m_CommandName = "RUV_8000_Parameter";
    // The first one or two bytes of the buffer are taken for the trace only.
    unsigned word = 0;
    if (buf != nullptr && length >= 1)
        word = length >= 2 ? static_cast<unsigned>(buf[0] | (buf[1] << 8)) : buf[0];
    ctrl_zol::TraceLinef("RUV_8000_Parameter Id %d subid %d-- nIC=%.2x Address %4x Val %x RW %d", ID, subID,
                         chip, address, word, RW);
    char label[160];
    std::snprintf(label, sizeof label, "IP:%s ID%2d Address:%.3x Value:%.4x---", m_IP.c_str(), ID,
                  address & 0xFFFF, word);
    SendTraceLine(label, "RUV_8000_Parameter");

    // On the controller chip the page comes from address bits 16 to 23 unless page is 255: address
    // 0x12345 gives page 0x01, a1 0x23 and a0 0x45.
    const auto pageByte = static_cast<unsigned char>(
        chip == kChipController && page != 255 ? (address >> 16) & 0xFF : page & 0xFF);
    const bool read = RW != 0;
    // An unknown version is 0 and so selects the old form. ID 255 takes the new form, and so does
    // a read of chip 7 with version 0.
    bool oldForm = bios <= 0x20051230 && ID != 255;
    if (read && chip == 7 && bios == 0) oldForm = false;
    const auto a0 = static_cast<unsigned char>(address & 0xFF);
    const auto a1 = static_cast<unsigned char>((address >> 8) & 0xFF);
    const auto l0 = static_cast<unsigned char>(length & 0xFF);
    const auto l1 = static_cast<unsigned char>((length >> 8) & 0xFF);

    if (!read) {
        if (buf == nullptr && length > 0) return 0;
        if (chip == kChipTracedWrite && length >= 16) {
            ctrl_zol::TraceLinef("%x %x %x %x %x %x %x %x %x %x ", buf[0], buf[1], buf[2], buf[3], buf[4],
                                 buf[5], buf[6], buf[7], buf[8], buf[9]);
            ctrl_zol::TraceLinef("%x %x %x %x %x %x ", buf[10], buf[11], buf[12], buf[13], buf[14], buf[15]);
        }
        if (oldForm) {
            // The old frame carries the data right behind its seven header bytes and has only one
            // length byte.
            if (length > kOldWriteMax) return 0;
            unsigned char data[7 + kOldWriteMax] = {kSubParameter, kWrite, chip, pageByte, a0, a1, l0};
            std::memcpy(data + 7, buf, length);
            const auto frame = ctrl_zol::ExtendedFrame(ID, data, 7 + length);
            m_DataSocket.SetReplyType(kReceiveFixed, 5);
            SendData(frame.data(), static_cast<int>(frame.size()));
            return Check_Return(kReplyAck, ID, 10000);
        }
        const unsigned char head[9] = {kSubParameter, kWrite, chip, pageByte, a0, a1, l0, l1, subID};
        // The sub-ID is the ninth byte and goes out on style 20 only.
        const auto frame = ctrl_zol::ExtendedFrame(ID, head, style == 20 ? 9 : 8);
        m_DataSocket.SetReplyType(kReceiveFixed, 5);
        SendData(frame.data(), static_cast<int>(frame.size()));
        m_DataSocket.SetReplyType(kReceiveFixed, 5);
        // The new form sends the data as a second, unframed block; one acknowledgement is awaited
        // after both.
        SendData(buf, static_cast<int>(length));
        if (ID == 255) return 1;
        return Check_Return(kReplyAck, ID, 10000);
    }

    // The answer is collected in the shared reply buffer, so a longer block is refused.
    if (buf == nullptr || length > static_cast<unsigned>(kReplyBufSize)) return 0;
    const int n = static_cast<int>(length);

    if (oldForm) {
        const unsigned char data[7] = {kSubParameter, kRead, chip, pageByte, a0, a1, l0};
        const auto frame = ctrl_zol::ExtendedFrame(ID, data, 7);
        // The old answer has 13 bytes before the data. For 8 bytes it is 27 long: data at 13 to
        // 20, mark at 22 to 25 and result at 26.
        m_DataSocket.SetReplyType(kReceiveFixed, n + 19);
        SendData(frame.data(), static_cast<int>(frame.size()));
        // Returns success with the caller's buffer untouched.
        if (m_SendState) return 1;
        // A missing answer is asked for once more; an answer with a wrong mark is not.
        if (!ctrl_zol::ReadReplyBytes(*this, ID, n + 19, 2000)) {
            m_DataSocket.SetReplyType(kReceiveFixed, n + 19);
            SendData(frame.data(), static_cast<int>(frame.size()));
            if (!ctrl_zol::ReadReplyBytes(*this, ID, n + 19, 2000)) return 0;
        }
        if (!AckAt(m_ReadData, length + 14)) return 0;
        std::memcpy(buf, m_ReadData + 13, length);
        return static_cast<signed char>(m_ReadData[length + 18]);
    }

    // The style-20 answer carries the sub-ID too: one byte more than the other new-form answers.
    m_DataSocket.SetReplyType(kReceiveFixed, style == 20 ? n + 21 : n + 20);
    // Replaces the length set just above, because a record list has no size known in advance: its
    // 15-byte header tells how much follows.
    if (chip == kChipRecordList) m_DataSocket.SetReplyType(kReceiveHeader15, 15);
    // For ID 255 a read ends here with 1; no request is sent and the buffer is unchanged.
    if (ID == 255) return 1;

    const unsigned char data[9] = {kSubParameter, kRead, chip, pageByte, a0, a1, l0, l1, subID};
    if (style == 20) {
        const auto frame = ctrl_zol::ExtendedFrame(ID, data, 9);
        SendData(frame.data(), static_cast<int>(frame.size()));
        if (m_SendState) return 1;
        // One byte further on than in the other new-form answers: data at 16, mark at length + 16,
        // result at length + 20.
        if (!ctrl_zol::ReadReplyBytes(*this, ID, n + 21, 2000) || !AckAt(m_ReadData, length + 16)) return 0;
        std::memcpy(buf, m_ReadData + 16, length);
        return static_cast<signed char>(m_ReadData[length + 20]);
    }

    const auto frame = ctrl_zol::ExtendedFrame(ID, data, 8);
    SendData(frame.data(), static_cast<int>(frame.size()));
    if (m_SendState) return 1;

    if (chip == kChipRecordList) {
        // The record count comes from the module: it must fit both the reply and the caller's buffer.
        if (m_LinkMode == kLinkSerial) {
            // On the serial link the header is read alone, and the second read then puts the
            // records at the start of m_ReadData. On the other links header and records lie
            // together, so the records begin at 15.
            if (!ctrl_zol::ReadReplyBytes(*this, ID, 15, 1000)) return 0;
            const unsigned count = m_ReadData[12] | (m_ReadData[13] << 8);
            if (1 + count > kRecordListCapacity) return 0;
            if (!ctrl_zol::ReadReplyBytes(*this, ID, static_cast<int>(count) + 5, 1000)) return 0;
            // A record takes 21 bytes, so a count of 63 bytes is stored as 3 records.
            buf[0] = static_cast<unsigned char>(count / 21);
            std::memcpy(buf + 1, m_ReadData, count);
            return 1;
        }
        if (Check_Return(kReplyDataAck, ID, 50000) == 0) return 0;
        const unsigned count = m_ReadData[12] | (m_ReadData[13] << 8);
        // The length is tested against 15 first, so the subtraction after it cannot go negative.
        if (m_ReadFileReturnlen < 15 || count > static_cast<unsigned>(m_ReadFileReturnlen - 15) ||
            1 + count > kRecordListCapacity)
            return 0;
        buf[0] = static_cast<unsigned char>(count / 21);
        std::memcpy(buf + 1, m_ReadData + 15, count);
        return 1;
    }

    // The controller chip gets a wait of 100 instead of 1000. The data starts at 15 and the mark
    // follows one byte after its end.
    if (!ctrl_zol::ReadReplyBytes(*this, ID, n + 20, chip == kChipController ? 100 : 1000) ||
        !AckAt(m_ReadData, length + 15))
        return 0;
    std::memcpy(buf, m_ReadData + 15, length);
    return static_cast<signed char>(m_ReadData[length + 19]);
}

// Reads eight bytes at address 4 first: a total length, low byte first, and the tag "ExData".
// Without the tag nothing is copied to `out`.
int CZOL_Net::RUV_8000_GetExDATA(int ID, char* out, unsigned capacity) {
    char head[8] = {};
    if (RUV_8000_Parameter(ID, 30, 1, 6, 4, 8, head, 0) != 1) return 0;
    if (std::memcmp(head + 2, "ExData", 6) != 0) return 0;
    const unsigned total = static_cast<unsigned char>(head[0]) | (static_cast<unsigned char>(head[1]) << 8);
    // Read no further than the caller's buffer; an unanswered piece fails the read.
    const unsigned wanted = std::min(total, capacity);
    unsigned done = 0;
    // The pieces start again at address 4, so `out` begins with the length and the tag. For 300
    // bytes the reads are 128, 128 and 44 at addresses 4, 132 and 260. If a later piece fails, the
    // earlier ones remain in `out`.
    while (done < wanted) {
        const unsigned size = std::min(128u, wanted - done);
        if (RUV_8000_Parameter(ID, 30, 1, 6, 4 + done, size, out + done, 0) != 1) return 0;
        done += size;
    }
    return 1;
}

// Gives 12 state bytes, so `out` must have room for them. Styles below 15 are refused.
int CZOL_Net::RUV_VideoAudio_State(int ID, unsigned char* out) {
    if (ID < 0 || ID >= 15 || (m_Style[ID] & 0x7F) < 15) return 0;
    if (m_BIOSver[ID] > 0x20060206) {
        // Read into a local block so that a failed read leaves `out` as it was.
        char state[12] = {};
        if (RUV_8000_Parameter(ID, 255, 1, kChipController, 45, 12, state, 0) != 1) return 0;
        std::memcpy(out, state, 12);
        return 1;
    }
    char label[64];
    FormatLabel(label, sizeof label, ID);
    SendTraceLine(label, "RUV_CheckState");
    const unsigned char data[1] = {0x84};
    const auto frame = ctrl_zol::ExtendedFrame(ID, data, 1);
    m_DataSocket.SetReplyType(kReceiveFixed, 25);
    SendData(frame.data(), static_cast<int>(frame.size()));
    if (m_SendState) return 1;
    // The older answer is 25 bytes: the state at 6 to 17, the mark at 20 and a result at 24 that
    // must be 1.
    if (!ctrl_zol::ReadReplyBytes(*this, ID, 25, 2000) || !AckAt(m_ReadData, 20) || m_ReadData[24] != 0x01)
        return 0;
    std::memcpy(out, m_ReadData + 6, 12);
    return 1;
}
