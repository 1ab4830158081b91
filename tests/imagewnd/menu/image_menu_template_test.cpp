// Menu 143: the sub-popup a module opens, the template's sub-popups and texts, and item operations
// on ids and positions the popup lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagewnd/menu/image_menu.h"
#include "platform/menu.h"

namespace image_menu_template_tests {

namespace {

// The arguments of ImagePopupOf in call order, followed by the popup it should return, so a row
// can be read as one call.
struct ChoiceCase {
    const char* name;
    int type, subType, productMode;
    // Both must be true for the meter popup, and only with family 15: the family 16 row sets both,
    // clicks inside the corner and still gets ALL.
    bool metersOn, markerHit;
    // The click point. The rows accept 2 and 14 and refuse (1, 1) and an x of 15, so the corner
    // excludes its borders; 20, 20 lies outside it.
    int x, y;
    // A position in menu 143, used as such with GetSubMenu() below. Reordering the template's
    // sub-popups would break these constants.
    int popup;
};

// Needs no fixture state, because the choice depends on nothing but the values passed in.
class PopupChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PopupChoice, FollowsTypeSubTypeModeAndMeterCorner) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(ImagePopupOf(c.type, c.subType, c.productMode, c.metersOn, c.markerHit, c.x, c.y), c.popup);
}

// Type 0x8F is 0x80 + 15 and is expected to act as family 15, so the top bit must not take part in
// the family test. Sub-type matters for type 17 only in the mode 3 rows, and for type 20 only
// sub-type 2 leads to ALL.
INSTANTIATE_TEST_SUITE_P(
    Table, PopupChoice,
    ::testing::Values(ChoiceCase{"Type17Mode0", 17, 0, 0, false, false, 20, 20, kPopupZOL8000},
                      ChoiceCase{"Type17Mode1", 17, 64, 1, false, false, 20, 20, kPopupZOL8000},
                      ChoiceCase{"Type17Mode2", 17, 0, 2, false, false, 20, 20, kPopupHalvard},
                      ChoiceCase{"Type17Mode3X", 17, 'x', 3, false, false, 20, 20, kPopupBrennicSHS},
                      ChoiceCase{"Type17Mode3Y", 17, 'y', 3, false, false, 20, 20, kPopupBrennicHSS},
                      ChoiceCase{"Type17Mode3Z", 17, 'z', 3, false, false, 20, 20, kPopupBrennicHSS},
                      ChoiceCase{"Type18", 18, 0x40, 0, false, false, 20, 20, kPopupOstrell},
                      ChoiceCase{"Type18Mode2", 18, 0xC0, 2, false, false, 20, 20, kPopupOstrell},
                      ChoiceCase{"Type20Sub0", 20, 0, 0, false, false, 20, 20, kPopupRUV8001},
                      ChoiceCase{"Type20Sub1", 20, 1, 0, false, false, 20, 20, kPopupRUV8001},
                      ChoiceCase{"Type20Sub2", 20, 2, 0, false, false, 20, 20, kPopupAll},
                      ChoiceCase{"Type20Sub3", 20, 3, 0, false, false, 20, 20, kPopupRUV8001},
                      ChoiceCase{"Family15CornerLow", 15, 0, 0, true, true, 2, 2, kPopupCekmeter},
                      ChoiceCase{"Family15CornerHigh", 0x8F, 0, 0, true, true, 14, 14, kPopupCekmeter},
                      ChoiceCase{"Family15AtOneOne", 15, 0, 0, true, true, 1, 1, kPopupAll},
                      ChoiceCase{"Family15AtFifteen", 15, 0, 0, true, true, 15, 2, kPopupAll},
                      ChoiceCase{"Family15MetersOff", 15, 0, 0, false, true, 5, 5, kPopupAll},
                      ChoiceCase{"Family15MarkerNotHit", 15, 0, 0, true, false, 5, 5, kPopupAll},
                      ChoiceCase{"Family16Corner", 16, 0, 0, true, true, 5, 5, kPopupAll},
                      ChoiceCase{"Family8", 8, 0, 0, false, false, 20, 20, kPopupAll}),
    [](const ::testing::TestParamInfo<ChoiceCase>& i) { return std::string(i.param.name); });

// Lists a popup's rows by position, cascades included. A separator has id 0 and is written as "-",
// so its place is compared too.
std::vector<std::string> Texts(CMenu* p) {
    std::vector<std::string> out;
    for (UINT i = 0; i < p->GetMenuItemCount(); ++i)
        out.push_back(p->GetMenuItemID(int(i)) == 0 ? "-" : p->GetMenuString(i, MF_BYPOSITION));
    return out;
}

