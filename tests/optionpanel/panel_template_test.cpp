// Template 132, menu 157 and accelerator table 289 as the panel loads them.
#include <map>

#include "option_panel_fixture.h"

namespace optionpanel_test::panel_template_tests {
namespace {

// A run of consecutive control IDs, both ends included, that share a kind. A null caption means
// that each control shows its position in the run, and an empty string means no caption.
struct ControlRow {
    int first, last;
    ControlKind kind;
    const char* caption; // "" when the row's controls are numbered or uncaptioned
};

// The table has to be complete, because the test compares its total with the template's control
// count; a control added to the template needs a row here. The image names have a row each since
// their captions differ, and their IDs jump from 1699 to 1704 because the Sub ID radios occupy
// 1700 to 1703. The doubled ampersand in a caption is the escape for a single visible one.
const ControlRow kControls[] = {
    {1283, 1283, ControlKind::GroupBox, "Com Port"},
    {1017, 1017, ControlKind::ComboBox, ""},
    {1285, 1285, ControlKind::GroupBox, "Group"},
    {1019, 1019, ControlKind::ComboBox, ""},
    {1016, 1016, ControlKind::GroupBox, "Select ID"},
    {1001, 1015, ControlKind::Radio, nullptr},
    {1869, 1869, ControlKind::GroupBox, "Sub ID"},
    {1700, 1703, ControlKind::Radio, nullptr},
    {2112, 2112, ControlKind::GroupBox, "Image Window && Label Switch"},
    {2113, 2113, ControlKind::Static, "W"},
    {2114, 2114, ControlKind::Static, "W"},
    {1378, 1378, ControlKind::Static, "L"},
    {1379, 1379, ControlKind::Static, "L"},
    {1059, 1066, ControlKind::CheckBox, ""},
    {1142, 1145, ControlKind::OwnerDrawButton, ""},
    {1147, 1150, ControlKind::OwnerDrawButton, ""},
    {1179, 1186, ControlKind::CheckBox, ""},
    {1694, 1694, ControlKind::Static, "Image1"},
    {1695, 1695, ControlKind::Static, "Image2"},
    {1696, 1696, ControlKind::Static, "Image3"},
    {1697, 1697, ControlKind::Static, "Image4"},
    {1698, 1698, ControlKind::Static, "Image5"},
    {1699, 1699, ControlKind::Static, "Image6"},
    {1704, 1704, ControlKind::Static, "Image7"},
    {1705, 1705, ControlKind::Static, "Image8"},
    {1750, 1750, ControlKind::Static, ""},
    {2014, 2014, ControlKind::GroupBox, ""},
    {1035, 1035, ControlKind::Button, "Load File"},
    {1036, 1036, ControlKind::Button, "Save File"},
    {1146, 1146, ControlKind::Button, "Fader Control"},
    {1018, 1018, ControlKind::Button, "Adjustment"},
    {1206, 1206, ControlKind::Button, "Image Trim"},
    {1055, 1055, ControlKind::Button, "Position Fine Adjustment"},
    {1056, 1056, ControlKind::Button, "Size Fine Adjustment"},
    {1366, 1366, ControlKind::Button, "Set Audio Source"},
    {1207, 1207, ControlKind::Button, "Set COM A"},
    {2236, 2236, ControlKind::Button, "HDMI Audio"},
    {2109, 2109, ControlKind::TreeView, "Tree1"},
};

TEST(PanelTemplate, CaptionSizeStyleAndEveryControl) {
    const DialogTemplate* t = FindDialogTemplate(132);
    // Stops the test here, since everything below dereferences the template.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, "Option");
    EXPECT_EQ(t->width, 181);
    EXPECT_EQ(t->height, 290);
    EXPECT_EQ(t->fontPoints, 8);
    EXPECT_EQ(t->fontFace, "MS Sans Serif");
    EXPECT_TRUE(t->style & WS_CAPTION);
    EXPECT_FALSE(t->style & WS_SYSMENU); // no close box
    // Indexes the controls by ID for the lookups below. emplace refuses an ID that is already
    // present, which is how a duplicate in the template is noticed.
    std::map<UINT, const ControlTemplate*> byId;
    for (const ControlTemplate& c : t->controls)
        EXPECT_TRUE(byId.emplace(c.id, &c).second) << "id " << c.id << " twice";
    size_t expected = 0;
    for (const ControlRow& row : kControls)
        for (int id = row.first; id <= row.last; ++id) {
            ++expected;
            auto it = byId.find(static_cast<UINT>(id));
            // Ends the test at the first missing control, because the iterator is dereferenced
            // next.
            ASSERT_NE(it, byId.end()) << "control " << id;
            EXPECT_EQ(it->second->kind, row.kind) << "control " << id;
            // Control 1001 expects "1", 1015 expects "15" and 1703 expects "4".
            const std::string caption =
                row.caption ? row.caption : std::to_string(id - row.first + 1); // radios "1".."15", "1".."4"
            EXPECT_EQ(it->second->caption, caption) << "control " << id;
            // Inside the dialog.
            EXPECT_GE(it->second->rect.left, 0);
            EXPECT_LE(it->second->rect.right, 181) << "control " << id;
            EXPECT_LE(it->second->rect.bottom, 290) << "control " << id;
        }
    // The rows add up to 75 controls. With the IDs unique and each listed one found, an equal
    // count proves that the template has no control beyond the table.
    EXPECT_EQ(t->controls.size(), expected);
    // Indexing the map with [] is sound here and below because the loop above has already found
    // these IDs; a missing one would give a null pointer.
    EXPECT_FALSE(byId[2236]->style & WS_VISIBLE); // hidden unless product mode 3
    EXPECT_FALSE(byId[2109]->style & WS_VISIBLE);
    // The ID radios: 5 per row in 3 rows, 30 x 12 units each.
    for (int i = 0; i < 15; ++i) {
        const RECT& r = byId[static_cast<UINT>(1001 + i)]->rect;
        EXPECT_EQ(r.Width(), 30);
        EXPECT_EQ(r.Height(), 12);
        // Each radio is compared with the first of its row and the top one of its column. For i =
        // 7, control 1008 must share its top with 1006 and its left edge with 1003.
        EXPECT_EQ(r.top, byId[1001 + 5u * static_cast<UINT>(i / 5)]->rect.top);
        EXPECT_EQ(r.left, byId[1001u + static_cast<UINT>(i % 5)]->rect.left);
    }
}

// The entries are checked by position because code reaches the popups that way, so inserting or
// reordering one in menu 157 shifts those after it.
TEST(PanelMenu, PopupsByPositionAndTheSetToPopup) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(157));
    ASSERT_EQ(menu.GetMenuItemCount(), 5u);
    EXPECT_EQ(menu.GetMenuString(0, MF_BYPOSITION), "option");
    EXPECT_EQ(menu.GetSubMenu(0)->GetMenuItemID(0), 32807u);
    EXPECT_EQ(menu.GetSubMenu(0)->GetMenuString(0, MF_BYPOSITION), "Dock Control Window");
    EXPECT_EQ(menu.GetMenuString(1, MF_BYPOSITION), "1");
    // "Set to" is nested one level down, as the first entry of the popup captioned "1". The panel
    // later refills it with one item per group, counting up from the ID 32972 checked below.
    CMenu* setTo = menu.GetSubMenu(1)->GetSubMenu(0);
    ASSERT_NE(setTo, nullptr);
    EXPECT_EQ(menu.GetSubMenu(1)->GetMenuString(0, MF_BYPOSITION), "Set to");
    EXPECT_EQ(setTo->GetMenuItemID(0), 32972u);
    EXPECT_EQ(setTo->GetMenuString(0, MF_BYPOSITION), "Group1");
    EXPECT_EQ(menu.GetMenuString(2, MF_BYPOSITION), "Tree Module Menu");
    EXPECT_EQ(menu.GetSubMenu(2)->GetMenuItemID(0), 33315u);
    EXPECT_EQ(menu.GetSubMenu(2)->GetMenuItemID(1), 33316u);
    EXPECT_EQ(menu.GetMenuString(3, MF_BYPOSITION), "Tree Process Menu");
    // Despite its caption this entry is a plain item with no popup, so code must not expect a
    // submenu at position 3.
    EXPECT_EQ(menu.GetSubMenu(3), nullptr);
    EXPECT_EQ(menu.GetMenuString(4, MF_BYPOSITION), "Tree Menu");
    EXPECT_EQ(menu.GetSubMenu(4)->GetMenuString(0, MF_BYPOSITION), "Collapse");
    EXPECT_EQ(menu.GetSubMenu(4)->GetMenuString(1, MF_BYPOSITION), "Expand");
}

} // namespace
} // namespace optionpanel_test::panel_template_tests
