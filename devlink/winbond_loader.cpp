// The Winbond loader handshake: the synchronisation and rate-code echoes, then the fixed blocks.
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/trace.h"
#include "ctrl_zol/winbond_blocks.h"

using ctrl_zol::port::SleepMs;

namespace {

constexpr int kDrainSize = 1024;

// Rate codes of the loader by rate index; indexes below 5 have none.
int RateCode(int rateIndex) {
    // Index 5 gives B5 and index 10 gives B0; indexes above 10 have no code either.
    static const unsigned char kCodes[6] = {0xB5, 0xB4, 0xB3, 0xB2, 0xB1, 0xB0};
    return (rateIndex >= 5 && rateIndex <= 10) ? kCodes[rateIndex - 5] : -1;
}

} // namespace

// Loads the blocks before touching the port, so a missing file sends nothing. Only the two echoes
// are checked: a result of 1 means that both matched and the blocks were handed to the port, not
// that the loader confirmed them.
BYTE CZOL_Net::WinbondLoaderHandshake(int rateIndex) {
    ctrl_zol::WinbondLoaderBlocks blocks;
    if (!ctrl_zol::LoadWinbondLoaderBlocks(blocks)) {
        ctrl_zol::TraceLinef("WinbondLoaderHandshake: no loader blocks in %s",
                             ctrl_zol::WinbondLoaderBlocksPath().c_str());
        return 0;
    }
    auto send = [&](unsigned char byte) { SendDataByByte(&byte, 1); };
    auto drain = [&] {
        // Drops only what is queued at this moment, without waiting for more.
        unsigned char dropped[kDrainSize];
        ReadData(dropped, kDrainSize);
    };
    auto sendDrained = [&](unsigned char byte) {
        send(byte);
        drain();
    };
    // There is one attempt, 100 ms after sending. The byte starts at 0, so ReadData's 1 under
    // m_SendState cannot pass for an echo.
    auto echoed = [&](unsigned char expected) {
        SleepMs(100);
        unsigned char byte = 0;
        return ReadData(&byte, 1) > 0 && byte == expected;
    };

    send(0x55);
    if (!echoed(0x55)) return 0;
    send(0x00);
    const int code = RateCode(rateIndex);
    if (code < 0) return 0;
    send(static_cast<unsigned char>(code));
    if (!echoed(static_cast<unsigned char>(code))) return 0;

    sendDrained(0x00);
    sendDrained(0x03);
    sendDrained(0x5C);
    drain();
    for (unsigned char byte : blocks.block[0])
        sendDrained(byte);
    sendDrained(0x00);
    sendDrained(0x5C);
    drain();
    for (unsigned char byte : blocks.block[1])
        sendDrained(byte);
    sendDrained(0x00);
    sendDrained(0x5C);
    drain();
    // The last block goes out in one run, with no draining between its bytes.
    SendDataByByte(blocks.block[2].data(), static_cast<int>(blocks.block[2].size()));
    drain();
    drain();
    return 1;
}
