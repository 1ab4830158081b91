// The board state answer of an emulated module coming back after a reconfiguration; the modules a
// board lists behind it; the module's acknowledgement of its alarm settings.
#include <gtest/gtest.h>

#include "zolemu/emulator.h"
#include "zolemu/module_model.h"

namespace module_model_probe_tests {

namespace {

zolemu::ReceivedFrame Query(uint8_t id, uint8_t code) {
    zolemu::ReceivedFrame f;
    f.valid = true;
    f.id = id;
    f.group = 0x0F;
    f.address = static_cast<uint8_t>((id << 4) | 0x0F);
    f.data = {code};
    return f;
}

zolemu::ReceivedFrame BoardStateQuery(uint8_t id) {
    return Query(id, 0x6D);
}

TEST(ModuleModelProbes, AnswerTheEarlyStateForTheFirstProbesThenTheModulesOwn) {
    zolemu::Emulator emu;
    zolemu::ModuleModel model(emu);
    zolemu::ModuleSetup setup;
    setup.style = 17;
    setup.boardState = 0x79;
    setup.probesBeforeState = 2;
    setup.earlyBoardState = 0x05;
    model.SetModule(3, setup);
    std::vector<uint8_t> states;
    for (int k = 0; k < 4; ++k) {
        const auto reply = model.Answer(BoardStateQuery(3));
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(reply->bytes.size(), 13u); // the long form of types 17 to 20
        states.push_back(reply->bytes[6]);
    }
    EXPECT_EQ(states, (std::vector<uint8_t>{0x05, 0x05, 0x79, 0x79}));
    EXPECT_EQ(model.BoardStateQueries(3), 4);
    model.SetModule(3, setup); // counting starts again
    EXPECT_EQ(model.BoardStateQueries(3), 0);
    EXPECT_EQ(model.Answer(BoardStateQuery(3))->bytes[6], 0x05);
}

// A module the board lists but the test never set up answers with the board's version text in the
// length of its listed style (family 13: 40 text bytes and the acknowledgement), not as a default
// module would; a module set up of its own keeps its setup.
TEST(ModuleModelSubModules, AListedModuleAnswersAsTheBoardWithItsListedStyle) {
    zolemu::Emulator emu;
    zolemu::ModuleModel model(emu);
    zolemu::ModuleSetup board;
    board.style = 0x8D;
    board.boardState = 0x42;
    board.versionText = "N5.00.01 01/15/2009 M1.00.00 01/15/2009 ";
    board.subModules = {{1, 13}, {2, 17}};
    model.SetModule(0, board);
    zolemu::ModuleSetup own;
    own.style = 17;
    own.boardState = 0x07;
    model.SetModule(2, own);

    const auto version = model.Answer(Query(1, 0xFF));
    ASSERT_TRUE(version.has_value());
    ASSERT_EQ(version->bytes.size(), 45u);
    EXPECT_EQ(std::string(version->bytes.begin(), version->bytes.begin() + 40), board.versionText);
    EXPECT_EQ(std::vector<uint8_t>(version->bytes.begin() + 40, version->bytes.end()),
              (std::vector<uint8_t>{0x00, 0xFF, 0x5A, 0xA5, 0x01}));
    EXPECT_EQ(model.Answer(BoardStateQuery(1))->bytes[6], 0x42);
    const auto sub = model.Answer(Query(1, 0x15));
    ASSERT_TRUE(sub.has_value());
    EXPECT_EQ(sub->bytes[0], 0) << "a listed module lists nothing behind it";
    EXPECT_EQ(model.Answer(BoardStateQuery(2))->bytes[6], 0x07) << "its own setup";
    EXPECT_EQ(model.Answer(Query(3, 0xFF))->bytes.size(), 25u) << "a module nobody lists: the default";
}

// The alarm and Video Black commands are acknowledged with the module's own status.
TEST(ModuleModelAlarms, AcknowledgedWithTheModulesStatus) {
    zolemu::Emulator emu;
    zolemu::ModuleModel model(emu);
    zolemu::ModuleSetup m;
    m.style = 15;
    m.status = 3;
    model.SetModule(4, m);
    const std::vector<uint8_t> ack = {0x00, 0xFF, 0x5A, 0xA5, 3};
    for (uint8_t code : {0x7D, 0x85}) {
        const auto reply = model.Answer(Query(4, code));
        ASSERT_TRUE(reply.has_value()) << int(code);
        EXPECT_EQ(reply->bytes, ack) << int(code);
    }
}

} // namespace

} // namespace module_model_probe_tests
