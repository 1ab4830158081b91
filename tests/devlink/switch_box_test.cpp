// Switch boxes on a network link: probes and switches on the wire, reply kinds 7, 8, 10 and 71 in the
// results.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "serial_fixture.h"

namespace serial_test::switch_box_tests {
namespace {

using zolemu::LineRole;

// Turns a string into bytes without a terminating zero, so it can be compared with the wire data.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

class SwitchBox : public NetLine {
  protected:
    // Sets what the device plays and the address it answers to; it must come before the first
    // command.
    void Use(LineRole role, int address = 1) {
        dev.SetRole(role);
        dev.SetBoxAddress(address);
    }
    bool WaitSent(size_t n) { return dev.WaitBytes(n, kWaitMs); }
};

TEST_F(SwitchBox, DviProbeIsKind7) {
    Use(LineRole::DviSwitcher, 5);
    EXPECT_EQ(net.DVISwitcher_device(5), 1);
    // The probe ends with the address and its complement: 05 is followed by FA, and 02 by FD in
    // the RS485 probe.
    EXPECT_EQ(Sent(), (Bytes{0x33, 0xCC, 0x00, 0x00, 0x05, 0xFA}));
}

TEST_F(SwitchBox, DviProbeAnsweredByAnRs485BoxFailsKind7) {
    // The RS485 answer carries 01 FE where kind 7 wants 00 FF.
    Use(LineRole::Rs485Switcher, 5);
    // A normal probe first proves that this box does answer, so the failure below comes from the
    // reply kind and not from silence.
    EXPECT_EQ(net.RS485Switcher_device(5), 1);
    net.m_DataSocket.SetReplyType(kReceiveFixed, 6);
    // The same RS485 probe built by hand, so that its answer can be judged as kind 7.
    const Bytes probe = {0x33, 0xCC, 0x01, 0x01, 0x05, 0xFA};
    net.SendData(probe.data(), static_cast<int>(probe.size()));
    EXPECT_EQ(net.Check_Return(kReplyDviSwitcher, 5, 2000), 0);
}

TEST_F(SwitchBox, Rs485ProbeWithinThe300msLimit) {
    Use(LineRole::Rs485Switcher, 2);
    dev.SetBoxReplyDelay(100);
    EXPECT_EQ(net.RS485Switcher_device(2), 1);
    EXPECT_EQ(Sent(), (Bytes{0x33, 0xCC, 0x01, 0x01, 0x02, 0xFD}));
}

TEST_F(SwitchBox, Rs485ProbeAnsweredLateFailsSilently) {
    Use(LineRole::Rs485Switcher, 2);
    // 300 polls of 1 ms: well under a second even on a loaded machine or under a sanitizer.
    dev.SetBoxReplyDelay(3000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(net.RS485Switcher_device(2), 0);
    const auto took = MsSince(start);
    // The limit is 300 ms; 290 leaves a little room for timer rounding.
    EXPECT_GE(took, 290);
    EXPECT_LT(took, 2500);
    EXPECT_EQ(net.TimeoutCounter, 0) << "kind 71 times out without counting";
}

TEST_F(SwitchBox, Rs485ProbeOfAnotherAddressTimesOut) {
    Use(LineRole::Rs485Switcher, 2);
    EXPECT_EQ(net.RS485Switcher_device(3), 0);
}

TEST_F(SwitchBox, Rs485SwitchSendsTheChannelWithBit7AndWaitsForOK) {
    Use(LineRole::Rs485Switcher, 1);
    // Channel 0x25 goes out as 0x85: bit 7 is set and bit 5 is dropped. 7A is the complement of
    // 85, as FE is of the address 01.
    EXPECT_EQ(net.RS485Switcher_Change485(1, 0x25), 1);
    EXPECT_EQ(Sent(), (Bytes{0x55, 0xAA, 0x01, 0xFE, 0x85, 0x7A}));
}

TEST_F(SwitchBox, Rs485SwitchWithoutOKFails) {
    Use(LineRole::DviSwitcher, 1); // a DVI box never answers a switch
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(net.RS485Switcher_Change485(1, 2), 0);
    EXPECT_GE(MsSince(start), 3900) << "kind 8 waits 4000 polls";
    // A missing OK is counted as a timeout, unlike a late RS485 probe.
    EXPECT_EQ(net.TimeoutCounter, 1);
}

TEST_F(SwitchBox, DviSwitchExpectsNoAnswer) {
    Use(LineRole::DviSwitcher, 1);
    EXPECT_EQ(net.DVISwitcher_ChangeDVI(1, 3), 1);
    // The call returns without waiting for an answer, so the bytes may still be on their way when
    // it ends.
    ASSERT_TRUE(WaitSent(6));
    EXPECT_EQ(Sent(), (Bytes{0x55, 0xAA, 0x01, 0xFE, 0x03, 0xFC}));
}

TEST_F(SwitchBox, RgbhvChangeVideoWithTwoDigitOutput) {
    Use(LineRole::RgbhvSwitcher);
    dev.QueueText(Text("Out12 In3 All !"));
    // Filled beforehand to show that a successful switch empties the error text.
    char error[8] = "xx";
    EXPECT_EQ(net.RGBHVSwitcher_ChangeVideo(3, 12, '!', error), 1);
    EXPECT_EQ(Sent(), Text("3*12!"));
    EXPECT_STREQ(error, "");
}

TEST_F(SwitchBox, RgbhvErrorAnswerIsKind10Failure) {
    Use(LineRole::RgbhvSwitcher);
    dev.QueueText(Text("E1\r"));
    char error[8] = "";
    EXPECT_EQ(net.RGBHVSwitcher_ChangeVideo(12, 3, 'V', error), 0);
    EXPECT_EQ(Sent(), Text("12*3V"));
    // On failure the caller gets the device's answer unchanged, with its carriage return.
    EXPECT_STREQ(error, "E1\r");
}

TEST_F(SwitchBox, RgbhvSendCommandAlwaysSends30Bytes) {
    Use(LineRole::RgbhvSwitcher);
    dev.QueueText(Text("V1.02"));
    char text[] = "Q";
    char reply[16] = {};
    EXPECT_EQ(net.RGBHVSwitcher_SendCommand(text, 0, reply, 5), 1);
    // The single character Q is padded with 29 zero bytes.
    Bytes expected(30, 0);
    expected[0] = 'Q';
    EXPECT_EQ(Sent(), expected);
    EXPECT_STREQ(reply, "V1.02");
}

} // namespace
} // namespace serial_test::switch_box_tests
