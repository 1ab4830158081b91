// The label editors' label names of the stand-in label-editor layer.
#include <gtest/gtest.h>

#include <string>

#include "platform/tagwright.h"

namespace tagwright_tests {

namespace {

TEST(LabelEditorName, KeepsTheTextUpToItsCountTheFirstNulOr32Units) {
    const std::u16string clock = u"Studio \u00C5 \U0001F3A5 clock";
    // The text is 17 code units long, two of them the surrogate pair, so it fits within the limit
    // of 32.
    JRP_SetLabelName(clock.c_str(), static_cast<int>(clock.size()), 0);
    EXPECT_EQ(LabelEditorName(0), clock) << "a surrogate pair is two code units like any other";
    JRP_SetLabelName(clock.c_str(), 6, 0);
    EXPECT_EQ(LabelEditorName(0), u"Studio");

    const char16_t withNul[] = u"ab\0cd";
    // The count of 5 spans the nul and the letters after it, yet the name stops at the nul, after
    // 2 units.
    JRP_SetLabelName(withNul, 5, 1);
    EXPECT_EQ(LabelEditorName(1), u"ab");
    EXPECT_EQ(LabelEditorName(0), u"Studio") << "each editor keeps its own name";

    const std::u16string longText(40, u'x');
    JRP_SetLabelName(longText.c_str(), 40, 1);
    EXPECT_EQ(LabelEditorName(1), std::u16string(32, u'x'));

    // Editor 1 still holds 32 units here, so the empty result shows that a null text clears the
    // name instead of being ignored.
    JRP_SetLabelName(static_cast<const char16_t*>(nullptr), 4, 1);
    EXPECT_EQ(LabelEditorName(1), u"");
    JRP_SetLabelName(clock.c_str(), -3, 1);
    EXPECT_EQ(LabelEditorName(1), u"");
}

TEST(LabelEditorName, EditorsOutside0To8KeepNothing) {
    // -1 and 9 lie just outside each end of the valid range; reading such an editor gives an empty
    // name too.
    for (int editor : {-1, 9, 1000}) {
        JRP_SetLabelName(u"name", 4, editor);
        EXPECT_EQ(LabelEditorName(editor), u"") << editor;
    }
}

} // namespace

} // namespace tagwright_tests
