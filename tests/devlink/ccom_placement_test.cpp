// CCOM window placement and video commands on an emulated chain: the geometry pipeline of the video
// families (input size, type offset, scaled adjustments, the crop sent again), the PLOX window frames,
// output mode, raise, lower, hide, picture adjustment and source selection.
#include <gtest/gtest.h>

#include <chrono>

#include "ccom_fixture.h"

namespace serial_test::ccom_placement_tests {
namespace {

using Clock = std::chrono::steady_clock;

// 55 AA A ~A N ~N data trailing for module `id` and `group`.
Bytes FrameOf(int id, int group, const Bytes& data, uint8_t trailing = 0) {
    return ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(id, group), data.data(), data.size(), trailing);
}
// The window-position frame: window, X, Y, W, H low byte first, two adjustment bytes.
Bytes PositionFrame(int id, int window, int x, int y, int w, int h, int a, int b) {
    auto lo = [](int v) { return static_cast<uint8_t>(v & 0xFF); };
    auto hi = [](int v) { return static_cast<uint8_t>((v >> 8) & 0xFF); };
    return FrameOf(id, ctrl_zol::kGroupWindowPosition,
                   {lo(window), lo(x), hi(x), lo(y), hi(y), lo(w), hi(w), lo(h), hi(h), lo(a), lo(b)});
}

class CcomPlacement : public CcomLine {
  protected:
    std::vector<zolemu::ReceivedFrame> Frames() {
        std::vector<zolemu::ReceivedFrame> out;
        for (const auto& f : dev.Frames())
            out.push_back(f);
        return out;
    }
    int VideoPos(int id, int window, int type, int input, int l, int t, int r, int b, int mode = 0,
                 int dx = 0, int dy = 0, int dw = 0, int dh = 0, int cropD = 0) {
        return com.Tessel_Set_VideoPos(id, window, type, input, l, t, r, b, dx, dy, dw, dh, mode, 6, 3, 5,
                                       cropD);
    }
};

TEST_F(CcomPlacement, VideoWindowGoesThroughInputSizeTypeOffsetAndCrop) {
    OpenWith({{1, 4}});
    // Input 2 (1024 x 768): 5 lines off the bottom, edges to 16 pixels, one line less, offset +288 +33.
    ASSERT_EQ(VideoPos(1, 0, 0, 2, 100, 50, 420, 300), 1);
    auto frames = Frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].raw, PositionFrame(1, 0, 96 + 288, 50 + 33, 320, 244, 68, 68)); // 488 lines: unscaled
    EXPECT_EQ(com.m_WndWidth[1][0], 320);
    EXPECT_EQ(com.m_WndHeight[1][0], 244);
    // Then the decoder crop goes out again with the default crop, which the link object keeps.
    EXPECT_EQ(frames[1].id, 1);
    EXPECT_EQ(com.m_CropB[1], 4);
    EXPECT_EQ(com.m_CropD[1], 4);

    // A window that keeps its crop sends the caller's crop values; mode 1 keeps the last size.
    com.m_InsideVals[1][0] = 1;
    dev.ClearRecords();
    ASSERT_EQ(VideoPos(1, 0, 0, 1, 0, 0, 64, 40, 1, 3, 2, 1, 7), 1);
    frames = Frames();
    ASSERT_GE(frames.size(), 1u);
    // Input 1: +192 +23, 4 lines less; x offset counts twice, the width add 16 times.
    EXPECT_EQ(frames[0].raw, PositionFrame(1, 0, 0 + 6 + 192, 2 + 23, 320 + 16, 244 - 4 + 7, 68, 68));
    EXPECT_EQ(com.m_CropA[1], 6);
    EXPECT_EQ(com.m_CropB[1], 5);
    EXPECT_EQ(com.m_CropC[1], 3);
}

TEST_F(CcomPlacement, SmallWindowsScaleTheAdjustmentsAnd95LinesGoOutAs96) {
    OpenWith({{2, 13}});
    com.m_AdjA[2][1] = 100;
    com.m_AdjB[2][1] = 90;
    // Family 13: no type offset and no line less; 100 lines: reference 200, scale 240 / 200 x 2.
    ASSERT_EQ(VideoPos(2, 1, 0, 3, 32, 10, 96, 110), 1);
    EXPECT_EQ(Frames().at(0).raw, PositionFrame(2, 1, 32, 10, 64, 100, 42, 38));
    dev.ClearRecords();
    ASSERT_EQ(VideoPos(2, 1, 1, 3, 32, 10, 96, 105), 1); // type 1: 288 lines; 95 lines scale as 95
    EXPECT_EQ(Frames().at(0).raw, PositionFrame(2, 1, 32, 10, 64, 96, 33, 30));
}

