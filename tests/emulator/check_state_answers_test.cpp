// The state block query answered from a scripted series, read by the library over TCP: the reply
// length of each board kind, the blocks in turn, broken answers, and the end of the series.
#include <gtest/gtest.h>

#include <vector>

#include "library_link.h"
#include "zolemu/check_state_answers.h"
#include "zolemu/emulator.h"

namespace emulator_test::check_state_answers_test::check_state_answers_tests {

namespace {

using zolemu_test::Bytes;

struct Kind {
    const char* name;
    uint8_t style, boardClass;
    size_t length; // reply bytes on the wire
    size_t block;  // bytes the library hands out
};

void PrintTo(const Kind& k, std::ostream* os) {
    *os << k.name;
}

const Kind kKinds[] = {
    {"Tessel", 13, 1, 18, 12},
    {"BoardClass2", 141, 2, 24, 12},
    {"Family15", 15, 1, 40, 28},
};

class CheckStateAnswers : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(emu.Start());
        emu.SetHandler([this](const zolemu::ReceivedFrame& f) { return answers.Answer(f); });
        ASSERT_TRUE(zolemu_test::OpenDataLink(net, emu.Address(), false));
        net.m_Style[3] = GetParam().style;
        net.m_BoardClass[3] = GetParam().boardClass;
    }
    // One read through the library: its result and the block.
    std::pair<int, Bytes> Read() {
        Bytes block(40, 0xEE);
        const int r = net.RUV_CheckState(3, block.data(), 0);
        block.resize(r ? GetParam().block : 0);
        return {r, block};
    }
    static Bytes Block(uint8_t first) {
        Bytes b;
        for (int i = 0; i < 28; ++i)
            b.push_back(static_cast<uint8_t>(first + i));
        return b;
    }

    zolemu::CheckStateAnswers answers; // outlives the emulator that answers with it
    zolemu::Emulator emu;
    CZOL_Net net;
};

TEST_P(CheckStateAnswers, AnswersTheSeriesInTurnInTheLengthOfTheBoard) {
    const Kind& k = GetParam();
    zolemu::StateSeries series;
    series.style = k.style;
    series.boardClass = k.boardClass;
    series.blocks = {Block(1), {}, Block(0x40)};
    answers.SetSeries(3, series);
    const auto cut = [&](const Bytes& b) { return Bytes(b.begin(), b.begin() + long(k.block)); };
    EXPECT_EQ(Read(), std::make_pair(1, cut(Block(1))));
    EXPECT_EQ(Read().first, 0); // the broken answer
    EXPECT_EQ(Read(), std::make_pair(1, cut(Block(0x40))));
    EXPECT_EQ(Read(), std::make_pair(1, cut(Block(0x40)))); // the last block is held
    EXPECT_EQ(answers.Queries(3), 4);
    // Every reply has the query head of module 3 and the board's length.
    ASSERT_TRUE(emu.WaitFrames(4, 2000));
    for (const auto& f : emu.Frames())
        EXPECT_EQ(f.raw, (Bytes{0x55, 0xAA, 0x3F, 0xC0, 0x01, 0xFE, 0x69, 0x00}));
    zolemu::CheckStateAnswers probe;
    probe.SetSeries(3, series);
    const auto reply = probe.Answer(emu.Frames()[0]);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->bytes.size(), k.length);
    EXPECT_EQ(Bytes(reply->bytes.begin(), reply->bytes.begin() + 6),
              (Bytes{0x55, 0xAA, 0x3B, 0xC4, uint8_t(k.length - 6), uint8_t(0xFF - (k.length - 6))}));
}

TEST_P(CheckStateAnswers, PastASeriesThatIsNotHeldEveryReadFails) {
    zolemu::StateSeries series;
    series.style = GetParam().style;
    series.boardClass = GetParam().boardClass;
    series.blocks = {Block(7)};
    series.holdLast = false;
    answers.SetSeries(3, series);
    EXPECT_EQ(Read().first, 1);
    EXPECT_EQ(Read().first, 0);
    EXPECT_EQ(Read().first, 0);
    // Another module's query is not this series' to answer.
    zolemu::ReceivedFrame other = emu.Frames()[0];
    other.id = 4;
    EXPECT_FALSE(answers.Answer(other).has_value());
}

INSTANTIATE_TEST_SUITE_P(Boards, CheckStateAnswers, ::testing::ValuesIn(kKinds),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace

} // namespace emulator_test::check_state_answers_test::check_state_answers_tests
