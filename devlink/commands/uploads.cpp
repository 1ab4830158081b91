// Firmware images record by record, OSD and font files and screen logos in acknowledged packets.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/private_messages.h"
#include "ctrl_zol/trace.h"
#include "file_command_frame.h"

using ctrl_zol::TraceLinef;
using ctrl_zol::port::SleepMs;

namespace {

// Sends files, screen logos and firmware images to a module in packets, each of which must be
// acknowledged before the next one goes out. The font and logo methods describe their variant in a
// PacketUpload and leave the work to UploadInPackets, which sends a file header and then the data.
// Firmware takes its own path: PLOX_UploadBIOS walks the image record by record and sends each
// record's head and CRC before its payload. Both paths judge a step by the result of Check_Return
// and by the link's shared m_AckStatus.
constexpr unsigned long kLogoPacket = 65536;

void Progress(HWND wnd, UINT msg, unsigned long wParam, long lParam) {
    // Progress is optional: without a window or without an installed hook the message is dropped
    // and the upload goes on.
    if (!wnd) return;
    if (auto post = ctrl_zol::GetHostHooks().postMessage) post(wnd, msg, wParam, lParam);
}

// How one packet upload behaves: the font and OSD form or the screen-logo form.
struct PacketUpload {
    UINT msg;
    // Must not be 0; UploadInPackets refuses it, since the packet loop would never advance.
    unsigned long packet;
    unsigned long totalDivisor; // the first message reports len / totalDivisor + 1
    long lParam;
    int headerReply;
    int headerWait;
    int dataWait;
    bool fontForm; // traces, pauses between packets, 512-byte pieces
};

} // namespace

namespace ctrl_zol {

// The packet loop shared by the font and logo uploads.
static int UploadInPackets(CZOL_Net& net, int id, const char* name, const unsigned char* data,
                           unsigned long len, HWND progress, uint8_t wire, const PacketUpload& u) {
    const std::size_t nameLength = std::strlen(name);
    // The frame cannot take a longer name. The packet test must also come before the progress
    // division below, because the font upload uses the packet size as the divisor.
    if (nameLength > kFileNameMax || u.packet == 0) return 0;
    const auto header = FileCommandFrame(id, wire, name, nameLength, static_cast<uint8_t>(len & 0xFF),
                                         static_cast<uint8_t>((len >> 8) & 0xFF), false, 0);
    char label[96];
    net.FormatLabel(label, sizeof label, id);
    const std::string named = std::string(name) + "******";
    // Small pieces are for the font form on a serial link to a style 18 module with its audio bit
    // set. The masked id keeps the style lookup inside 16 entries even before the range test on id
    // has run; m_AudioBit6 is read only after that test.
    const bool pieces = u.fontForm && net.m_Style[id & 0x0F] == 18 && id >= 0 && id < 15 &&
                        net.m_AudioBit6[id] == 1 && net.m_LinkMode == kLinkSerial;

    // The first message carries the expected number of packets, with lParam 0 to tell it from the
    // later ones. For a font of 3000 bytes in packets of 1280 it is 3000 / 1280 + 1 = 3.
    Progress(progress, u.msg, len / u.totalDivisor + 1, 0);
    net.m_DataSocket.SetReplyType(kReceiveFixed, u.headerReply);
    if (u.fontForm) TraceLinef("Test 1");
    net.SendData(header.data(), static_cast<int>(header.size()));
    // Preset before the wait, so the later test for 0 fails only if the status was changed to 0 in
    // the meantime.
    net.m_AckStatus = 1;
    if (net.Check_Return(kReplyAck, id, u.headerWait) != 1) {
        TraceLinef("PLOX_Upload_EPC1_Font Check_Return1 Error");
        return 0;
    }
    if (u.fontForm) TraceLinef("CMD ACK OK");
    if (net.m_AckStatus == 0) {
        TraceLinef("PLOX_Upload_EPC1_Font m_returnstate1 Error");
        return 0;
    }

    // Sends one packet, in one go or in pieces. The reply type is set once per packet, because the
    // caller waits for one acknowledgement after the last piece.
    auto send = [&](const unsigned char* bytes, unsigned long count) {
        net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
        if (u.fontForm) TraceLinef("Send DATA");
        if (!pieces) {
            net.SendData(bytes, static_cast<int>(count));
            return;
        }
        unsigned long left = count;
        // The strict comparison leaves 1 to 512 bytes for the final call: 1280 goes out as 512,
        // 512 and 256, and 1024 as 512 and 512.
        while (left > 512) {
            net.SendData(bytes + (count - left), 512);
            left -= 512;
            TraceLinef("Update %lu", left);
        }
        net.SendData(bytes + (count - left), static_cast<int>(left));
    };

    SleepMs(300);
    const unsigned long first = std::min(u.packet, len);
    send(data, first);
    SleepMs(100);
    if (net.Check_Return(kReplyAck, id, u.dataWait) != 1) {
        TraceLinef("PLOX_Upload_EPC1_Font Check_Return2 Error");
        return 0;
    }
    if (u.fontForm) TraceLinef("DATA ACK OK");
    if (net.m_AckStatus != 1) {
        TraceLinef("PLOX_Upload_EPC1_Font m_returnstate2 Error");
        return 0;
    }
    // The whole file fitted into the first packet, so the upload ends here. m_UploadFlag is set on
    // success only; the error returns leave it as it was.
    if (len <= u.packet) {
        net.SendTraceLine(label, ("\nWriteData success ***" + named).c_str());
        Progress(progress, u.msg, len / u.totalDivisor + 1, u.lParam);
        SleepMs(300);
        net.m_UploadFlag = 1;
        return 1;
    }
    net.SendTraceLine(label, ("\nWriteData OK ***" + named).c_str());
    // From here on the messages carry the number of the packet just acknowledged. This is packet
    // 1, which is why the loop counts from 2.
    Progress(progress, u.msg, 1, u.lParam);
    unsigned long sent = first;
    for (unsigned long number = 2; sent < len; ++number) {
        // The last packet is cut to what is left: 3000 bytes in packets of 1280 go out as 1280,
        // 1280 and 440.
        const unsigned long count = std::min(u.packet, len - sent);
        send(data + sent, count);
        // The font form pauses before the wait up to packet 10 and again after it up to packet 19;
        // later packets follow without a pause.
        if (u.fontForm && number <= 10) SleepMs(10);
        if (net.Check_Return(kReplyAck, id, u.dataWait) != 1) {
            TraceLinef("PLOX_Upload_EPC1_Font Check_Return3 Error");
            return 0;
        }
        if (net.m_AckStatus != 1) {
            TraceLinef("PLOX_Upload_EPC1_Font m_returnstate3 Error");
            return 0;
        }
        sent += count;
        Progress(progress, u.msg, number, u.lParam);
        if (sent >= len) {
            net.SendTraceLine(label, ("\nWriteData success ***" + named).c_str());
            net.m_UploadFlag = 1;
            return 1;
        }
        net.SendTraceLine(label, ("\nWriteData OK ***" + named).c_str());
        if (u.fontForm && number < 20) SleepMs(50);
    }
    net.m_UploadFlag = 1;
    return 1;
}

} // namespace ctrl_zol

