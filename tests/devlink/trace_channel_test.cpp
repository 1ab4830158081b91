// The trace channel to the outside viewer, and the outside-window socket under it.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "test_support.h"

namespace devlink_test::trace_channel_tests {
namespace {

// Checks how trace text is packed into a fixed-size block and delivered to a listener found by its
// window title. A listener is reachable as long as its object lives and its socket folder stays
// private. A send then returns the listener's answer, and otherwise 0. TraceViewer plays the
// outside viewer and keeps the received blocks for comparison.
TEST(TraceChannel, NoViewerNoSend) {
    EXPECT_FALSE(ctrl_zol::OutsideWindowExists(ctrl_zol::kTraceViewerTitle));
    EXPECT_EQ(TraceData(0, "nobody listens", 0, nullptr, 0), 0);
    EXPECT_EQ(ctrl_zol::SendCopyData(ctrl_zol::kTraceViewerTitle, 0, "x", 1), 0);
}

TEST(TraceChannel, BlockCarriesLengthTextAndCode) {
    TraceViewer viewer(7);
    ASSERT_TRUE(ctrl_zol::OutsideWindowExists(ctrl_zol::kTraceViewerTitle));
    EXPECT_EQ(TraceData(5, "Check Return ID2 status1", 0, nullptr, 0), 7) << "the viewer's answer";
    const auto lines = viewer.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].code, 5u);
    // The block keeps its full size however short the text is, so the length field has to tell
    // where the 24 characters end.
    EXPECT_EQ(lines[0].blockSize, ctrl_zol::kTraceBlockSize);
    EXPECT_EQ(lines[0].length, 24);
    EXPECT_EQ(lines[0].text, "Check Return ID2 status1");
}

TEST(TraceChannel, LongTextIsCutAt5000) {
    TraceViewer viewer;
    const std::string text(6000, 'x');
    TraceData(0, text.c_str(), 0, nullptr, 0);
    // A dump starts with a line break and three spaces. After 4998 characters only two more fit,
    // so the cut falls inside that prefix and no byte value appears.
    const std::string withDump(4998, 'y');
    const unsigned char bytes[] = {1, 2, 3};
    TraceData(0, withDump.c_str(), 1, bytes, 3);
    const auto lines = viewer.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].length, 5000);
    EXPECT_EQ(lines[0].text, std::string(5000, 'x'));
    EXPECT_EQ(lines[1].length, 5000);
    EXPECT_EQ(lines[1].text, withDump + "\n ");
}

TEST(TraceChannel, ByteDumpSignedOrHex) {
    uint8_t block[ctrl_zol::kTraceBlockSize];
    const unsigned char bytes[] = {0x80, 0x0A};
    // Format 0 prints signed decimals, so 0x80 becomes -128. Format 1 prints hex without padding,
    // so 0x0A becomes a.
    EXPECT_EQ(ctrl_zol::BuildTraceBlock(block, "dump", 0, bytes, 2), 22);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block + 4)), "dump\n   [ -128 ][ 10 ]");
    ctrl_zol::BuildTraceBlock(block, "dump", 1, bytes, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block + 4)), "dump\n   [ 80 ][ a ]");
    // The length sits low byte first in front of the text, which begins at offset 4. The hex dump
    // has 8 + 6 + 5 = 19 characters.
    EXPECT_EQ(block[0] | block[1] << 8, 19);
    // A null pointer adds no dump, even with a count of 5.
    ctrl_zol::BuildTraceBlock(block, "none", 0, nullptr, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block + 4)), "none");
    EXPECT_EQ(block[0], 4);
}

TEST(OutsideWindow, NamedAfterTheTitleInAPrivateFolder) {
    const std::string folder = ctrl_zol::OutsideWindowFolder();
    EXPECT_EQ(ctrl_zol::OutsideWindowPath("TRACE  DATA  COMMAND"), folder + "/TRACE__DATA__COMMAND.sock");
    EXPECT_EQ(ctrl_zol::OutsideWindowPath("Sim-1.0"), folder + "/Sim_1_0.sock");
    {
        // The inner scope destroys the listener before the last check.
        TraceViewer viewer;
        struct stat st {};
        ASSERT_EQ(stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // A folder others can reach is not trusted.
        chmod(folder.c_str(), 0755);
        EXPECT_FALSE(ctrl_zol::OutsideWindowExists(ctrl_zol::kTraceViewerTitle));
        EXPECT_EQ(TraceData(0, "refused", 0, nullptr, 0), 0);
        chmod(folder.c_str(), 0700);
        EXPECT_EQ(TraceData(0, "accepted", 0, nullptr, 0), 1);
        EXPECT_FALSE(viewer.Has("refused"));
    }
    EXPECT_FALSE(ctrl_zol::OutsideWindowExists(ctrl_zol::kTraceViewerTitle))
        << "the listener removes its socket";
}

TEST(OutsideWindow, ListenerAnswersPerMessage) {
    std::vector<uint32_t> codes;
    // Declared before the listener, so codes and m outlive it.
    std::mutex m;
    ctrl_zol::OutsideWindowListener listener("Simulator",
                                             [&](uint32_t code, const std::vector<uint8_t>& data) {
                                                 std::lock_guard lock(m);
                                                 codes.push_back(code);
                                                 return static_cast<int32_t>(data.size());
                                             });
    ASSERT_TRUE(listener.IsListening());
    EXPECT_EQ(ctrl_zol::SendCopyData("Simulator", 0x11223344, "abc", 3), 3);
    // An empty message is answered with 0, the same value as a failed send, so only the list of
    // codes proves that it arrived.
    EXPECT_EQ(ctrl_zol::SendCopyData("Simulator", 2, nullptr, 0), 0);
    std::lock_guard lock(m);
    EXPECT_EQ(codes, (std::vector<uint32_t>{0x11223344, 2}));
}

} // namespace
} // namespace devlink_test::trace_channel_tests
