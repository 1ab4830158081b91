// Version texts into firmware date words, sub-module styles and the module's network address.
#include <cstring>

#include "board_fixture.h"

namespace netconn_test::firmware_version_tests {
namespace {

using Version = LinkedBoard;

// A complete acknowledgement: four fixed bytes, then the status that the caller judges.
Bytes Ack(uint8_t status) {
    return {0x00, 0xFF, 0x5A, 0xA5, status};
}

// The buffer starts with old text to show that the call empties it. The result is still 1, and
// nothing goes out to the module.
TEST_F(Version, UnservedStyleAnswersAtOnceWithAnEmptyText) {
    Module(1);
    unsigned char text[32] = "stale";
    EXPECT_EQ(net->PLOX_Get_BIOSVersion(kId, 0, text), 1);
    EXPECT_EQ(text[0], 0);
    EXPECT_FALSE(emu.WaitFrames(1, 100));
}

TEST_F(Version, OlderBoardTextGivesDateAndClass) {
    // The trailing space is part of the reply but must be gone from both the caller's text and
    // m_BIOSText.
    Emulated(8, "N5.00.01 01/15/2009 ");
    Module(8);
    unsigned char text[64] = {};
    EXPECT_EQ(net->PLOX_Get_BIOSVersion(kId, 0, text), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(text), "N5.00.01 01/15/2009");
    EXPECT_EQ(net->m_BIOSver[kId], 0x20090115u);
    EXPECT_EQ(net->m_BoardClass[kId], 2);
    EXPECT_STREQ(net->m_BIOSText[kId], "N5.00.01 01/15/2009");
    ASSERT_EQ(emu.Frames().size(), 1u);
    // Address and length are each followed by their complement (0x1F + 0xE0 = 0xFF, 0x01 + 0xFE =
    // 0xFF). Then come one data byte and a closing zero.
    EXPECT_EQ(emu.Frames()[0].raw, (Bytes{0x55, 0xAA, 0x1F, 0xE0, 0x01, 0xFE, 0xFF, 0x00}));
}

// The four entries fill four date words in order. The fifth, m_MBABIOSver, comes from a separate
// parameter read, which style 15 makes because 05/03/2006 is late enough for it.
TEST_F(Version, FourEntryTextFillsFourWords) {
    const std::string text = Entry("N6.00", "05/03/2006") + Entry("M1", "04/05/2006") +
                             Entry("O1", "06/07/2006") + Entry("U1", "08/09/2006");
    Emulated(15, text);
    const std::string mainBoard = Entry("A1", "10/11/2006");
    model->SetMemory(kId, 6, 0x41, 4, Bytes(mainBoard.begin(), mainBoard.end()));
    Module(15);
    unsigned char out[128] = {};
    EXPECT_EQ(net->PLOX_Get_BIOSVersion(kId, 0, out), 1);
    // Four entries of 20 characters make 80, less the trailing space that is cut.
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(out)), 79u);
    EXPECT_EQ(net->m_BIOSver[kId], 0x20060503u);
    EXPECT_EQ(net->m_MBDBIOSver[kId], 0x20060405u);
    EXPECT_EQ(net->m_OSDBIOSver[kId], 0x20060607u);
    EXPECT_EQ(net->m_UBBIOSver[kId], 0x20060809u);
    EXPECT_EQ(net->m_MBABIOSver[kId], 0x20061011u);
    EXPECT_EQ(net->m_IsNBIOS[kId], 1);
    EXPECT_EQ(net->m_BoardClass[kId], 3);
}

struct FormRow {
    const char* what;
    uint8_t style;
    int sid;
    uint8_t status;
    int result;
    uint32_t bios; // expected m_BIOSver (0: unchanged from 0x11111111)
    Bytes query;   // data bytes of the query
};

