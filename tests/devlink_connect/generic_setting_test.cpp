// RUV_ANY payloads as they reach the module, and the small commands sharing its frames.
#include <chrono>
#include <cstring>

#include "board_fixture.h"

namespace netconn_test::generic_setting_tests {
namespace {

// The default sub-ID 0x5C lies outside the values Counting gives for up to 32 bytes (0x10 to
// 0x2F), so it stands out wherever it is added to a payload.
class Settings : public LinkedBoard {
  protected:
    // The bytes after 0x82 and the type, as the module received them.
    Bytes Send(uint8_t type, unsigned char* info, uint8_t sid = 0x5C) {
        emu.ClearRecords();
        EXPECT_EQ(net->RUV_ANY(kId, static_cast<char>(type), info, sid), 1);
        const auto frames = emu.Frames();
        // No expected payload contains 0xEE, so a missing or extra frame shows up as a mismatch in
        // the bytes.
        if (frames.size() != 1) return {0xEE};
        const auto& f = frames[0];
        EXPECT_TRUE(f.valid);
        EXPECT_EQ(f.address, 0x1F);
        EXPECT_EQ(f.trailing, 0);
        // The seven extra bytes are two marks, address and length with their complements, and the
        // closing zero.
        EXPECT_EQ(f.raw.size(), f.data.size() + 7);
        EXPECT_EQ(f.data.at(0), 0x82);
        EXPECT_EQ(f.data.at(1), type);
        return Bytes(f.data.begin() + 2, f.data.end());
    }
};

// The bytes all differ for the sizes used here, so a lost or moved byte is noticed: six of them
// are 0x10 to 0x15.
Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(0x10 + i);
    return b;
}

// Style 1 shows the basic sizes, without the additions other styles make. Any type not listed must
// carry a single byte.
TEST_F(Settings, EveryTypeCarriesItsPayloadSize) {
    Module(1);
    // An int, because a uint8_t would wrap to 0 before reaching 256 and the loop would not end.
    for (int type = 0; type < 256; ++type) {
        int expected = 1;
        switch (type) {
        case 7:
        case 15:
        case 37:
        case 39:
            expected = 4;
            break;
        case 8:
        case 24:
            expected = 24;
            break;
        case 12:
            expected = 8;
            break;
        case 16:
            expected = 1;
            break; // the sub-ID alone
        case 22:
        case 26:
        case 42:
            expected = 2;
            break;
        case 25:
            expected = 9;
            break;
        case 35:
        case 46:
            expected = 3;
            break;
        case 38:
            expected = 19;
            break;
        default:
            break;
        }
        SCOPED_TRACE(testing::Message() << "type " << type);
        // Built anew for each type, since some types rewrite the caller's bytes. 32 bytes cover
        // the longest payload, 24.
        auto info = Counting(32);
        const Bytes sent = Send(static_cast<uint8_t>(type), info.data());
        ASSERT_EQ(sent.size(), static_cast<size_t>(expected));
        const Bytes counting = Counting(32);
        // Type 16 sends the sub-ID in place of the info. Types 7 and 20 may rearrange or mask
        // their bytes, so only their size is checked here; the next test covers the content.
        if (type == 16) {
            EXPECT_EQ(sent[0], 0x5C);
        } else if (type != 7 && type != 20) {
            EXPECT_EQ(sent, Bytes(counting.begin(), counting.begin() + expected));
        }
    }
}

struct Row {
    const char* what;
    uint8_t style, boardState;
    uint32_t bios;
    int audioBit6;
    uint8_t type;
    Bytes info;
    Bytes sent;      // after 0x82 and the type
    Bytes infoAfter; // the caller's bytes afterwards (empty: unchanged)
};

// Some rules also change the caller's buffer. For type 7, style 18 copies the fourth byte over the
// third, so {1, 2, 3, 4} becomes {1, 2, 4, 4} and three bytes are sent. Type 26 on Brennic boards
// turns bit 5 around: 0x20 is sent as 0x00, and 0x00 as 0x01.
TEST_F(Settings, StyleAndBoardRulesShapeThePayload) {
    const Row rows[] = {
        {"type 0 Brennic RX: five bytes and the sub-ID",
         17,
         0x78,
         0,
         0,
         0,
         Counting(6),
         {0x10, 0x11, 0x12, 0x13, 0x14, 0x5C},
         {}},
        {"type 0 Brennic TX", 17, 0x79, 0, 0, 0, Counting(6), {0x10, 0x11, 0x12, 0x13, 0x14, 0x5C}, {}},
        {"type 0 other ZOL-8000: one byte and the sub-ID", 17, 0x40, 0, 0, 0, Counting(6), {0x10, 0x5C}, {}},
        {"type 0 style 1", 1, 0, 0, 0, 0, Counting(6), {0x10}, {}},
        {"type 1 TEQ-8000 adds the sub-ID", 19, 0, 0, 0, 1, Counting(2), {0x10, 0x5C}, {}},
        {"type 1 RUV-8001 adds the sub-ID", 20, 0, 0, 0, 1, Counting(2), {0x10, 0x5C}, {}},
        {"type 1 ZOL-8000 without sub-ID", 17, 0, 0, 0, 1, Counting(2), {0x10}, {}},
        {"type 7 Ostrell", 18, 0, 0, 0, 7, {1, 2, 3, 4}, {1, 2, 4}, {1, 2, 4, 4}},
        {"type 7 RUV-8001", 20, 0, 0, 0, 7, {1, 2, 3, 4}, {1, 2, 4, 0x5C}, {1, 2, 4, 4}},
        {"type 7 TEQ-8000", 19, 0, 0, 0, 7, {1, 2, 3, 4}, {2, 4, 0x5C}, {2, 4, 3, 4}},
        {"type 7 other styles", 9, 0, 0, 0, 7, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"type 12 Ostrell with audio bit 6", 18, 0, 0, 1, 12, Counting(24), Counting(24), {}},
        {"type 12 Ostrell without it", 18, 0, 0, 0, 12, Counting(24), Counting(8), {}},
        {"type 15 RUV-8001", 20, 0, 0, 0, 15, Counting(4), {0x10, 0x5C}, {}},
        {"type 15 TEQ-8000", 19, 0, 0, 0, 15, Counting(4), {0x10, 0x11, 0x12, 0x13, 0x5C}, {}},
        {"type 20 clears bits 0-1", 17, 0, 0, 0, 20, {0xFF}, {0xFC}, {0xFC}},
        {"type 20 Ostrell keeps them", 18, 0, 0, 0, 20, {0xFF}, {0xFF}, {0xFF}},
        {"type 20 TEQ-8000 keeps them", 19, 0, 0, 0, 20, {0xFF}, {0xFF, 0x5C}, {0xFF}},
        {"type 26 Brennic TX bit 5 set", 17, 0x79, 0, 0, 26, {0x20, 0x07}, {0x00}, {0x00, 0x07}},
        {"type 26 Brennic RX bit 5 clear", 17, 0x78, 0, 0, 26, {0x00, 0x07}, {0x01}, {0x01, 0x07}},
        {"type 26 other boards", 17, 0x10, 0, 0, 26, {0x20, 0x07}, {0x20, 0x07}, {0x20, 0x07}},
        {"type 41 Brennic TX", 17, 0x79, 0, 0, 41, {0xA0, 0xA1, 0xA2}, {0xA1, 0xA2}, {}},
        {"type 41 other boards", 17, 0x78, 0, 0, 41, {0xA0, 0xA1, 0xA2}, {0xA0}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Module(row.style, row.boardState, row.bios, row.audioBit6);
        // The call works on a copy, so the row keeps the original bytes for the comparison below.
        Bytes info = row.info;
        EXPECT_EQ(Send(row.type, info.data()), row.sent);
        const Bytes& after = row.infoAfter.empty() ? row.info : row.infoAfter;
        // The sub-ID may be added to the frame but not to the caller's buffer: type 20 on style 19
        // sends two bytes from a buffer that holds one.
        EXPECT_EQ(info, after);
    }
}

// Type 16 sends nothing but the sub-ID, so it works without info. Any type that would read the
// info must return 0 before a frame goes out.
TEST_F(Settings, TypeSixteenNeedsNoInfoAndOthersDo) {
    Module(20);
    EXPECT_EQ(Send(16, nullptr, 3), (Bytes{3}));
    emu.ClearRecords();
    EXPECT_EQ(net->RUV_ANY(kId, 1, nullptr, 0), 0);
    EXPECT_TRUE(emu.Frames().empty());
}

TEST_F(Settings, ResultsByType) {
    Module(17);
    zolemu::ModuleSetup refusing;
    refusing.style = 17;
    // As a signed byte 0xFF is -1, which tells a status passed on as it is from one reduced to 1.
    refusing.status = 0xFF;
    model->SetModule(kId, refusing);
    auto info = Counting(8);
    EXPECT_EQ(net->RUV_ANY(kId, 1, info.data(), 0), 1) << "a nonzero status is success";
    EXPECT_EQ(net->RUV_ANY(kId, 16, info.data(), 0), -1) << "type 16 gives the status as it is";
    EXPECT_EQ(net->RUV_ANY(kId, 26, info.data(), 0), -1);

    refusing.status = 0;
    model->SetModule(kId, refusing);
    EXPECT_EQ(net->RUV_ANY(kId, 1, info.data(), 0), 0);
}

TEST_F(Settings, TypeThreeEepromStepIsSentAgainOnce) {
    Module(17);
    // Only the first request gets status 0. The model answers the repeat with success, so the call
    // returns 1 after two frames.
    emu.QueueReply(zolemu::Reply{zolemu::AckBytes(0), {}, 0, 0});
    Bytes info = {0x01, 0x02};
    EXPECT_EQ(net->RUV_ANY(kId, 3, info.data(), 0), 1);
    EXPECT_EQ(emu.Frames().size(), 2u);

    emu.ClearRecords();
    emu.QueueReply(zolemu::Reply{zolemu::AckBytes(0), {}, 0, 0});
    // The second info byte makes the difference: with 1 instead of 2, the status 0 is final.
    info = {0x01, 0x01};
    EXPECT_EQ(net->RUV_ANY(kId, 3, info.data(), 0), 0) << "other type-3 steps are not repeated";
    EXPECT_EQ(emu.Frames().size(), 1u);
}

TEST_F(Settings, EveryModuleAddressIsNotWaitedFor) {
    model->SetIdentification({});
    // With no reply coming at all, a call that waited for one would run into its timeout and miss
    // the 500 ms limit.
    emu.SetSilent(true);
    auto info = Counting(4);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(net->RUV_ANY(255, 1, info.data(), 0), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // The call returns without a reply, so the frame may still be on its way to the emulator.
    ASSERT_TRUE(emu.WaitFrames(1, kWaitMs));
    EXPECT_EQ(emu.Frames()[0].address, 0xFF);
}

TEST_F(Settings, CropAndAcknowledgementControlFrames) {
    EXPECT_EQ(net->RUV_IsCrop(kId, 2, 1, 0), 1);
    EXPECT_EQ(net->RUV_IsCekReturn(kId, 1), 1);
    unsigned char raw[3] = {0xAB, 0xCD, 0xEF};
    net->RUV_Senddata(kId, raw, 3);
    // Only the two framed commands are waited for; the three raw bytes go out last and have no
    // frame around them.
    ASSERT_TRUE(emu.WaitFrames(2, kWaitMs));
    const auto frames = emu.Frames();
    EXPECT_EQ(frames[0].raw, (Bytes{0x55, 0xAA, 0x1F, 0xE0, 0x03, 0xFC, 0x7F, 0x02, 0x01, 0x00}));
    // This frame goes to address 0x15 with complement 0xEA, not to the module's 0x1F.
    EXPECT_EQ(frames[1].raw, (Bytes{0x55, 0xAA, 0x15, 0xEA, 0x02, 0xFD, 0x00, 0x01, 0x00}));
}

// The two packet heads order their bytes differently: FWPerPacket_8028 sends 0x0102 low byte
// first, as 0x02 0x01, while FWPerPacket_EPF sends 0x1234 high byte first.
TEST_F(Settings, FirmwarePacketFrames) {
    Bytes packet = Counting(6);
    EXPECT_EQ(net->FWPerPacket_8028(kId, 3, 0x0102, 6, packet.data()), 1);
    Bytes tooLong(5106, 0x11);
    // The oversized packet must be refused before anything is sent. The count of three below
    // depends on it: head and block of the first call, and the head of the last.
    EXPECT_EQ(net->FWPerPacket_8028(kId, 3, 1, 5106, tooLong.data()), 0);
    EXPECT_EQ(net->FWPerPacket_EPF(kId, 1, 4, 0x1234, 0, nullptr), 1);
    const auto frames = emu.Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].data, (Bytes{0x83, 0x57, 0x0D, 0x03, 0x02, 0x01, 0x06, 0x00}));
    // The block follows the head unframed, taken by the emulator as the packet's data.
    EXPECT_TRUE(frames[1].rawData);
    EXPECT_EQ(frames[1].data, packet);
    EXPECT_EQ(frames[2].raw,
              (Bytes{0x55, 0xAA, 0x1F, 0xE0, 0x07, 0xF8, 0x83, 0x57, 0x0E, 0x01, 0x04, 0x12, 0x34, 0x00}));
}

} // namespace
} // namespace netconn_test::generic_setting_tests
