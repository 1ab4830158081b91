/*
 * Checks what TraceDataEx sends to a listening trace viewer and that it returns quickly when there
 * is none. The fixture points XDG_RUNTIME_DIR at a fresh folder, so a test that wants a viewer
 * calls StartViewer after SetUp. Blocks then travel from TraceDataEx through the listener's
 * callback into m_blocks, which the tests copy out under the same mutex and decode with Length and
 * Text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ctrl_zol/outside_window.h"
#include "moduledb/helpers.h"

namespace trace_tests {

namespace {

// A trace viewer in a runtime folder of this test alone.
class TraceDataExTest : public ::testing::Test {
  protected:
    struct Block {
        uint32_t code;
        std::vector<uint8_t> data;
    };

    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/moduledb-trace-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override {
        // The callback uses m_mutex and m_blocks, which are declared after m_viewer and so are
        // destroyed before it; the listener has to end here first.
        m_viewer.reset();
        std::filesystem::remove_all(m_folder);
        unsetenv("XDG_RUNTIME_DIR");
    }
    void StartViewer() {
        m_viewer = std::make_unique<ctrl_zol::OutsideWindowListener>(
            "TRACE  DATA  COMMAND", [this](uint32_t code, const std::vector<uint8_t>& data) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_blocks.push_back({code, data});
                return 1;
            });
        ASSERT_TRUE(m_viewer->IsListening());
    }
    std::vector<Block> Blocks() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_blocks;
    }
    // The first 4 bytes hold the text length in the machine's own byte order. memcpy reads them
    // without any demand on alignment; the block must have at least 4 bytes.
    static int32_t Length(const Block& b) {
        int32_t n;
        std::memcpy(&n, b.data.data(), 4);
        return n;
    }
    static std::string Text(const Block& b) {
        return std::string(reinterpret_cast<const char*>(b.data.data() + 4), static_cast<size_t>(Length(b)));
    }

    std::string m_folder;
    std::unique_ptr<ctrl_zol::OutsideWindowListener> m_viewer;
    std::mutex m_mutex;
    std::vector<Block> m_blocks;
};

TEST_F(TraceDataExTest, LineReachesTheViewerAsOneBlock) {
    StartViewer();
    TraceDataEx(0, "MWnd 3 OnSize", 0, nullptr, 0);
    // Mode 0 prints the bytes as signed decimals, so 0xff becomes -1.
    TraceDataEx(7, "bytes", 0, reinterpret_cast<const BYTE*>("\x01\xff"), 2);
    TraceDataEx(0, "text", 1, reinterpret_cast<const BYTE*>("OK"), 2);
    TraceDataEx(0, "hex", 2, reinterpret_cast<const BYTE*>("\x0a\xff"), 2);
    auto blocks = Blocks(); // each send waits for the viewer's answer
    ASSERT_EQ(blocks.size(), 4u);
    for (const auto& b : blocks)
        EXPECT_EQ(b.data.size(), 5004u);
    EXPECT_EQ(blocks[0].code, 0u);
    EXPECT_EQ(Text(blocks[0]), "MWnd 3 OnSize");
    // Byte 4 + 13 follows the 13 characters of the text and must be its terminator.
    EXPECT_EQ(blocks[0].data[4 + 13], 0);
    EXPECT_EQ(blocks[1].code, 7u);
    EXPECT_EQ(Text(blocks[1]), "bytes\t[ 1 ][ -1 ]");
    EXPECT_EQ(Text(blocks[2]), "text\tOK");
    EXPECT_EQ(Text(blocks[3]), "hex\ta ff ");
}

TEST_F(TraceDataExTest, LongLinesAreCutTo5000Characters) {
    StartViewer();
    std::string longText(6000, 'x');
    TraceDataEx(0, longText.c_str(), 0, nullptr, 0);
    // 4998 characters plus the tab leave room for one of the 100 dump bytes: 4998 + 1 + 1 = 5000.
    std::string almost(4998, 'y');
    std::vector<BYTE> dump(100, 0x41);
    TraceDataEx(0, almost.c_str(), 1, dump.data(), static_cast<int>(dump.size()));
    auto blocks = Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(Length(blocks[0]), 5000);
    EXPECT_EQ(Text(blocks[0]), std::string(5000, 'x'));
    EXPECT_EQ(Length(blocks[1]), 5000);
    EXPECT_EQ(Text(blocks[1]), almost + "\tA");
}

TEST_F(TraceDataExTest, NothingHappensWithoutAViewer) {
    // No viewer: no socket appears and nothing waits.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
        TraceDataEx(0, "nobody listens", 0, nullptr, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(ctrl_zol::OutsideWindowExists("TRACE  DATA  COMMAND"));
    StartViewer();
    m_viewer.reset(); // a viewer that has gone leaves nothing to send to
    TraceDataEx(0, "after the viewer", 0, nullptr, 0);
    EXPECT_TRUE(Blocks().empty());
}

} // namespace

} // namespace trace_tests
