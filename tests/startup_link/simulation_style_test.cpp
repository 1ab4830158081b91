// The program's simulation set-up of a link object.
#include <gtest/gtest.h>

#include "ctrl_zol/czol_net.h"

namespace simulation_style_tests {

TEST(SimulationStyle, SimulationStylesSetSubStyleAndBoardClass) {
    struct Row {
        int style;
        bool subStyle;
        int boardClass;
    };
    // The flag tells whether the 0x42 passed in is kept. Styles 5 and 0x85 (133) drop it, leaving
    // sub-style 0. Board class is separate: style 13 keeps the sub-style yet has class 0.
    const Row rows[] = {{5, false, 0},  {13, true, 0},  {15, true, 0},  {16, true, 0},
                        {17, true, 3},  {18, true, 3},  {19, true, 3},  {20, true, 3},
                        {141, true, 2}, {143, true, 3}, {144, true, 3}, {0x85, false, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.style);
        // A new object for each row, so slot 6 can't hold values from the row before.
        CZOL_Net net;
        net.SetStyle_OnSimulation(6, r.style, 0x42);
        EXPECT_EQ(net.m_Style[6], r.style);
        EXPECT_EQ(net.m_SubStyle[6], r.subStyle ? 0x42 : 0);
        EXPECT_EQ(net.m_BoardClass[6], r.boardClass);
    }
    CZOL_Net net;
    net.SetStyle_OnSimulation(16, 17, 1); // out of range: nothing
    net.SetStyle_OnSimulation(-1, 17, 1);
}

} // namespace simulation_style_tests
