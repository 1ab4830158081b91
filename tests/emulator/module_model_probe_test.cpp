// The board state answer of an emulated module coming back after a reconfiguration.
#include <gtest/gtest.h>

#include "zolemu/emulator.h"
#include "zolemu/module_model.h"

namespace module_model_probe_tests {

namespace {

zolemu::ReceivedFrame BoardStateQuery(uint8_t id) {
    zolemu::ReceivedFrame f;
    f.valid = true;
    f.id = id;
    f.group = 0x0F;
    f.address = static_cast<uint8_t>((id << 4) | 0x0F);
    f.data = {0x6D};
    return f;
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

} // namespace

} // namespace module_model_probe_tests
