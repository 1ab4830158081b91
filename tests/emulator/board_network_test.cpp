// A board of a wall knows its own network settings: the address query answers its address, and its
// module's Module.sys holds address and mask where the console's Set IP Address dialog reads them.
#include <gtest/gtest.h>

#include "ctrl_zol/crc16.h"
#include "library_link.h"
#include "zolemu/board.h"
#include "zolemu/wall.h"

namespace board_network_tests {

namespace {

using zolemu_test::Bytes;

TEST(BoardNetwork, TheBoardAnswersAndHoldsItsOwnAddress) {
    struct Case {
        int style;
        size_t ip, mask;
    } cases[] = {{13, 49, 53}, {17, 9, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const std::string text =
            "board 127.0.0.62\nmodule 0 " + std::to_string(c.style) + "\ngroup 0 127.0.0.62:0\n";
        zolemu::WallParse wall = zolemu::ParseWall(text, ".");
        ASSERT_EQ(wall.error, "");
        zolemu::Board board(wall.boards[0]);
        ASSERT_TRUE(board.Start());
        const auto sys = board.Store().File(0, "Module.sys");
        ASSERT_TRUE(sys.has_value());
        EXPECT_EQ(Bytes(sys->begin() + static_cast<long>(c.ip), sys->begin() + static_cast<long>(c.ip) + 4),
                  (Bytes{127, 0, 0, 62}));
        EXPECT_EQ(
            Bytes(sys->begin() + static_cast<long>(c.mask), sys->begin() + static_cast<long>(c.mask) + 4),
            (Bytes{255, 0, 0, 0}));
        EXPECT_EQ(((*sys)[2] << 8) | (*sys)[3],
                  ctrl_zol::CRC16(sys->data() + 4, static_cast<int>(sys->size()) - 4));

        CZOL_Net net;
        net.m_Style[0] = static_cast<unsigned char>(c.style);
        ASSERT_TRUE(zolemu_test::OpenDataLink(net, "127.0.0.62", true));
        char address[4] = {}, mask[4] = {};
        EXPECT_NE(net.PLOX_RWC2IP(0, 1, address, mask), 0);
        EXPECT_EQ(Bytes(address, address + 4), (Bytes{127, 0, 0, 62}));
        net.CloseNet();
    }
}

} // namespace

} // namespace board_network_tests
