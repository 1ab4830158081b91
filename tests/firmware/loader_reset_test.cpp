// "Reset" of a control board with a ROM loader, on a pseudo-terminal: the DTR pulse, the loader
// prompt, then "E" and a carriage return with their echoes, at the rate of the CB settings.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "ctrl_zol/port/serial_port.h"
#include "upload_fixture.h"

namespace firmware_test {
namespace loader_reset_tests {

namespace {

std::mutex g_dtrMutex;
std::vector<bool> g_dtr;

void RecordDtr(int, bool on) {
    std::lock_guard lock(g_dtrMutex);
    g_dtr.push_back(on);
}

} // namespace

using LoaderReset = UploadTest;

TEST_F(LoaderReset, PulsesDtrThenSendsEAndCarriageReturnWithoutABox) {
    struct {
        BYTE rateChoice;
        int baud;
    } cases[] = {{0, 57600}, {1, 115200}};
    for (const auto& c : cases) {
        zolemu::SerialModule board{zolemu::SerialModuleOptions{c.baud, zolemu::LineRole::RgbhvSwitcher}};
        board.SetBaud(0);
        ASSERT_TRUE(PlugSerialLine(board, kCom));
        board.QueueText({'D', 'S', '8', '0', '\r', '\n', '\r', '\n', '>'});
        board.QueueText({'E'});
        board.QueueText({'\r'});
        g_dtr.clear();
        ctrl_zol::port::SetDtrHook(RecordDtr);
        road_ = Road::Serial; // real waits: the loader answers after the pulse
        guikit::DialogAnswers answers;
        Member(0, [&](D_UpdataBIOS& d) {
            d.m_SelFirmware = 0;
            d.m_BaudRate = c.rateChoice;
            d.m_CBCom.SetCurSel(kCom - 1);
            d.OnReset();
            return TRUE;
        });
        ctrl_zol::port::SetDtrHook(nullptr);
        EXPECT_TRUE(answers.Asked().empty());
        EXPECT_EQ(g_dtr, (std::vector<bool>{true, false}));
        EXPECT_EQ(board.LineBaud(), c.baud);
        EXPECT_TRUE(board.WaitBytes(2, 2000));
        const auto sent = board.Received();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(std::vector<uint8_t>(sent.end() - 2, sent.end()), (std::vector<uint8_t>{'E', '\r'}));
        board.Stop();
    }
}

} // namespace loader_reset_tests
} // namespace firmware_test
