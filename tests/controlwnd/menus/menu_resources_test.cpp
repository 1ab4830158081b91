// The main menus, context menus, accelerator table and bitmaps of the control window: every
// position the menu state refresh addresses holds the entry it names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dc.h"
#include "platform/menu.h"

namespace menu_resources_tests {

namespace {

// Windows virtual-key codes.
constexpr UINT kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kF1 = 0x70, kF2 = 0x71, kF3 = 0x72,
               kF9 = 0x78;

// One row of the table: starting at the menu bar, each number but the last opens a submenu, and
// the last is the entry whose text is compared. {131, {1, 16, 14, 2}, "Frame Lock"} opens 1, 16
// and 14, then reads entry 2.
struct PositionCase {
    UINT menu;
    // Positions count from 0 and separators take a position too, so inserting or removing anything
    // in a menu shifts every later row of that level. Must hold at least one number, because the
    // test reads back().
    std::vector<int> path; // positions from the bar down; the last names the entry
    // Compared character for character, including the & that marks the mnemonic, as in
    // "&Settings".
    const char* text;
};

// Builds the test name from menu and path alone: {131, {1, 14, 5}} gives Menu131_1_14_5. The text
// stays out because gtest accepts only letters, digits and underscores in a parameter name. Names
// must be unique, so two rows with the same menu and path would clash.
std::string PathName(const PositionCase& c) {
    std::string name = "Menu" + std::to_string(c.menu);
    for (int p : c.path)
        name += "_" + std::to_string(p);
    return name;
}

// Bar: 0 Select, 1 Settings, 2 Special Screen Layout, 3 Help (131). In 131 Settings holds
// System Parameter at 14, Group Parameter at 16, Module Parameter at 18.
const PositionCase kPositions[] = {
    {131, {1}, "&Settings"},
    {131, {2}, "Special Screen &Layout"},
    {131, {1, 2}, "Video Standard"},
    {131, {1, 4}, "Flashing Window Border"},
    {131, {1, 7}, "Reconnect (COM Port)"},
    {131, {1, 9}, "Frame Memory Bypass"},
    {131, {1, 10}, "Set Cascade In"},
    {131, {1, 12}, "Cascade In Auto Scan"},
    {131, {1, 14}, "System Parameter"},
    {131, {1, 16}, "Group Parameter"},
    {131, {1, 18}, "Module Parameter"},
    {131, {1, 20}, "Import ( .txt)"},
    {131, {1, 21}, "Export ( .txt)"},
    {131, {1, 14, 5}, "All Meters"},
    {131, {1, 14, 6}, "All Labels"},
    {131, {1, 14, 7}, "All Clocks"},
    {131, {1, 14, 8}, "All TSL"},
    {131, {1, 14, 10}, "Module Cascade Series"},
    {131, {1, 16, 0}, "Group Reset"},
    {131, {1, 16, 2}, "Meter"},
    {131, {1, 16, 3}, "Label"},
    {131, {1, 16, 4}, "Border"},
    {131, {1, 16, 5}, "Tally"},
    {131, {1, 16, 6}, "Alarm"},
    {131, {1, 16, 7}, "Clock"},
    {131, {1, 16, 8}, "Underscan"},
    {131, {1, 16, 11}, "TSL"},
    {131, {1, 16, 13}, "Aspect Auto Detect"},
    {131, {1, 16, 14}, "Output Timing"},
    {131, {1, 16, 14, 1}, "Color graphic card"},
    {131, {1, 16, 14, 2}, "Frame Lock"},
    {131, {1, 16, 15}, "VGA to Background"},
    {131, {1, 16, 16}, "Analog Clock / Screen Logo"},
    {131, {1, 16, 17}, "Close Caption"},
    {131, {1, 16, 18}, "Frame Lock (Fullscreen mode)"},
    {131, {1, 16, 19}, "Window Size"},
    {131, {1, 16, 20}, "Frame Memory Status"},
    {131, {1, 16, 21}, "Auto Parameter"},
    {131, {1, 16, 22}, "HDCP Detection"},
    {131, {1, 18, 0}, "Reset"},
    {131, {1, 18, 1}, "IP Address"},
    {131, {1, 18, 2}, "Y Delay"},
    {131, {1, 18, 3}, "Auto Parameter"},
    {131, {1, 18, 3, 0}, "Detect Signal"},
    {131, {1, 18, 3, 2}, "Detect Display Resolution"},
    {131, {1, 18, 4}, "Output Timing"},
    {131, {1, 18, 4, 0}, "Normal"},
    {131, {1, 18, 4, 2}, "Frame Lock"},
    {131, {1, 18, 6}, "Clock Window"},
    {131, {1, 18, 8}, "Cascade In VGA Only"},
    {131, {1, 18, 10}, "Tally"},
    {131, {1, 18, 14}, "Analog Clock / Screen Logo"},
    {131, {1, 18, 19}, "TEQ Setup"},
    {131, {1, 18, 24}, "TSL"},
    {131, {1, 18, 27}, "VGA Auto Setting"},
    {131, {1, 18, 28}, "VGA Auto Detect"},
    {131, {1, 18, 29}, "VGA Auto Detect ( Gain )"},
    {131, {1, 18, 36}, "Composite Black Level"},
    {131, {1, 18, 38}, "Frame Memory Status"},
    {131, {1, 18, 40}, "HDCP Detection"},
    {131, {2, 0}, "Layout 1 (Default 2x2)"},
    {131, {2, 1}, "Layout 2 (Default 16:9)"},
    {131, {2, 2}, "Layout 2 (Default Others)"},
    {131, {2, 4}, "Layout 3 (Split Screen)"},
    {131, {2, 6}, "Layout 4 (Full Screen)"},
    {131, {2, 8}, "Layout 5 (Vga Router)"},
    {131, {2, 10}, "Layout 6 (Briefing)"},
    {131, {2, 12}, "Layout 7 (Group)"},
    {131, {2, 14}, "Layout 8 (Dual Monitor)"},
    {131, {3, 4}, "Update Signal Type / Format"},
    {131, {3, 5}, "Module Signal State"},
    {131, {3, 7}, "Backup All Information"},
    {131, {3, 9}, "Restore Module Information"},
    {457, {1, 6}, "System Parameter"},
    {457, {1, 8}, "Module Parameter"},
    {457, {1, 6, 11}, "Set Default Layout"},
    {458, {1, 6}, "System Parameter"},
    {458, {1, 8}, "Module Parameter"},
    {458, {1, 6, 10}, "Set Default Layout"},
    {458, {1, 8, 11}, "Window Size"},
    {459, {1, 6}, "Module Parameter"},
    {459, {1, 8}, "Import ( .txt)"},
    {459, {1, 6, 9}, "Map Structure"},
    {459, {1, 6, 11}, "IP Address"},
    {460, {1, 6}, "Module Parameter"},
    {460, {1, 8}, "Export ( .txt)"},
    {460, {1, 6, 5}, "Map Structure"},
};

// Holds no state of its own; each row runs as a separate test that loads its menu afresh, so one
// wrong position does not hide the others.
class MenuPositions : public ::testing::TestWithParam<PositionCase> {};

TEST_P(MenuPositions, HoldTheNamedEntry) {
    const PositionCase& c = GetParam();
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(c.menu));
    CMenu* at = &menu;
    // Stops one short of the end, since the last position names an entry and not a submenu to
    // open. For {1, 14, 5} it opens 1 and 14 and leaves 5 for the text check; a path of one number
    // skips the loop and reads the bar itself.
    for (size_t i = 0; i + 1 < c.path.size(); ++i) {
        at = at->GetSubMenu(c.path[i]);
        // Has to be fatal: the next step calls through this pointer. The step printed is the index
        // into the path, not the menu position.
        ASSERT_NE(at, nullptr) << "no submenu at step " << i;
    }
    EXPECT_EQ(at->GetMenuString(UINT(c.path.back()), MF_BYPOSITION), c.text);
}

INSTANTIATE_TEST_SUITE_P(MainMenus, MenuPositions, ::testing::ValuesIn(kPositions),
                         [](const ::testing::TestParamInfo<PositionCase>& p) { return PathName(p.param); });

// Commands the Parts address by id sit in the menus they name.
TEST(MainMenus, CommandsByIdWhereThePartsPutThem) {
    // Rows looked up by command id, with no path. They prove that the menu holds the command under
    // this text, not which submenu it sits in, and they survive a reordering of entries.
    struct Case {
        UINT menu, id;
        const char* text;
    } cases[] = {
        {131, 32772, "Open Option Menu"},
        {131, 32808, "Dock Option Menu"},
        {131, 32837, "About"},
        {131, 32813, "Read BIOS Version"},
        {131, 32824, "NTSC"},
        {131, 32825, "PAL"},
        {131, 32817, "Set Output Mode"},
        {131, 33126, "All FWHWInfo"},
        {457, 32862, "Layout 2 (Briefing)"},
        {458, 33339, "25 %"},
        {458, 33341, "100 %"},
        {458, 33346, "Background Picture"},
        {459, 33367, "Video Channel A"},
        {459, 33348, "Color Bar"},
        {459, 33097, "Label (ANSI)"},
        {459, 33070, "BMP Label (Unicode)"},
        {459, 33098, "Label (ANSI)"},
        {459, 33071, "BMP Label (Unicode)"},
        {460, 33373, "DVI Loop Out"},
        {460, 33366, "RGB444"},
        {457, 32772, "Open Option Menu"},
        {460, 32808, "Dock Option Menu"},
    };
    for (const Case& c : cases) {
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(c.menu));
        // All rows share one test, so the menu number and id are printed to tell which one failed;
        // a mismatch does not stop the rows after it.
        EXPECT_EQ(menu.GetMenuString(c.id, MF_BYCOMMAND), c.text) << c.menu << " " << c.id;
    }
    CMenu m131;
    ASSERT_TRUE(m131.LoadMenu(131));
    EXPECT_TRUE(m131.GetMenuState(33216, MF_BYCOMMAND) & MF_GRAYED); // Copy Module Preset
    // The Brennic menus carry no special screen layout.
    for (UINT number : {459u, 460u}) {
        CMenu m;
        ASSERT_TRUE(m.LoadMenu(number));
        // kMenuFailed is the answer when no entry has the id, so this equality asserts that the
        // command is absent.
        EXPECT_EQ(m.GetMenuState(32861, MF_BYCOMMAND), kMenuFailed);
    }
}

