// A CZOL_Net connected to the module emulator over loopback TCP (data link, optionally the watchdog link).
#pragma once

#include <gtest/gtest.h>

#include "common/emulator_link.h"
#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "test_support.h"
#include "zolemu/emulator.h"

namespace devlink_test {

const HWND kTraceWnd = FakeWindow(0x7001);
const HWND kOptionWnd = FakeWindow(0x7002);

class NetLink : public ::testing::Test {
  protected:
    void SetUp() override {
        HookLog::Get().Install();
        ASSERT_TRUE(emu.Start());
        ASSERT_TRUE(ConnectData());
    }
    void TearDown() override { HookLog::Get().Uninstall(); }

    ::testing::AssertionResult ConnectData() { return ConnectDataLink(net, emu, kWaitMs); }

    bool ConnectCheck(int id, int style) {
        net.m_ConnectToPcID = id;
        net.m_ToPCStyle = style;
        if (!net.m_CheckSocket.Connect(net.m_IP.c_str(), ctrl_zol::kCheckPort)) return false;
        net.m_CheckSocket.SetReplyType(kReceiveFixed, 2);
        net.m_CheckSocket.StartThread(&net);
        return emu.WaitCheckConnection(kWaitMs);
    }

    // An extended-group frame of module `id` with the given data bytes.
    static Bytes Frame(int id, Bytes data) {
        return ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(id, ctrl_zol::kGroupExtended), data.data(),
                                           data.size(), 0);
    }

    // One command: announce the reply, send, wait once.
    int Command(int kind, int id, int type, int length, int timeout,
                const Bytes& frame = Frame(2, {0x82, 0x01})) {
        net.m_DataSocket.SetReplyType(type, length);
        net.SendData(frame.data(), static_cast<int>(frame.size()));
        return net.Check_Return(kind, id, timeout);
    }

    zolemu::Emulator emu;
    CZOL_Net net;
};

inline zolemu::Reply Chunked(Bytes bytes, std::vector<size_t> chunks, int gapMs = 20) {
    zolemu::Reply r;
    r.bytes = std::move(bytes);
    r.chunks = std::move(chunks);
    r.gapMs = gapMs;
    return r;
}

} // namespace devlink_test