TEST_F(CcomPlacement, HiddenAndRefusedWindows) {
    OpenWith({{1, 4}, {2, 13}, {3, 1}});
    ASSERT_EQ(VideoPos(1, 2, 0, 2, 300, 50, 300, 200), 1);                // no width: hidden
    EXPECT_EQ(Frames().at(0).raw, PositionFrame(1, 2, 0, 0, 2, 1, 5, 5)); // 32 lines: 68 / 15
    dev.ClearRecords();
    ASSERT_EQ(com.ZOL_HideVideo(2, 0, 0), 1);
    EXPECT_EQ(Frames().at(0).raw, PositionFrame(2, 0, 0, 0, 2, 1, 5, 5));
    dev.ClearRecords();
    EXPECT_EQ(VideoPos(3, 0, 0, 2, 0, 0, 320, 240), 0); // family 1 takes no window frame
    EXPECT_EQ(VideoPos(1, 4, 0, 2, 0, 0, 320, 240), 0);
    EXPECT_EQ(VideoPos(1, 0, 2, 2, 0, 0, 320, 240), 0);
    com.m_Style[5] = 8;
    EXPECT_EQ(VideoPos(5, 0, 0, 2, 0, 0, 320, 240), 0); // PLOX boards use their own command
    EXPECT_TRUE(dev.Frames().empty());
}

TEST_F(CcomPlacement, PalWindowsOfFamilies4And7GetTheLineFrame) {
    OpenWith({{1, 7}});
    ASSERT_EQ(VideoPos(1, 3, 1, 5, 0, 0, 320, 200), 1);
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].raw, FrameOf(1, 3, {0x9A, 0x1E}));
}

TEST_F(CcomPlacement, OutputModeThenColourKeyByFamily) {
    OpenWith({{1, 3}, {2, 13}, {3, 8}});
    struct Row {
        int id;
        uint8_t key;
    };
    for (const Row& row : {Row{1, 1}, Row{2, 4}, Row{3, 0}}) {
        SCOPED_TRACE(row.id);
        dev.ClearRecords();
        ASSERT_EQ(com.ZOL_Setmode(row.id, 2), 1);
        const auto frames = Frames();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].raw, FrameOf(row.id, ctrl_zol::kGroupShortVideo, {2}, 2));
        EXPECT_EQ(frames[1].raw,
                  FrameOf(row.id, ctrl_zol::kGroupShortVideo, {0x85, row.key, row.key, row.key}));
    }
    dev.ClearRecords();
    EXPECT_EQ(com.ZOL_Setmode(6, 2), 0); // no module known there: nothing awaited
    EXPECT_TRUE(dev.WaitFrames(1, kWaitMs));
    const auto t0 = Clock::now();
    EXPECT_EQ(com.ZOL_Setmode(15, 3), 1);
    EXPECT_GE(MsSince(t0), 1500);
    EXPECT_EQ(Frames().back().raw, FrameOf(15, ctrl_zol::kGroupShortVideo, {3}, 3));
}

TEST_F(CcomPlacement, PloxWindowFramesCarryTheStoredAdjustments) {
    OpenWith({{1, 11}, {2, 8}});
    com.m_AdjA[1][1] = 0x140; // the low bytes go out unscaled
    com.m_AdjB[1][1] = 0x33;
    ASSERT_EQ(com.PLOX_Set_Position(1, 1, 1024, 768, 11, 20, 331, 260, -2, 4, 3, 5, 0), 1);
    EXPECT_EQ(Frames().at(0).raw, PositionFrame(1, 1, 10 - 4, 24, 320 + 6, 245, 0x40, 0x33));
    EXPECT_EQ(com.m_WndWidth[1][1], 320);
    EXPECT_EQ(com.PLOX_Set_Position(2, 0, 1024, 768, 0, 0, 320, 240, 0, 0, 0, 0, 0), 0); // family 8

    // Raised first; a window under 10 pixels is hidden: the empty frame and the cleared text.
    dev.ClearRecords();
    ASSERT_EQ(com.PLOX_Set_Position(1, 2, 1024, 768, 0, 0, 8, 240, 0, 0, 0, 0, 1), 1);
    const auto frames = Frames();
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames[0].raw, FrameOf(1, ctrl_zol::kGroupRegister, {0x45, 0x42}, 0x87));
    EXPECT_EQ(frames[1].raw, FrameOf(1, ctrl_zol::kGroupExtended, {0x13, 0}));
    EXPECT_EQ(frames[2].raw, PositionFrame(1, 2, 0, 0, 0, 1, 68, 68));
    EXPECT_EQ(frames[3].group, ctrl_zol::kGroupExtended);
}

