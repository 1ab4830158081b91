// Switch boxes on a module link: DVI and RS485 switchers and the RGBHV switch box.
#include <cstdio>
#include <cstring>
#include <string>

#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"

using ctrl_zol::port::SleepMs;

namespace {

constexpr int kRgbhvCommandBytes = 30;

unsigned char Low(int value) {
    return static_cast<unsigned char>(value & 0xFF);
}
unsigned char Inverse(int value) {
    return static_cast<unsigned char>(~value & 0xFF);
}

// The box's error answer: the first three reply bytes and a terminating zero.
void CopyBoxError(const BYTE* readData, char* error) {
    // The caller's buffer must hold at least four bytes; null means the error text is not wanted.
    if (!error) return;
    std::memcpy(error, readData, 3);
    error[3] = 0;
}

} // namespace

int CZOL_Net::DVISwitcher_device(int address) {
    char label[128];
    FormatLabel(label, sizeof label, address);
    SendTraceLine(label, "DVISwitcher_device");
    // Only the low eight bits of the address are sent, followed by their inverse: address 5 goes
    // out as 05 FA, and so does 261.
    const unsigned char probe[6] = {0x33, 0xCC, 0x00, 0x00, Low(address), Inverse(address)};
    // The six-byte answer is announced before the probe is sent, so the receiver knows what to
    // expect by the time the box can reply. The other commands here keep the same order.
    m_DataSocket.SetReplyType(kReceiveFixed, 6);
    SendData(probe, sizeof probe);
    return Check_Return(kReplyDviSwitcher, address, 10000);
}

int CZOL_Net::RS485Switcher_device(int address) {
    char label[128];
    FormatLabel(label, sizeof label, address);
    SendTraceLine(label, "RS485Switcher_device");
    const unsigned char probe[6] = {0x33, 0xCC, 0x01, 0x01, Low(address), Inverse(address)};
    m_DataSocket.SetReplyType(kReceiveFixed, 6);
    SendData(probe, sizeof probe);
    return Check_Return(kReplyRs485Device, address, 300);
}

int CZOL_Net::DVISwitcher_ChangeDVI(int address, unsigned char channel) {
    char label[128];
    FormatLabel(label, sizeof label, address);
    SendTraceLine(label, "DVISwitcher_ChangeDVI");
    const unsigned char frame[6] = {0x55, 0xAA, Low(address), Inverse(address), channel, Inverse(channel)};
    m_DataSocket.SetReplyType(kReceiveFixed, 0);
    SendData(frame, sizeof frame);
    // No reply is requested for this command, so a fixed pause takes the place of Check_Return,
    // and the 1 returned says only that the frame was handed over.
    SleepMs(100);
    return 1;
}

int CZOL_Net::RS485Switcher_Change485(int address, unsigned char channel) {
    char label[128];
    FormatLabel(label, sizeof label, address);
    SendTraceLine(label, "RS485Switcher_Change485");
    // The channel is cut to four bits and the top bit is set: channel 3 becomes 0x83, with 0x7C as
    // its inverse.
    const unsigned char c = static_cast<unsigned char>((channel & 0x0F) | 0x80);
    const unsigned char frame[6] = {0x55, 0xAA, Low(address), Inverse(address), c, Inverse(c)};
    m_DataSocket.SetReplyType(kReceiveFixed, 2);
    SendData(frame, sizeof frame);
    return Check_Return(kReplyRs485Ok, address, 4000);
}

int CZOL_Net::RGBHVSwitcher_ChangeVideo(unsigned char input, unsigned char output, unsigned char letter,
                                        char* error) {
    char label[128];
    FormatLabel(label, sizeof label, 255);
    SendTraceLine(label, "RGBHVSwitcher_ChangeVideo");
    // The box answers 12 bytes plus one per digit of the two numbers.
    char in[4], outText[4], text[16];
    // The digit counts feed the expected reply length. Both inputs are single bytes, so three
    // digits and a terminator fit the four-byte buffers.
    const int inDigits = std::snprintf(in, sizeof in, "%d", input);
    const int outDigits = std::snprintf(outText, sizeof outText, "%d", output);
    std::snprintf(text, sizeof text, "%s*%s%c", in, outText, static_cast<char>(letter));
    // Input 3 and output 12 send "3*12" plus the letter and expect 12 + 1 + 2 = 15 bytes.
    m_DataSocket.SetReplyType(kReceiveSwitchBox, 12 + inDigits + outDigits);
    SendData(reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
    if (Check_Return(kReplyRgbhvText, 255, 4000)) {
        // Success leaves an empty string in error, while failure writes four bytes.
        if (error) error[0] = 0;
        return 1;
    }
    CopyBoxError(m_ReadData, error);
    return 0;
}

// The second parameter is ignored. On success reply receives length bytes and a zero; on failure
// it receives the four-byte error text, so it needs room for at least four bytes even when length
// is smaller.
int CZOL_Net::RGBHVSwitcher_SendCommand(char* text, int, char* reply, int length) {
    char label[128];
    FormatLabel(label, sizeof label, 255);
    SendTraceLine(label, "RGBHVSwitcher_SendCommand");
    // Always 30 bytes: the caller's text, zero-filled when shorter.
    unsigned char command[kRgbhvCommandBytes] = {};
    // strnlen stops at 30, so a longer text is cut and a text of 30 bytes needs no terminator.
    if (text) std::memcpy(command, text, strnlen(text, kRgbhvCommandBytes));
    if (length < 0) length = 0;
    // Both limits must come before SetReplyType and the copy below, since length sets the expected
    // reply size as well as the number of bytes taken from m_ReadData.
    if (length > kReplyBufSize - 1) length = kReplyBufSize - 1;
    m_DataSocket.SetReplyType(kReceiveSwitchBox, length);
    SendData(command, kRgbhvCommandBytes);
    if (Check_Return(kReplyRgbhvText, 255, 4000)) {
        if (reply) {
            std::memcpy(reply, m_ReadData, static_cast<std::size_t>(length));
            reply[length] = 0;
        }
        return 1;
    }
    CopyBoxError(m_ReadData, reply);
    return 0;
}
