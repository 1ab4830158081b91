// An emulator on a random loopback address with a raw client on its data port.
#pragma once

#include "raw_client.h"
#include "zolemu/emulator.h"

#include <gtest/gtest.h>

namespace zolemu_test {

constexpr int kWaitMs = 2000; // upper bound for what should happen at once
constexpr int kQuietMs = 200; // how long we listen to make sure nothing comes

class DataLink : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(emu.Start());
        ASSERT_TRUE(client.ConnectTcp(emu.Address(), 20036));
        ASSERT_TRUE(emu.WaitDataConnection(kWaitMs));
    }

    zolemu::Emulator emu;
    RawClient client;
};

inline Bytes Ack(uint8_t status) {
    return {0x00, 0xFF, 0x5A, 0xA5, status};
}

} // namespace zolemu_test