// The two entries carry different dates, so the word shows which one was used: 0x20070102 is the
// first and 0x20070304 the second, read by style 14. The status shows how the result is formed: 2
// becomes 1 for style 13, is passed on for 0x8D, and fails style 16, whose date word is set even
// so.
TEST_F(Version, ReplyFormsAndResultsByStyle) {
    const std::string two = Entry("N4", "01/02/2007") + Entry("N4", "03/04/2007");
    const FormRow rows[] = {
        {"13: marks only", 13, 0, 2, 1, 0x20070102, {0xFF}},
        {"13 with sub-IDs: the status", 0x8D, 0, 2, 2, 0x20070102, {0xFF}},
        {"14: second entry, no check", 14, 0, 0, 1, 0x20070304, {0xFF}},
        {"16: must end in status 1", 16, 0, 2, 0, 0x20070102, {0xFF}},
        {"18", 18, 0, 0, 1, 0x20070102, {0xFF}},
        {"9 with sub-IDs: the status", 0x89, 0, 3, 3, 0x20070102, {0xFF}},
        {"19 asks with the sub-ID", 19, 2, 1, 1, 0x20070102, {0xFF, 0x02}},
        {"the board itself: no date word", 17, 255, 1, 1, 0, {0xFF, 0xFF}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Emulated(row.style, two, row.status);
        Module(row.style);
        // A marker that neither entry can produce, so an untouched word can be told from one that
        // was written.
        net->m_BIOSver[kId] = 0x11111111;
        emu.ClearRecords();
        unsigned char out[128];
        EXPECT_EQ(net->PLOX_Get_BIOSVersion(kId, row.sid, out), row.result);
        EXPECT_EQ(net->m_BIOSver[kId], row.bios ? row.bios : 0x11111111u);
        // Some styles also read parameters after the text, so the query is picked out by its first
        // byte instead of by frame count.
        ASSERT_FALSE(FramesWith(0xFF).empty());
        EXPECT_EQ(FramesWith(0xFF)[0].data, row.query);
    }
}

TEST_F(Version, ShortReplyLeavesTheWordsAlone) {
    Emulated(16, Entry("N4", "01/02/2007"));
    Module(16);
    net->m_BIOSver[kId] = 0x20010101;
    // The queued reply takes the place of the model's answer. It has a good status but no text, so
    // the call must fail and keep the old word.
    emu.QueueReply(zolemu::Reply{Ack(1), {}, 0, 0});
    unsigned char out[128];
    EXPECT_EQ(net->PLOX_Get_BIOSVersion(kId, 0, out), 0);
    EXPECT_EQ(net->m_BIOSver[kId], 0x20010101u);
}

// In this state the client fills in fixed words without asking the module. The dates, in 2100 and
// 2105, lie after every boundary in the date gate tests. The last check covers both calls, as the
// records are not cleared between them.
TEST_F(Version, NoIoStateSetsFixedWords) {
    net->SendState(1);
    unsigned char out[128];
    Module(17);
    EXPECT_EQ(net->PLOX_Get_BIOSVersion(kId, 0, out), 1);
    EXPECT_EQ(net->m_BIOSver[kId], 0x21001231u);
    EXPECT_EQ(net->m_MBDBIOSver[kId], 0x21001231u);
    EXPECT_EQ(net->m_UB1601style[kId], 0x6730);
    EXPECT_EQ(net->m_MBstyle[kId], 0x7A);
    Module(9);
    EXPECT_EQ(net->PLOX_Get_BIOSVersion(kId, 0, out), 1);
    EXPECT_EQ(net->m_BIOSver[kId], 0x21051031u);
    EXPECT_TRUE(emu.Frames().empty());
}

TEST_F(Version, SubModuleStylesAreApplied) {
    zolemu::ModuleSetup m;
    // Each pair is a sub-module ID and its style. ID 15 is there to be returned to the caller but
    // not applied.
    m.subModules = {{1, 0x11}, {2, 0x14}, {15, 0x11}};
    model->SetModule(kId, m);
    unsigned char pairs[60];
    std::memset(pairs, 0xFF, sizeof pairs);
    EXPECT_EQ(net->PLOX_Get_SubIDStyle(kId, pairs), 1);
    EXPECT_EQ(Bytes(pairs, pairs + 6), (Bytes{1, 0x11, 2, 0x14, 15, 0x11}));
    EXPECT_EQ(net->PLOX_GetZOLStyle(1), 17);
    EXPECT_EQ(net->PLOX_GetZOLStyle(2), 20);
    EXPECT_EQ(net->m_IsSubModule[2], 1);
    EXPECT_EQ(net->PLOX_GetZOLStyle(15), 0) << "IDs outside 0-14 are skipped";
    // ID 3 was not in the list, so it reads 255, unlike the skipped ID 15, which reads 0.
    EXPECT_EQ(net->PLOX_GetZOLStyle(3), 255);
    EXPECT_EQ(emu.Frames()[0].raw, (Bytes{0x55, 0xAA, 0x1F, 0xE0, 0x01, 0xFE, 0x15, 0x00}));

    // More pairs than the 60-byte table holds are refused.
    m.subModules.assign(31, {3, 0x12});
    model->SetModule(kId, m);
    // 31 pairs need 62 bytes. The refusal also zeroes the first byte of the table, and ID 3 gets
    // no style although every pair names it.
    EXPECT_EQ(net->PLOX_Get_SubIDStyle(kId, pairs), 0);
    EXPECT_EQ(pairs[0], 0);
    EXPECT_EQ(net->PLOX_GetZOLStyle(3), 255);
}

// A board without sub-modules answers a count of 0 and then its acknowledgement, here in a later
// segment: the acknowledgement is part of that reply, not the start of the next one.
TEST_F(Version, AnEmptySubModuleListKeepsTheLinkInStep) {
    zolemu::Reply empty;
    // The first zero is the count. The other five bytes are an acknowledgement with status 1.
    empty.bytes = {0x00, 0x00, 0xFF, 0x5A, 0xA5, 0x01};
    // One byte goes out first and the other five after the gap, so a reader that stops at the
    // count finds them still to come.
    empty.chunks = {1, 5};
    empty.gapMs = 50;
    emu.QueueReply(empty);
    zolemu::ModuleSetup m;
    m.boardState = 0x42;
    model->SetModule(kId, m);
    unsigned char pairs[60];
    std::memset(pairs, 0xFF, sizeof pairs);
    EXPECT_EQ(net->PLOX_Get_SubIDStyle(kId, pairs), 1);
    unsigned char state = 0;
    // This call is the probe: an acknowledgement left unread would be taken as the start of its
    // answer, and 0x42 would not come back.
    EXPECT_EQ(net->RUV_GetAudioBoardState(kId, &state, 0), 1);
    EXPECT_EQ(state, 0x42);
    EXPECT_EQ(net->IsOnline(), 1);
}

// The second argument chooses the direction: 1 reads into the two buffers, 0 writes them to the
// module.
TEST_F(Version, NetworkAddressReadAndWrite) {
    zolemu::ModuleSetup m;
    m.address = {10, 1, 2, 3};
    m.mask = {255, 255, 0, 0};
    model->SetModule(kId, m);
    char address[4] = {}, mask[4] = {};
    EXPECT_EQ(net->PLOX_RWC2IP(kId, 1, address, mask), 1);
    EXPECT_EQ(Bytes(address, address + 4), (Bytes{10, 1, 2, 3}));
    EXPECT_EQ(Bytes(mask, mask + 4), (Bytes{255, 255, 0, 0}));

    // 255 does not fit where char is signed, and braces refuse a narrowing constant, hence the
    // cast.
    char newAddress[4] = {10, 9, 8, 7}, newMask[4] = {static_cast<char>(255), 0, 0, 0};
    EXPECT_EQ(net->PLOX_RWC2IP(kId, 0, newAddress, newMask), 1);
    const auto frames = emu.Frames();
    ASSERT_EQ(frames.size(), 2u);
    // The length 0x0A counts the command 0x1C, a zero, four address bytes and four mask bytes.
    EXPECT_EQ(frames[1].raw,
              (Bytes{0x55, 0xAA, 0x1F, 0xE0, 0x0A, 0xF5, 0x1C, 0x00, 10, 9, 8, 7, 255, 0, 0, 0, 0x00}));
    EXPECT_EQ(net->PLOX_RWC2IP(kId, 1, address, mask), 1);
    EXPECT_EQ(Bytes(address, address + 4), (Bytes{10, 9, 8, 7}));

    // The eight values look usable, but the acknowledgement has 0x5A where 0xA5 belongs. The
    // caller's buffers may be written only once the whole answer has been checked.
    emu.QueueReply(zolemu::Reply{Bytes{1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0xFF, 0x5A, 0x5A, 0x01}, {}, 0, 0});
    EXPECT_EQ(net->PLOX_RWC2IP(kId, 1, address, mask), 0);
    EXPECT_EQ(Bytes(address, address + 4), (Bytes{10, 9, 8, 7})) << "a malformed answer changes nothing";
}

using BoardState = LinkedBoard;

TEST_F(BoardState, StateByteIsReadAndSplit) {
    // The answer is 7 bytes long, or 13 for class-2 boards, RUV-8004 and the 8000 series.
    struct Row {
        uint8_t style, boardClass;
    };
    const Row rows[] = {{9, 1}, {9, 2}, {0x0F, 1}, {17, 3}, {20, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "style " << int(row.style) << " class " << int(row.boardClass));
        zolemu::ModuleSetup m;
        m.style = row.style;
        // 0xC5 is 1100 0101 in binary: bits 7 and 6 are both set, so all three flags must become
        // 1.
        m.boardState = 0xC5;
        // The model and the client must agree on class 2, because it changes the answer length.
        // The text tells the model, and m_BoardClass below tells the client.
        m.versionText = row.boardClass == 2 ? "N5" : "N4";
        model->SetModule(kId, m);
        Module(row.style);
        net->m_BoardClass[kId] = row.boardClass;
        // Reset so that the 1 checked below must come from this call.
        net->m_AudioStateKnown[kId] = 0;
        emu.ClearRecords();
        unsigned char state = 0;
        EXPECT_EQ(net->RUV_GetAudioBoardState(kId, &state, 0), 1);
        EXPECT_EQ(state, 0xC5);
        EXPECT_EQ(net->m_BoardState[kId], 0xC5);
        EXPECT_EQ(net->m_AudioStateKnown[kId], 1);
        EXPECT_EQ(net->m_AudioBit7A[kId], 1);
        EXPECT_EQ(net->m_AudioBit7B[kId], 1);
        EXPECT_EQ(net->m_AudioBit6[kId], 1);
        ASSERT_EQ(emu.Frames().size(), 1u);
        EXPECT_EQ(emu.Frames()[0].raw, (Bytes{0x55, 0xAA, 0x1F, 0xE0, 0x01, 0xFE, 0x6D, 0x00}));
    }
}

TEST_F(BoardState, InvalidAnswerIsAskedOnceMore) {
    zolemu::ModuleSetup m;
    m.style = 9;
    m.boardState = 0x41;
    model->SetModule(kId, m);
    Module(9);
    // The complement of 0x1F is 0xE0, so 0xE1 makes this answer invalid. The second request gets
    // the model's own answer, 0x41, with bit 6 set and bit 7 clear.
    emu.QueueReply(zolemu::Reply{Bytes{0x55, 0xAA, 0x1F, 0xE1, 0x00, 0xFF, 0x99}, {}, 0, 0});
    unsigned char state = 0;
    EXPECT_EQ(net->RUV_GetAudioBoardState(kId, &state, 0), 1);
    EXPECT_EQ(state, 0x41);
    EXPECT_EQ(net->m_AudioBit7A[kId], 0);
    EXPECT_EQ(net->m_AudioBit6[kId], 1);
    EXPECT_EQ(emu.Frames().size(), 2u);

    net->m_BoardState[kId] = 0x22;
    emu.QueueReply(zolemu::Reply{Bytes{0x55, 0xAA, 0x1F, 0xE1, 0x00, 0xFF, 0x99}, {}, 0, 0});
    // Both attempts now fail, this one by a wrong second mark byte. The call must return 0 and
    // leave 0x22 in place.
    emu.QueueReply(zolemu::Reply{Bytes{0x55, 0xAB, 0x1F, 0xE0, 0x00, 0xFF, 0x99}, {}, 0, 0});
    EXPECT_EQ(net->RUV_GetAudioBoardState(kId, &state, 0), 0);
    EXPECT_EQ(net->m_BoardState[kId], 0x22) << "no valid answer changes nothing";
}

// The state comes from a table chosen by style and sub-style, and the flags follow its top bits:
// 220 is 0xDC, so both are 1, while 132 is 0x84, so only bit 7 is. Style 13 has no entry for
// sub-style 7 and keeps the board's 0x5A. Style 17 takes the sub-style itself as the state.
TEST_F(BoardState, NoIoStateTakesTheSubStyle) {
    struct Row {
        uint8_t style, subStyle, state;
        int bit7, bit6;
    };
    const Row rows[] = {
        {18, 2, 128, 1, 0}, {18, 1, 28, 0, 0},      {13, 5, 132, 1, 0},  {0x8D, 6, 220, 1, 1},
        {15, 0, 40, 0, 0},  {15, 9, 255, 1, 1},     {15, 8, 204, 1, 1},  {15, 3, 20, 0, 0},
        {19, 1, 32, 0, 0},  {17, 0x78, 0x78, 0, 0}, {13, 7, 0x5A, 0, 1},
    };
    net->SendState(1);
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "style " << int(row.style) << " sub-style " << int(row.subStyle));
        Module(row.style, 0x5A);
        net->m_SubStyle[kId] = row.subStyle;
        // Reset for each row, or flags set by the row before could hide a call that leaves them
        // alone.
        net->m_AudioBit7A[kId] = net->m_AudioBit6[kId] = 0;
        unsigned char state = 0;
        EXPECT_EQ(net->RUV_GetAudioBoardState(kId, &state, 0), 1);
        EXPECT_EQ(state, row.state);
        EXPECT_EQ(net->m_BoardState[kId], row.state);
        if (row.style != 19 && row.style != 17) {
            EXPECT_EQ(net->m_AudioBit7A[kId], row.bit7);
            EXPECT_EQ(net->m_AudioBit6[kId], row.bit6);
        }
    }
    // Checked after the loop, so it holds for all rows: no state was asked from the module.
    EXPECT_TRUE(emu.Frames().empty());
}

} // namespace
} // namespace netconn_test::firmware_version_tests
