// Chip register writes: the video decoder of each window, the ASIC, the FPGA, the gm5020, the
// debug mode, and the decoder's contrast and saturation with its vertical scaling mode.
#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"
#include "decoder_scaler.h"

#include <cmath>
#include <cstdint>
#include <limits>

using namespace ctrl_zol;
using namespace ctrl_zol::commands;

namespace {

constexpr int kRegisterWaitMs = 10000;

// Low byte of trunc(q); 0 for a quotient that is not a number.
uint8_t TruncLowByte(double q) {
    // The limit lies below 2^63, about 9.22e18, so the cast to int64_t stays defined. Within it
    // the value wraps to a byte: 300.7 gives 300 and then 44, and -1.5 gives -1 and then 255.
    if (!std::isfinite(q) || std::fabs(q) >= 9.0e18) return 0;
    return static_cast<uint8_t>(static_cast<int64_t>(std::trunc(q)) & 0xFF);
}

// Sends a register frame and waits for its acknowledgement; a frame to every module (ID 255)
// waits for nothing where `broadcastWithoutWait` says so.
int RegisterWrite(CZOL_Net& net, int ID, const std::vector<uint8_t>& frame, bool broadcastWithoutWait) {
    // Sending comes before the broadcast test, so a frame to ID 255 still goes out. The 1 returned
    // for it means sent, not acknowledged.
    SendAnnounced(net, frame);
    if (broadcastWithoutWait && ID == 255) return 1;
    return net.Check_Return(kReplyAck, ID, kRegisterWaitMs);
}

} // namespace

// The window number P serves as the frame's group, which selects the decoder. The result is
// positive on success, and DecoderWrites relies on that sign.
char CZOL_Net::SAA7114WriteByte(int ID, int P, char reg, char value) {
    const auto frame = Frame(ID, P, {static_cast<uint8_t>(reg), static_cast<uint8_t>(value)}, 0);
    return static_cast<char>(RegisterWrite(*this, ID, frame, true));
}

// Sends the same frame as SAA7114WriteByte but traces it first. The trace shows the full ints,
// while the frame carries their low bytes: 0x1A5 is sent as 0xA5.
int CZOL_Net::Adj_7114(int ID, int P, int reg, int value, unsigned char) {
    TraceLine(*this, Format("IP:%s ID%2d add:%x val:%.2x---", m_IP.c_str(), ID, reg, value), "Adj_7114");
    const auto frame = Frame(ID, P, {static_cast<uint8_t>(reg), static_cast<uint8_t>(value)}, 0);
    return RegisterWrite(*this, ID, frame, true);
}

char CZOL_Net::ASIC_WriteByte(int ID, char reg, char value, unsigned char) {
    TraceLine(*this, Format("IP:%s ID%2d add:%x val:%.2x---", m_IP.c_str(), ID, HexOf(reg), HexOf(value)),
              "ASIC_WriteByte");
    // Unlike the decoder writes, this frame has a fixed group and ends in 0xF4 instead of 0.
    const auto frame =
        Frame(ID, kGroupRegister, {static_cast<uint8_t>(reg), static_cast<uint8_t>(value)}, 0xF4);
    return static_cast<char>(RegisterWrite(*this, ID, frame, true));
}

char CZOL_Net::FPGA_WriteData(int ID, char n, char* data, unsigned char) {
    // A count of 0 is accepted even with a null pointer and sends a frame without data bytes. The
    // trace shows the first two bytes at most, with 0 for a missing one.
    if (n < 0 || (n > 0 && data == nullptr)) return 0;
    const char first = n > 0 ? data[0] : 0;
    const char second = n > 1 ? data[1] : 0;
    TraceLine(*this, Format("IP:%s ID%2d add:%x val:%.2x---", m_IP.c_str(), ID, HexOf(first), HexOf(second)),
              "FPGA_WriteData");
    const std::vector<uint8_t> bytes(data, data + n);
    return static_cast<char>(RegisterWrite(*this, ID, Frame(ID, kGroupAckControl, bytes, 0), true));
}

int CZOL_Net::Chip_Gm5020(int ID, int reg, int value) {
    const auto frame = Frame(ID, kGroupShortVideo,
                             {0x88, static_cast<uint8_t>(reg & 0xFF), static_cast<uint8_t>(value & 0xFF)}, 0);
    // Bypasses RegisterWrite, so a broadcast waits for an acknowledgement too, and the wait is
    // 20000 ms instead of kRegisterWaitMs.
    SendAnnounced(*this, frame);
    return Check_Return(kReplyAck, ID, 20000);
}