TEST(ImageMenuTemplate, HoldsTheEightSubPopupsWithTheirItems) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kImageMenu));
    // In template order, which is the order the kPopup constants count in.
    const std::vector<std::string> titles{"ALL",     "cekmeter",      "ZOL8000",       "Ostrell",
                                          "RUV8001", "Brennic C-SHS", "Brennic C-HSS", "Halvard"};
    // Separators count as rows. The rules tests rely on these numbers, for example 24 for ZOL8000
    // before anything is removed.
    const std::vector<UINT> counts{40, 4, 24, 19, 15, 13, 17, 24};
    // Checked first so that the loop does not ask for a sub-popup that is not there.
    ASSERT_EQ(menu.GetMenuItemCount(), 8u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(menu.GetMenuString(UINT(k), MF_BYPOSITION), titles[size_t(k)]);
        ASSERT_NE(menu.GetSubMenu(k), nullptr);
        EXPECT_EQ(menu.GetSubMenu(k)->GetMenuItemCount(), counts[size_t(k)]) << titles[size_t(k)];
    }
    CMenu* all = menu.GetSubMenu(kPopupAll);
    // Texts are compared to the letter. This one has spaces before its brackets, while the entry
    // in the ZOL8000 "Size" cascade is written without them.
    EXPECT_EQ(all->GetMenuString(kCmdView16x9, MF_BYCOMMAND), "View (16:9) Image (4:3)");
    EXPECT_EQ(all->GetMenuString(39, MF_BYPOSITION), "Bring clock,  logo or TEQ UI Window to Top");
    EXPECT_EQ(all->GetMenuString(28, MF_BYPOSITION), "Crop ( 1400x1050(50Hz) )");
    EXPECT_EQ(all->GetSubMenu(8)->GetMenuItemCount(), 3u) << "Analog VGA, separator, DVI";
    EXPECT_EQ(all->GetSubMenu(9)->GetMenuString(32856, MF_BYCOMMAND), "Vga 8");
    // Fourteen rows, two of them separators. The runs of spaces belong to the texts.
    const std::vector<std::string> size{"1/1",
                                        "1/4",
                                        "1/9",
                                        "1/16",
                                        "1/25",
                                        "1/36",
                                        "1/64",
                                        "-",
                                        "Set     Aspect Ratio (4:3)",
                                        "Set     Aspect Ratio (16:9)",
                                        "Input  Aspect Ratio",
                                        "Lock    Aspect Ratio",
                                        "-",
                                        "View(16:9) Image(4:3)"};
    EXPECT_EQ(Texts(menu.GetSubMenu(kPopupZOL8000)->GetSubMenu(0)), size);
    // The first 12 rows end at "Lock    Aspect Ratio", so this cascade lacks the second separator
    // and the view entry.
    EXPECT_EQ(Texts(menu.GetSubMenu(kPopupBrennicHSS)->GetSubMenu(0)),
              std::vector<std::string>(size.begin(), size.begin() + 12));
    CMenu* ruv = menu.GetSubMenu(kPopupRUV8001);
    // Compared whole, not masked, so no other flag may be set. A rules case that finds this row
    // grey does not by itself prove that a rule greyed it.
    EXPECT_EQ(ruv->GetMenuState(1, MF_BYPOSITION), UINT(MF_GRAYED)) << "Full Screen greyed in the template";
    EXPECT_EQ(menu.GetSubMenu(kPopupZOL8000)->GetMenuString(7, MF_BYPOSITION), "VGA / DVI  Adjustment");
    CMenu* halvard = menu.GetSubMenu(kPopupHalvard);
    // GetMenuItemID() returns -1 for a row that opens a cascade, so getting the id back proves a
    // plain item. In ZOL8000 the same position is a cascade.
    EXPECT_EQ(halvard->GetMenuItemID(4), kMenuAutoGain) << "a plain item";
    EXPECT_EQ(menu.GetSubMenu(kPopupZOL8000)->GetSubMenu(4)->GetMenuString(kMenuExport, MF_BYCOMMAND),
              "Export Settings");
    EXPECT_EQ(menu.GetSubMenu(kPopupBrennicHSS)->GetSubMenu(2)->GetMenuString(33356, MF_BYCOMMAND), "SDI");
}

// What a rule does to an item the tracked popup lacks, or to a position past its end: nothing.
TEST(ImageMenuTemplate, OperationsOnAbsentItemsDoNothing) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kImageMenu));
    CMenu* ostrell = menu.GetSubMenu(kPopupOstrell);
    // Kept to show afterwards that the failed calls neither renamed nor removed a row.
    const std::vector<std::string> before = Texts(ostrell);
    EXPECT_EQ(ostrell->EnableMenuItem(kMenuKeying, MF_BYCOMMAND | MF_GRAYED), kMenuFailed);
    EXPECT_EQ(ostrell->CheckMenuItem(kMenuBlackBar, MF_BYCOMMAND | MF_CHECKED), kMenuFailed);
    // The popup has 19 rows, 0 to 18, so 19 is the first position past the end.
    EXPECT_EQ(ostrell->EnableMenuItem(19, MF_BYPOSITION | MF_GRAYED), kMenuFailed);
    EXPECT_EQ(ostrell->CheckMenuItem(40, MF_BYPOSITION | MF_CHECKED), kMenuFailed);
    EXPECT_FALSE(ostrell->ModifyMenu(kMenuVgaAutoDetect, MF_BYCOMMAND, kMenuVgaAutoDetect, "x"));
    EXPECT_FALSE(ostrell->RemoveMenu(19, MF_BYPOSITION));
    EXPECT_EQ(Texts(ostrell), before);
    // The text comparison cannot see states, so the grey and check flags are looked at separately
    // for each row.
    for (UINT i = 0; i < ostrell->GetMenuItemCount(); ++i)
        EXPECT_EQ(ostrell->GetMenuState(i, MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED), 0u) << i;
    // A cascade's item is reached by id from the top level.
    EXPECT_EQ(ostrell->EnableMenuItem(kCmdSize64, MF_BYCOMMAND | MF_GRAYED), UINT(MF_ENABLED));
    // Read through the cascade itself, to show that the call on the parent popup changed the item
    // there. That call returned the state before the change, enabled.
    EXPECT_EQ(ostrell->GetSubMenu(0)->GetMenuState(kCmdSize64, MF_BYCOMMAND), UINT(MF_GRAYED));
}

} // namespace

} // namespace image_menu_template_tests
