// The family-17 layer list: each case brings images up or sends them down, then the list and the
// canvas order of the windows (read from the platform) are compared with the expected list.
#include <algorithm>
#include <vector>

#include "../image_wnd_fixture.h"
#include "guikit/mouse.h"
#include "moduledb/groups/group_layout_state.h"

namespace imagewnd_test::layer_order_tests {
namespace {

// Runs a table of cases against the layer list of a type 17 module. Each case gives a start list
// and some steps; the test applies them through BringToTop or RaiseInLayerOrder, compares the
// eight stored slots with the expected list, and then checks the windows. RaisedOrder replays the
// raises that the resulting list implies, so the canvas is checked against the list the code
// really left. Cases marked as not restacking must leave the canvas order exactly as it was before
// the steps.
enum class Op { Up, Down };
struct Step {
    Op op;
    int image;
};

struct LayerCase {
    const char* name;
    int subType;
    int count;
    // May be shorter than eight: the test fills each remaining slot with its own index, so {1, 0}
    // stands for 1, 0, 2, 3, 4, 5, 6, 7. The expected list is filled up the same way.
    std::vector<int> start;
    // Needs at least one step, because the test looks at the last one to choose which image to
    // skip.
    std::vector<Step> steps;
    std::vector<int> expected;
    int fullScreenImage = -1; // the output in full screen with the group's image behind the others
    bool restacks = true;     // false: the windows stay where they were
};

// The windows a restack of `order` raises, topmost first: each raise puts a window on top.
std::vector<int> RaisedOrder(const std::vector<int>& order, int count, int skip) {
    std::vector<int> top;
    // Walks from the last slot to the first, so the image in slot 0 is raised last and ends on
    // top.
    for (int k = count - 1; k >= 0; --k) {
        if (order[k] == skip) continue;
        // A list may name an image twice, and its later raise decides. For {0, 1, 2, 3, 1, 0, 6,
        // 7} without 2 the raises are 7, 6, 0, 1, 3, 1, 0 and the result is 0, 1, 3, 6, 7.
        top.erase(std::remove(top.begin(), top.end(), order[k]), top.end());
        top.insert(top.begin(), order[k]);
    }
    return top;
}

class LayerOrder : public ImageWndTest, public ::testing::WithParamInterface<LayerCase> {
  protected:
    void TearDown() override {
        ResetGroupLayoutState();
        ImageWndTest::TearDown();
    }
    std::vector<int> startOrder;
    std::vector<int> CanvasOrder(int count) {
        std::vector<int> out;
        for (CWnd* w : guikit::ZOrder(canvas.get()))
            for (int i = 0; i < count; ++i)
                if (w == G_pImageWnd[kLink][0][0][i]) out.push_back(i);
        return out;
    }
};

TEST_P(LayerOrder, ListAndCanvasFollowTheRules) {
    const LayerCase& c = GetParam();
    tmodule& m = Add(0, 17, c.count, c.subType);
    for (int k = 0; k < 8; ++k)
        m.B_LayerOrder[k] = static_cast<BYTE>(k < int(c.start.size()) ? c.start[k] : k);
    Create(0);
    // Written again after Create so that the steps start from the case's list whatever Create did
    // to it.
    for (int k = 0; k < 8; ++k)
        m.B_LayerOrder[k] = static_cast<BYTE>(k < int(c.start.size()) ? c.start[k] : k);
    if (c.fullScreenImage >= 0) {
        m.B_GroupIndex[0] = 4;
        // The flag is indexed by the group number stored in the module just above, so both must
        // name the same group.
        G_GroupLayoutFullScreen[4] = 1;
        m.B_FullScreen[0] = 1;
        m.B_FullScreenImage[0] = c.fullScreenImage;
    }
    // Taken after all setup and before the first step, as the reference for cases that must not
    // restack.
    startOrder = CanvasOrder(c.count);
    for (const Step& s : c.steps) {
        W_ImageWnd* w = G_pImageWnd[kLink][0][0][s.image];
        if (s.op == Op::Up)
            w->BringToTop(0);
        else
            w->RaiseInLayerOrder(1);
    }
    const std::vector<int> list(m.B_LayerOrder, m.B_LayerOrder + 8);
    std::vector<int> expected = c.expected;
    expected.resize(8);
    for (size_t k = c.expected.size(); k < 8; ++k)
        expected[k] = static_cast<int>(k);
    EXPECT_EQ(list, expected);
    // The full-screen image is left out of the restack when an image is brought up. The
    // full-screen cases in the table all end with Up.
    const int skip = c.fullScreenImage >= 0 && c.steps.back().op == Op::Up ? c.fullScreenImage : -1;
    std::vector<int> canvasTop = CanvasOrder(c.count);
    if (c.restacks) {
        const std::vector<int> raised = RaisedOrder(list, c.count, skip);
        // Images that no raise touched, such as 2, 4 and 5 in the list 0, 1, 2, 3, 1, 0, 6, 7 with
        // 2 skipped, lie below the raised ones; only the raised part at the top is compared.
        canvasTop.resize(std::min(canvasTop.size(), raised.size()));
        EXPECT_EQ(canvasTop, raised);
    } else {
        EXPECT_EQ(canvasTop, startOrder);
    }
}

// Bringing up moves an image to the front of its pair and the pair to the front of its group, so 6
// of eight gives 6, 7, 4, 5, 0, 1, 2, 3. Sending down mirrors this: 1 of eight gives 4, 5, 6, 7,
// 2, 3, 0, 1. With a full-screen image, sub-types 5 and 7 write the raised pair to slots 4 and 5
// and sub-type 6 to slots 2 and 3, which leaves duplicates in the list.
const LayerCase kCases[] = {
    {"EightBringSix", 6, 8, {0, 1, 2, 3, 4, 5, 6, 7}, {{Op::Up, 6}}, {6, 7, 4, 5, 0, 1, 2, 3}},
    {"EightBringTwo", 6, 8, {0, 1, 2, 3, 4, 5, 6, 7}, {{Op::Up, 2}}, {2, 3, 0, 1, 4, 5, 6, 7}},
    {"TwoUpThenDown", 0, 2, {1, 0}, {{Op::Up, 0}, {Op::Down, 0}}, {1, 0}},
    {"TwoUp", 0, 2, {1, 0}, {{Op::Up, 0}}, {0, 1}},
    {"PairsBringOtherPair", 1, 4, {0, 1, 2, 3}, {{Op::Up, 3}}, {3, 2, 0, 1}},
    {"PairsBringBack", 1, 4, {0, 1, 2, 3}, {{Op::Up, 3}, {Op::Up, 1}}, {1, 0, 3, 2}},
    {"TopAgainKeepsTheList", 6, 8, {0, 1, 2, 3, 4, 5, 6, 7}, {{Op::Up, 0}}, {0, 1, 2, 3, 4, 5, 6, 7}},
    {"AbsentImageLeavesTheList", 6, 8, {0, 1, 2, 3, 0, 1, 2, 3}, {{Op::Up, 6}}, {0, 1, 2, 3, 0, 1, 2, 3}},
    {"BottomTwoImages", 0, 2, {0, 1}, {{Op::Down, 0}}, {1, 0}},
    {"BottomPairs", 1, 4, {0, 1, 2, 3}, {{Op::Down, 0}}, {2, 3, 1, 0}},
    {"BottomFourPartner", 2, 4, {0, 1, 2, 3}, {{Op::Down, 2}}, {0, 1, 3, 2}},
    {"BottomFourOtherPair", 2, 4, {0, 1, 2, 3}, {{Op::Down, 0}}, {2, 3, 1, 0}},
    {"BottomEight", 6, 8, {0, 1, 2, 3, 4, 5, 6, 7}, {{Op::Down, 1}}, {4, 5, 6, 7, 2, 3, 0, 1}},
    {"FullScreenTwoImagesStop", 0, 2, {1, 0}, {{Op::Up, 0}}, {1, 0}, 1, false},
    {"FullScreenSamePairStops", 2, 4, {2, 3, 0, 1}, {{Op::Up, 0}}, {2, 3, 0, 1}, 1, false},
    {"FullScreenOtherPairLayerRule", 2, 4, {0, 1, 2, 3}, {{Op::Up, 1}}, {1, 0, 2, 3}, 3},
    {"FullScreenSubType3Restacks", 3, 4, {0, 1, 2, 3}, {{Op::Up, 1}}, {0, 1, 2, 3}, 0},
    {"FullScreenSubType5Writes", 5, 8, {0, 1, 2, 3, 4, 5, 6, 7}, {{Op::Up, 1}}, {0, 1, 2, 3, 1, 0, 6, 7}, 2},
    {"FullScreenSubType6Writes", 6, 8, {0, 1, 2, 3, 4, 5, 6, 7}, {{Op::Up, 1}}, {0, 1, 1, 0, 4, 5, 6, 7}, 2},
    {"FullScreenSubType7Writes", 7, 8, {0, 1, 2, 3, 4, 5, 6, 7}, {{Op::Up, 1}}, {0, 1, 2, 3, 1, 0, 6, 7}, 2},
    {"FullScreenSubType7SamePair",
     7,
     8,
     {0, 1, 2, 3, 4, 5, 6, 7},
     {{Op::Up, 1}},
     {0, 1, 2, 3, 4, 5, 6, 7},
     0},
    {"FullScreenImageNeverRises",
     6,
     8,
     {0, 1, 2, 3, 4, 5, 6, 7},
     {{Op::Up, 5}},
     {0, 1, 2, 3, 4, 5, 6, 7},
     5,
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, LayerOrder, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LayerCase>& p) {
                             // The name becomes part of the gtest name, so it must be unique in
                             // the table and hold only letters, digits or underscores.
                             return std::string(p.param.name);
                         });

} // namespace
} // namespace imagewnd_test::layer_order_tests
