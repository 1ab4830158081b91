// A CZOL_Net beside an emulated module with a flash file store, over loopback TCP or a pseudo-terminal.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "common/emulator_link.h"
#include "common/serial_line.h"
#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/crc16.h"
#include "ctrl_zol/czol_net.h"
#include "test_support.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace devlink_test {

// The emulator's line, the opened port and net.m_ComPort must all use this same number.
constexpr int kFlashCom = 9;
constexpr uint32_t kWindowBase = 0x10000;

// A module file: big-endian total length, CRC-16/ARC of bytes 4.. (high byte first), then the body.
inline Bytes ModuleFile(size_t size, unsigned seed = 1) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(seed);
    Bytes f(size);
    for (auto& b : f)
        b = static_cast<uint8_t>(rng());
    // Shorter files have no room for the length and CRC and stay purely random. For 300 bytes the
    // length is stored as 01 2C.
    if (size >= 4) {
        f[0] = static_cast<uint8_t>(size >> 8);
        f[1] = static_cast<uint8_t>(size);
        const int crc = ctrl_zol::CRC16(f.data() + 4, static_cast<int>(size) - 4);
        f[2] = static_cast<uint8_t>(crc >> 8);
        f[3] = static_cast<uint8_t>(crc);
    }
    return f;
}

// Base for the file tests: SetUp starts the emulator, links net to it by serial line or TCP and
// registers module 2. If a step of SetUp fails, the test body is skipped but TearDown still runs.
class FlashLink : public ::testing::TestWithParam<bool> { // parameter: serial line
  protected:
    void SetUp() override {
        HookLog::Get().Install();
        ASSERT_TRUE(emu.Start());
        if (GetParam()) {
            ASSERT_TRUE(PlugSerialLine(emu, kFlashCom));
            ASSERT_TRUE(OpenSerialLine(net, kFlashCom, 115200));
            net.m_ComPort = kFlashCom;
        } else {
            ASSERT_TRUE(ConnectDataLink(net, emu, kWaitMs));
        }
        Module(2, 17, 0x20090101);
    }
    void TearDown() override {
        net.m_hComm.Close();
        HookLog::Get().Uninstall();
        emu.Stop(); // no frame is answered while the store and the model go
    }

    // Sets the style on both sides, since net picks the frame form by it and the store has to
    // answer in kind. Tests call this for other IDs, or again for module 2 to change its style.
    void Module(int id, uint8_t style, uint32_t bios) {
        net.m_Style[id] = style;
        net.m_BIOSver[id] = bios;
        store.SetStyle(id, style);
        store.SetWindowBase(id, kWindowBase);
    }

    // The frames of one sub-command (first data byte) sent to the emulator, in order.
    std::vector<zolemu::ReceivedFrame> FramesOf(uint8_t sub) {
        std::vector<zolemu::ReceivedFrame> out;
        for (auto& f : emu.Frames())
            if (f.valid && !f.data.empty() && f.data[0] == sub) out.push_back(f);
        return out;
    }
    std::vector<zolemu::ReceivedFrame> RawData() {
        std::vector<zolemu::ReceivedFrame> out;
        for (auto& f : emu.Frames())
            if (f.rawData) out.push_back(f);
        return out;
    }

    char Write(int id, const std::string& name, Bytes file, unsigned char sid = 0) {
        int len = static_cast<int>(file.size());
        std::string n = name;
        return net.PLOX_ReadWriteFile(id, 0, n.data(), reinterpret_cast<char*>(file.data()), &len, sid);
    }
    char Read(int id, const std::string& name, Bytes& out, unsigned char sid = 0) {
        // Filled with a known byte and one byte longer than the largest reply.
        out.assign(kReplyBufSize + 1, 0xEE);
        int len = 0;
        std::string n = name;
        const char r =
            net.PLOX_ReadWriteFile(id, 1, n.data(), reinterpret_cast<char*>(out.data()), &len, sid);
        // The length counts only on success; after a failure the caller gets an empty buffer,
        // whatever was received.
        out.resize(r == 1 ? static_cast<size_t>(len) : 0);
        return r;
    }

    // The order matters: model and store are built on emu, and members are destroyed in reverse,
    // so emu outlives both.
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
    CZOL_Net net;
};

inline std::string LinkName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Serial" : "Tcp";
}

} // namespace devlink_test