namespace ctrl_zol {

// Gives the payload size of the record, or 0 if fewer than seven bytes are left or the record
// would run past them. The length field at bytes 3 and 4 holds the size minus one, low byte first:
// FF 01 means 512, and the record takes 5 + 512 + 2 = 519 bytes. A valid payload is at least 1, so
// 0 is free to mean failure.
unsigned long FirmwareRecordPayload(const unsigned char* record, unsigned long left) {
    if (left < 7) return 0;
    const unsigned long n = static_cast<unsigned long>(record[3] | (record[4] << 8)) + 1;
    return n + 7 > left ? 0 : n;
}

// Takes only the two ends of the record; the payload between them is sent separately by
// PLOX_UploadBIOS. The payload size must be a non-zero result of FirmwareRecordPayload, since the
// CRC position is computed from it without another check.
std::vector<uint8_t> FirmwareRecordFrame(int id, const char* name, std::size_t nameLength,
                                         const unsigned char* record, unsigned long payload) {
    // Header, name, the record's five-byte head and its CRC, in one allocation (growing it insert by
    // insert also draws a false -Warray-bounds from GCC 12 under ThreadSanitizer).
    std::vector<unsigned char> data;
    data.reserve(5 + nameLength + 7);
    data.assign({kSubFile, 0, static_cast<unsigned char>(nameLength), 0, 0});
    data.insert(data.end(), name, name + nameLength);
    data.insert(data.end(), record, record + 5);
    data.insert(data.end(), record + 5 + payload, record + 7 + payload);
    return BuildCommandFrame(FrameAddress(id, kGroupExtended), data.data(), data.size(), 0);
}

} // namespace ctrl_zol