char CZOL_Net::DebugMode(int ID, char mode) {
    // The false makes ID 255 wait for an acknowledgement like a single module.
    return static_cast<char>(
        RegisterWrite(*this, ID, Frame(ID, kGroupText, {static_cast<uint8_t>(mode)}, 0), false));
}

namespace ctrl_zol::commands {

// Chooses the vertical scaling mode from the line counts and adapts the value to it. With standard
// 0, 576 lines onto 240 pass the threshold 2.04 * 240 = 489.6, so the mode is 1 and a value of 128
// is sent as 128 / 2.4 = 53. Below the threshold the mode is 0 and the low byte of the value goes
// out unscaled.
bool SetVideoScaled(const DecoderLink& link, int P, int standard, int value, int inputLines, int outputLines,
                    uint8_t reg) {
    const double factor = standard == 0 ? 2.04 : 1.04;
    const bool accumulate = static_cast<double>(inputLines) >= factor * static_cast<double>(outputLines);
    // The result is kept rather than tested at once, so the value is written even when the mode
    // write was not acknowledged.
    const bool modeAcked = link.writeDecoder(P, 0xB4, accumulate ? 1 : 0);
    // A zero line count makes the quotient 0, infinite or not a number; TruncLowByte turns each of
    // these into 0.
    const uint8_t v = accumulate ? TruncLowByte(value / (static_cast<double>(inputLines) / outputLines))
                                 : static_cast<uint8_t>(value);
    const bool valueAcked = link.writeDecoder(P, reg, v);
    return modeAcked && valueAcked;
}

} // namespace ctrl_zol::commands

namespace {

// The decoder writes of SetVideo_CT and SetVideo_SN: this link's SAA7114WriteByte.
DecoderLink DecoderWrites(CZOL_Net& net, int ID) {
    DecoderLink link;
    link.id = ID;
    // Holds a reference to net, so the link must not outlive it; here it lasts for one
    // SetVideoScaled call.
    link.writeDecoder = [&net, ID](int P, int reg, int value) {
        return net.SAA7114WriteByte(ID, P, static_cast<char>(reg), static_cast<char>(value)) > 0;
    };
    return link;
}

} // namespace

// The combined acknowledgement is dropped, so the caller cannot tell whether the writes were
// accepted. SetVideo_SN differs only in the register.
void CZOL_Net::SetVideo_CT(int ID, int P, int standard, int value, int inputLines, int outputLines) {
    SetVideoScaled(DecoderWrites(*this, ID), P, standard, value, inputLines, outputLines, 0xA5);
}

void CZOL_Net::SetVideo_SN(int ID, int P, int standard, int value, int inputLines, int outputLines) {
    SetVideoScaled(DecoderWrites(*this, ID), P, standard, value, inputLines, outputLines, 0xA6);
}

int CZOL_Net::OpenParallel() {
    // A device still open is closed before the new one is requested. If opening fails, the handle
    // is left empty and the other parallel calls report that.
    if (m_hParallel) m_hParallel->Close();
    m_hParallel = OpenParallelDevice();
    return m_hParallel ? 1 : 0;
}

int CZOL_Net::CloseParallel() {
    if (!m_hParallel) return 0;
    const bool ok = m_hParallel->Close();
    // The handle is released even when closing fails, so a second call returns 0.
    m_hParallel.reset();
    return ok ? 1 : 0;
}

short CZOL_Net::Parallel_In32(short port) {
    // One buffer for the port number in and the byte out: a failed read leaves the port's low byte.
    uint8_t buffer[2] = {static_cast<uint8_t>(port & 0xFF), static_cast<uint8_t>((port >> 8) & 0xFF)};
    uint8_t value = 0;
    // Without an open device, port 0x378 therefore returns 0x78. The cast to uint16_t keeps ports
    // from 0x8000 up from becoming negative.
    if (m_hParallel && m_hParallel->ReadPort(static_cast<uint16_t>(port), value)) buffer[0] = value;
    return static_cast<short>(buffer[0]);
}

int CZOL_Net::Parallel_Out32(short port, char value) {
    if (!m_hParallel) return 0;
    return m_hParallel->WritePort(static_cast<uint16_t>(port), static_cast<uint8_t>(value)) ? 1 : 0;
}
