// The Winbond loader handshake against an emulated loader, and the loader search over the baud table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "ctrl_zol/winbond_blocks.h"
#include "serial_fixture.h"

namespace serial_test::winbond_loader_tests {
namespace {

using zolemu::LineRole;

// Test blocks with recognisable contents, written to a file the library is pointed at.
class Winbond : public SerialLine {
  protected:
    // Drives the loader handshake byte by byte, and the search that repeats it over the baud
    // rates. SetUp writes three blocks to a temporary file, keeps the same bytes in block, and
    // names the file in an environment variable that must be set before the library call. The
    // handshake sends 0x55 and waits for its echo, sends 0x00 and a rate code and waits again, and
    // only then sends the blocks. The failure tests stop it at different points and compare what
    // the line received with the expected beginning.
    void SetUp() override {
        SerialLine::SetUp();
        dev.SetRole(LineRole::WinbondLoader);
        char pattern[] = "/tmp/winbond-blocks-XXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        path = pattern;
        std::ofstream file(path);
        file << "# test blocks\n";
        for (int b = 0; b < 3; ++b) {
            file << "[block" << b + 1 << "]\n";
            for (std::size_t i = 0; i < ctrl_zol::kWinbondBlockSizes[b]; ++i) {
                // Block 1 starts at 0x10, block 2 at 0x20 and block 3 at 0x30, wrapping at 256, so
                // swapped or shifted blocks would not match.
                const unsigned value = static_cast<unsigned>(0x10 * (b + 1) + i) & 0xFF;
                block[b].push_back(static_cast<uint8_t>(value));
                // std::hex stays set on the stream, so the later block numbers print in hex too; 2
                // and 3 look the same either way.
                file << std::hex << value << (i % 16 == 15 ? "\n" : " ");
            }
            file << "\n";
        }
        // Closing flushes the text before the library can open the path.
        file.close();
        setenv("QUILLON_WINBOND_BLOCKS", path.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("QUILLON_WINBOND_BLOCKS");
        std::remove(path.c_str());
        SerialLine::TearDown();
    }

    // What the loader must receive after both echoes.
    Bytes Exchange(uint8_t code) {
        // Each block has a lead-in after the sync and rate bytes: 00 03 5C before the first, 00 5C
        // before the other two.
        Bytes b = {0x55, 0x00, code, 0x00, 0x03, 0x5C};
        b.insert(b.end(), block[0].begin(), block[0].end());
        b.insert(b.end(), {0x00, 0x5C});
        b.insert(b.end(), block[1].begin(), block[1].end());
        b.insert(b.end(), {0x00, 0x5C});
        b.insert(b.end(), block[2].begin(), block[2].end());
        return b;
    }

    std::string path;
    Bytes block[3];
};

TEST_F(Winbond, HandshakeSendsTheBlocksAfterBothEchoes) {
    dev.SetBaud(57600);
    ASSERT_TRUE(OpenRaw(57600));
    EXPECT_EQ(net.WinbondLoaderHandshake(9), 1);
    const Bytes expected = Exchange(0xB1);
    // The count is awaited first, since the comparison needs the last block complete.
    ASSERT_TRUE(dev.WaitBytes(expected.size(), kWaitMs));
    EXPECT_EQ(dev.Received(), expected);
}

TEST_F(Winbond, WrongRateCodeEchoStopsBeforeTheBlocks) {
    dev.SetBaud(9600);
    // Index 6 sends the code 0xB4, so an answer of 0xB3 is a mismatch.
    dev.SetLoaderRateAnswer(0xB3);
    ASSERT_TRUE(OpenRaw(9600));
    EXPECT_EQ(net.WinbondLoaderHandshake(6), 0);
    dev.WaitBytes(3, kWaitMs);
    EXPECT_EQ(dev.Received(), (Bytes{0x55, 0x00, 0xB4}));
}

TEST_F(Winbond, MissingSyncEchoStopsAtOnce) {
    dev.SetBaud(19200); // the loader hears nothing at 9600
    ASSERT_TRUE(OpenRaw(9600));
    EXPECT_EQ(net.WinbondLoaderHandshake(6), 0);
    EXPECT_EQ(dev.Received(), (Bytes{0x55}));
}

TEST_F(Winbond, RateWithoutCodeFailsAfterTheSync) {
    dev.SetBaud(2400);
    ASSERT_TRUE(OpenRaw(2400));
    // Index 4 has no rate code, which stops the handshake only after the 0x00 has gone out.
    EXPECT_EQ(net.WinbondLoaderHandshake(4), 0);
    dev.WaitBytes(2, kWaitMs);
    EXPECT_EQ(dev.Received(), (Bytes{0x55, 0x00}));
}

TEST_F(Winbond, NoIoStateFailsTheFirstEcho) {
    net.SendState(1);
    EXPECT_EQ(net.WinbondLoaderHandshake(10), 0);
    EXPECT_TRUE(dev.Received().empty());
}

TEST_F(Winbond, SearchGoesFromTheFastestRateDown) {
    dev.SetBaud(19200);
    EXPECT_EQ(net.PLOX_AutoDetect_WinbondBIOS(kCom, 0), 7);
    EXPECT_EQ(net.m_BaudIndex, 7);
    EXPECT_EQ(net.m_ComPort, kCom);
    EXPECT_EQ(net.IsOnline(), 1);
    std::vector<int> rates;
    // Neighbouring chunks at one rate collapse into one entry, which leaves the order in which the
    // rates were tried.
    for (const auto& c : dev.Chunks())
        if (rates.empty() || rates.back() != c.baud) rates.push_back(c.baud);
    EXPECT_EQ(rates, (std::vector<int>{115200, 57600, 38400, 19200}));
    // A rate without an echo costs only the sync byte.
    EXPECT_EQ(dev.Received(115200), (Bytes{0x55}));
}

TEST_F(Winbond, SearchWithoutLoaderGivesMinus1) {
    dev.SetBaud(0);
    dev.SetRole(LineRole::Modules);
    EXPECT_EQ(net.PLOX_AutoDetect_WinbondBIOS(kCom, 0), -1);
    // After a failed search the index is 99 and the port is closed again.
    EXPECT_EQ(net.m_BaudIndex, 99);
    EXPECT_FALSE(net.m_hComm.IsOpen());
}

TEST_F(Winbond, HandshakeWithoutBlocksSendsNothing) {
    // The blocks are needed before the sync goes out, so a missing file leaves the line silent.
    setenv("QUILLON_WINBOND_BLOCKS", "/nonexistent/blocks.txt", 1);
    dev.SetBaud(57600);
    ASSERT_TRUE(OpenRaw(57600));
    EXPECT_EQ(net.WinbondLoaderHandshake(9), 0);
    EXPECT_TRUE(dev.Received().empty());
}

TEST(WinbondBlocks, ShippedPlaceholderHasTheBlockSizes) {
    const std::string file = QUILLON_SOURCE_DIR "/devlink/data/winbond-loader-blocks.txt";
    setenv("QUILLON_WINBOND_BLOCKS", file.c_str(), 1);
    ctrl_zol::WinbondLoaderBlocks blocks;
    EXPECT_TRUE(ctrl_zol::LoadWinbondLoaderBlocks(blocks));
    unsetenv("QUILLON_WINBOND_BLOCKS");
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(blocks.block[b].size(), ctrl_zol::kWinbondBlockSizes[b]);
}

TEST(WinbondBlocks, ParserRejectsWrongSizesAndBadBytes) {
    ctrl_zol::WinbondLoaderBlocks blocks;
    auto text = [](int extra, const char* bad) {
        std::string t;
        for (int b = 0; b < 3; ++b) {
            t += "[block" + std::to_string(b + 1) + "]\n";
            for (std::size_t i = 0; i < ctrl_zol::kWinbondBlockSizes[b]; ++i)
                t += "0x5C ";
            if (b == 2)
                for (int i = 0; i < extra; ++i)
                    t += "00 ";
            // The digits in this line must not count as bytes, or the block sizes would come out
            // wrong.
            t += "# comment 1 2 3\n";
        }
        return t + bad;
    };
    EXPECT_TRUE(ctrl_zol::ParseWinbondLoaderBlocks(text(0, ""), blocks));
    EXPECT_EQ(blocks.block[2][0], 0x5C);
    EXPECT_FALSE(ctrl_zol::ParseWinbondLoaderBlocks(text(1, ""), blocks));
    EXPECT_FALSE(ctrl_zol::ParseWinbondLoaderBlocks(text(0, "zz"), blocks));
    EXPECT_FALSE(ctrl_zol::ParseWinbondLoaderBlocks("[block1]\n00\n[block1]\n", blocks));
}

} // namespace
} // namespace serial_test::winbond_loader_tests
