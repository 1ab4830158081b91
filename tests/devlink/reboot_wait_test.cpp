// The read that waits for a rebooting network board and counts the time down in its window text.
#include <gtest/gtest.h>

#include "ctrl_zol/private_messages.h"
#include "serial_fixture.h"

namespace serial_test::reboot_wait_tests {
namespace {

using zolemu::LineRole;

class RebootWait : public SerialLine {
  protected:
    void SetUp() override {
        SerialLine::SetUp();
        dev.SetRole(LineRole::RgbhvSwitcher); // answers a burst with the next queued text
        dev.SetBaud(0);
        ASSERT_TRUE(OpenRaw(115200));
    }
    std::vector<std::string> Texts() { return HostRecord::Get().Texts(ctrl_zol::kMsgRebootText); }
};

TEST_F(RebootWait, CountdownFromTheEleventhIdlePollThenTimeOut) {
    const auto start = std::chrono::steady_clock::now();
    char buffer[16];
    EXPECT_EQ(net.AX11015ReadDataEx_T(buffer, 16, 13, kWnd), 0);
    EXPECT_GE(MsSince(start), 1300);
    // The first text at once, then one per idle poll from the 11th: polls 11 to 14.
    const std::vector<std::string> expected = {
        "Reboot Ostrell4U1v......Timeout 15 seconds", "Reboot Ostrell4U1v......Timeout 14 seconds",
        "Reboot Ostrell4U1v......Timeout 14 seconds", "Reboot Ostrell4U1v......Timeout 14 seconds",
        "Reboot Ostrell4U1v......Timeout 14 seconds"};
    EXPECT_EQ(Texts(), expected);
    for (const auto& t : HostRecord::Get().All())
        EXPECT_EQ(t.wnd, kWnd);
}

TEST_F(RebootWait, DataEndsTheWaitOnceComplete) {
    dev.QueueText({'B', 'O', 'O', 'T'});
    const unsigned char nudge = 0x0D;
    net.ComWrite(&nudge, 1);
    char buffer[4];
    EXPECT_EQ(net.AX11015ReadDataEx_T(buffer, 4, 50, kWnd), 4);
    EXPECT_EQ(std::string(buffer, 4), "BOOT");
    EXPECT_EQ(Texts().size(), 1u);
}

TEST_F(RebootWait, NoWindowNoTexts) {
    char buffer[4];
    EXPECT_EQ(net.AX11015ReadDataEx_T(buffer, 4, 11, nullptr), 0);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(RebootWait, FullCountdownOf15Seconds) {
    // The fixed long wait, once: 150 idle polls, the countdown 14 .. 1 from the eleventh.
    char buffer[4];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(net.AX11015ReadDataEx_T(buffer, 4, 150, kWnd), 0);
    EXPECT_GE(MsSince(start), 15000);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u + 141u); // idle polls 11 to 151
    EXPECT_EQ(texts[1], "Reboot Ostrell4U1v......Timeout 14 seconds");
    EXPECT_EQ(texts[10], "Reboot Ostrell4U1v......Timeout 13 seconds");
    EXPECT_EQ(texts.back(), "Reboot Ostrell4U1v......Timeout 0 seconds");
}

} // namespace
} // namespace serial_test::reboot_wait_tests