int CZOL_Net::PLOX_UploadBIOS(int id, char* name, char* image, unsigned long len) {
    // Seven bytes are the head and CRC alone, so the smallest image that can hold a record has
    // eight.
    if (len <= 7 || len > ctrl_zol::kFirmwareImageMax || !image) return 0;
    const char* fileName = name ? name : "";
    const std::size_t nameLength = std::strlen(fileName);
    // The name limit is seven lower than for other files, as the same frame also carries seven
    // bytes of the record.
    if (nameLength > ctrl_zol::kFileNameMax - 7) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(image);
    char label[96];
    FormatLabel(label, sizeof label, id);

    unsigned long offset = 0;
    while (offset < len) {
        const unsigned char* r = bytes + offset;
        // Each record is checked just before it is sent. If a later one does not fit, the call
        // returns 0 although the records before it have already gone to the module.
        const unsigned long n = ctrl_zol::FirmwareRecordPayload(r, len - offset);
        if (n == 0) return 0; // the record runs past the image
        const auto frame = ctrl_zol::FirmwareRecordFrame(id, fileName, nameLength, r, n);
        SendTraceLine(label, "PLOX_UploadBIOS");
        m_DataSocket.SetReplyType(kReceiveFixed, 5);
        SendData(frame.data(), static_cast<int>(frame.size()));
        m_AckStatus = 1;
        if (Check_Return(kReplyAck, id, 30000) != 1) return 0;
        if (m_AckStatus == 0) {
            SendTraceLine(label, "SendDataCmd Error");
            return 0;
        }
        for (unsigned long done = 0; done < n;) {
            const unsigned long count = std::min(ctrl_zol::kFirmwarePacket, n - done);
            m_DataSocket.SetReplyType(kReceiveFixed, 5);
            SendData(r + 5 + done, static_cast<int>(count));
            // Data packets need a status of exactly 1, while the record header above fails only on
            // 0.
            if (Check_Return(kReplyAck, id, 80000) != 1 || m_AckStatus != 1) {
                SendTraceLine(label, "WriteData Error");
                return 0;
            }
            SendTraceLine(label, "PLOX_UploadBIOS Write OK!!");
            done += count;
        }
        // Skips head, payload and CRC together to reach the next record.
        offset += n + 7;
    }
    return 1;
}

int CZOL_Net::PLOX_Upload_EPC1_Font(int id, char* name, char* data, unsigned long len, HWND progress,
                                    char kind, unsigned long packet) {
    if (!name || (!data && len > 0)) return 0;
    const int slot = id & 0x0F;
    // This one file takes the slave route when the target has style 15 (bit 7 ignored) and is not
    // the module connected to the PC. The masked slot is used because id has not been range
    // checked yet.
    if (id != m_ConnectToPcID && (m_Style[slot] & 0x7F) == 15 &&
        std::strcmp(name, "KV-RUV-FLASH-30.OSD") == 0) {
        if (id < 0 || id > 14 || m_BIOSver[id] <= 0x20060428) return 0;
        // The slave upload works on a copy, so the caller's buffer stays as it is whatever happens
        // to the bytes there. It gets no progress window.
        std::vector<char> copy(data, data + len);
        return PLOX_Upload_ScreenLogo_Slave(id, copy.data(), len, nullptr, 2048, 30, 0);
    }
    PacketUpload u{};
    u.msg = (kind == 1 || kind == 3) ? ctrl_zol::kMsgMainProgress : ctrl_zol::kMsgRebootText;
    u.packet = packet;
    u.totalDivisor = packet;
    u.lParam = packet == 1280 ? 2 : 1;
    u.headerReply = 10;
    u.headerWait = 10000;
    u.dataWait = 100000;
    u.fontForm = true;
    // The command byte is 10 for kind 3 and 0 for the other kinds.
    return ctrl_zol::UploadInPackets(*this, id, name, reinterpret_cast<const unsigned char*>(data), len,
                                     progress, kind == 3 ? 10 : 0, u);
}

int CZOL_Net::PLOX_Upload_ScreenLogo(int id, char* name, char* data, unsigned long len, HWND progress) {
    if (!name || (!data && len > 0)) return 0;
    char text[64];
    std::snprintf(text, sizeof text, "PLOX_Upload_ScreenLogo Id %d", id);
    m_CommandName = text;
    PacketUpload u{};
    u.msg = ctrl_zol::kMsgMainProgress;
    u.packet = kLogoPacket;
    u.totalDivisor = 65535;
    u.lParam = 1;
    u.headerReply = 5;
    u.headerWait = 30000;
    u.dataWait = 80000;
    // Turns off the font traces, the pauses between packets and the 512-byte pieces, so each
    // packet goes out in a single SendData call.
    u.fontForm = false;
    return ctrl_zol::UploadInPackets(*this, id, name, reinterpret_cast<const unsigned char*>(data), len,
                                     progress, 0, u);
}