TEST_F(CcomPlacement, PloxCropFollowsTheFullHdRule) {
    OpenWith({{1, 9}});
    POINT out{1920, 1080};
    RECT source{10, 20, 330, 260}, window{100, 50, 740, 410}, none{}, offsets{1, 2, 0, 0};
    ASSERT_EQ(com.PLOX_Set_PosCrop(1, 3, 0, out, source, window, none, offsets, 0), 1);
    // X = even(4 + X x 1912 / 1920); the source left moves 2 per offset step, the top 1.
    const int x = (4 + 100 * 1912 / 1920) / 2 * 2, xEnd = (4 + 740 * 1912 / 1920) / 2 * 2;
    auto w = [](int v) { return Bytes{static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)}; };
    Bytes data = {1, 1};
    for (int v : {12, 22, 318, 238, x, 50, xEnd - x, 360}) {
        const Bytes b = w(v);
        data.insert(data.end(), b.begin(), b.end());
    }
    EXPECT_EQ(Frames().at(0).raw, FrameOf(1, ctrl_zol::kGroupExtended, data));
    RECT flat{100, 50, 740, 54};
    EXPECT_EQ(com.PLOX_Set_PosCrop(1, 3, 0, out, source, flat, none, none, 0), 0); // hidden instead
}

TEST_F(CcomPlacement, RaiseLowerAdjustAndSelect) {
    OpenWith({{1, 8}, {2, 13}, {3, 4}});
    ASSERT_EQ(com.ZOL_BringToTop(1, 3, 1), 1);
    auto frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].raw, FrameOf(1, ctrl_zol::kGroupRegister, {0x45, 0x21}, 0x66));
    EXPECT_EQ(frames[1].raw, FrameOf(1, ctrl_zol::kGroupExtended, {0x13, 32}));
    dev.ClearRecords();
    EXPECT_EQ(com.ZOL_BringToTop(2, 0, 2), 0); // family 13: acknowledged, no fade, and 0
    EXPECT_EQ(Frames().size(), 1u);

    dev.ClearRecords();
    ASSERT_EQ(com.PLOX_BringToBottom(1, 2, 5), 1);
    frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].raw, FrameOf(1, ctrl_zol::kGroupExtended, {0x13, 32}));
    EXPECT_EQ(frames[1].raw, FrameOf(1, ctrl_zol::kGroupBottom, {2, 5}));

    dev.ClearRecords();
    ASSERT_EQ(com.Tessel_Set_VideoAdj(3, 1, 0x45, 0, 10, 100, 90, 5, 0, 100), 1);
    EXPECT_EQ(Frames().at(0).raw,
              FrameOf(3, 1, {0xA4, 10, 0xA5, 42, 0xA6, 38, 0x0D, 5, 0x02, 0x05})); // 200 lines: / 2.4
    EXPECT_EQ(com.m_AdjA[3][1], 100);
    dev.ClearRecords();
    ASSERT_EQ(com.Tessel_Set_VideoAdj(3, 1, 0x41, 0, 10, 100, 90, 5, 1, 100), 1); // full height: unscaled
    EXPECT_EQ(Frames().at(0).raw, FrameOf(3, 1, {0xA4, 10, 0xA5, 100, 0xA6, 90, 0x0D, 5, 0x02, 0x01}));

    dev.ClearRecords();
    ASSERT_EQ(com.Tessel_SelectVideoSource(3, 2, 5), 1);
    EXPECT_EQ(Frames().at(0).raw, FrameOf(3, 2, {0x02, 0xC5}, 0xC7));
    EXPECT_EQ(com.Tessel_SelectVideoSource(1, 2, 5), 0); // PLOX boards: their own selection
}

} // namespace
} // namespace serial_test::ccom_placement_tests