TEST(ContextMenus, CanvasAndClockPopups) {
    CMenu canvas;
    ASSERT_TRUE(canvas.LoadMenu(337));
    // The loaded resource is a bar, and the popup with the real entries is its first item.
    CMenu* popup = canvas.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuString(0, MF_BYPOSITION), "Group Layout");
    EXPECT_EQ(popup->GetMenuItemID(1), 33142u);
    EXPECT_EQ(popup->GetSubMenu(0)->GetMenuItemCount(), 12u);
    CMenu clock;
    ASSERT_TRUE(clock.LoadMenu(347));
    CMenu* items = clock.GetSubMenu(0);
    ASSERT_NE(items, nullptr);
    // Expected ids by position. kMenuFailed stands for an entry that opens a submenu and so has no
    // command id (position 1, opened further down), and 0 for a separator (positions 2 and 6).
    const UINT ids[] = {33049, kMenuFailed, 0, 33106, 33112, 33111, 0, 33147};
    // The loop below looks at eight positions only, so the count is what catches an extra entry at
    // the end.
    ASSERT_EQ(items->GetMenuItemCount(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(items->GetMenuItemID(i), ids[i]) << i;
    EXPECT_EQ(items->GetSubMenu(1)->GetMenuItemID(0), 33109u);
    EXPECT_EQ(items->GetSubMenu(1)->GetMenuItemID(1), 33110u);
}

TEST(Accelerators371, KeysOfTheWindow) {
    CAccelerators table;
    ASSERT_TRUE(table.Load(371));
    // Modifiers are part of the match: '1' gives 33187 with Ctrl, 33197 with Ctrl+Alt and nothing
    // when pressed alone.
    struct Key {
        UINT vk;
        bool ctrl, alt, shift;
        // 0 means that no accelerator matches, as the last two rows expect.
        UINT id;
    } keys[] = {
        {'1', true, false, false, 33187},    {'9', true, false, false, 33195},
        {'0', true, false, false, 33196},    {'1', true, true, false, 33197},
        {'5', true, true, false, 33201},     {kLeft, false, false, false, 33155},
        {kUp, false, false, false, 33156},   {kRight, false, false, false, 33157},
        {kDown, false, false, false, 33158}, {kDown, true, false, false, 33159},
        {kUp, true, false, false, 33160},    {kF1, true, false, false, 33177},
        {kF2, true, false, false, 33176},    {kF3, true, false, false, 33178},
        {kF9, true, false, false, 33184},    {kF1, true, false, true, 1732},
        {'1', false, false, false, 0},       {'6', true, true, false, 0},
    };
    // Only the key code is printed on failure, in decimal, so the three rows for '1' all show 49;
    // the expected id tells them apart.
    for (const Key& k : keys)
        EXPECT_EQ(table.Translate(k.vk, k.ctrl, k.alt, k.shift), k.id) << k.vk;
}

TEST(Bitmaps, SwatchesAndLayoutPictures) {
    // Both ends are included, ten bitmaps in all, each required to be 15 by 11 pixels.
    for (UINT n = 229; n <= 238; ++n) {
        CBitmap b;
        ASSERT_TRUE(b.LoadBitmap(n)) << n;
        EXPECT_EQ(b.GetSize().cx, 15);
        EXPECT_EQ(b.GetSize().cy, 11);
    }
    // These two only have to load; their size is not checked.
    for (UINT n : {227u, 228u}) {
        CBitmap b;
        EXPECT_TRUE(b.LoadBitmap(n)) << n;
    }
}

} // namespace

} // namespace menu_resources_tests
