// The property sheet: its pages on their child templates, one shown at a time, Apply enabled while a
// page is modified and running the modified pages' OnApply, OK applying and closing, Cancel closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guikit/gui_kit.h"
#include "platform/dialog_template.h"
#include "platform/property_sheet.h"

namespace property_sheet_tests {

namespace {

// The two sizes differ on purpose of the width check: equal page widths then show that the sheet
// resized one of them. Both pages may use control number 100, as each is a window of its own.
const char* kPages = R"(
dialog 9311
  size 120 60
  caption "First"
  style child
  font 8 "MS Sans Serif"
  control 100 edit "" 10 10 60 13 border
end
dialog 9312
  size 160 80
  caption "Second"
  style child
  font 8 "MS Sans Serif"
  control 100 edit "" 10 10 60 13 border
end
)";

// Names of the pages in the order their OnApply ran. All pages share it, so SetUp empties it
// before each test.
std::vector<std::string> g_applied;

// A page that records its calls. With `refuse` set it still enters its name before returning
// false, so a refused attempt is visible in g_applied.
class Page : public CPropertyPage {
  public:
    Page(UINT id, std::string name, bool refuse = false)
        : CPropertyPage(id), name(std::move(name)), refuse(refuse) {}
    BOOL OnApply() override {
        g_applied.push_back(name);
        return !refuse;
    }
    void OnDestroy() { destroyed = true; }
    const MessageMap* GetMessageMap() const override {
        // Names the base class map next to its own entry, so the page keeps the base handling.
        // OnDestroy is reached through this entry, which is how `destroyed` gets set.
        static const MessageMap map{CPropertyPage::GetMessageMap(),
                                    {OnMessage<WM_DESTROY, &Page::OnDestroy>()}};
        return &map;
    }
    std::string name;
    bool refuse;
    bool destroyed = false;
};

class PropertySheet : public ::testing::Test {
  protected:
    // Runs once for the suite, since both tests use the same two template numbers. A parse error
    // stops here with its text.
    static void SetUpTestSuite() {
        std::string error;
        AddDialogTemplates(ParseDialogTemplates(kPages, &error));
        ASSERT_EQ(error, "");
    }
    void SetUp() override { g_applied.clear(); }
    // Dereferences the control at once, so the id must exist in the window.
    static bool Enabled(CWnd& w, UINT id) { return w.GetDlgItem(id)->IsWindowEnabled(); }
};

TEST_F(PropertySheet, ShowsOnePageAtATimeAndAppliesTheModifiedOnes) {
    // Declared before the sheet, which holds their addresses, so they are destroyed after it.
    Page first(9311, "first"), second(9312, "second");
    CPropertySheet sheet("Pages");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    // Lets pending window events run before visibility and sizes are read.
    guikit::ProcessEvents();
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(first.IsWindowVisible());
    EXPECT_FALSE(second.IsWindowVisible());
    RECT a, b;
    first.GetWindowRect(&a);
    second.GetWindowRect(&b);
    EXPECT_EQ(a.Width(), b.Width()) << "every page at the size of the largest";
    EXPECT_FALSE(Enabled(sheet, CPropertySheet::ID_APPLY_NOW));

    // Page buttons are numbered from kFirstPageButton in page order, so + 1 selects index 1.
    guikit::Click(&sheet, CPropertySheet::kFirstPageButton + 1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(second.IsWindowVisible());
    EXPECT_FALSE(first.IsWindowVisible());
    second.SetModified();
    EXPECT_TRUE(Enabled(sheet, CPropertySheet::ID_APPLY_NOW));
    guikit::SaveScreenshot(&sheet, "property_sheet");
    guikit::Click(&sheet, CPropertySheet::ID_APPLY_NOW);
    EXPECT_EQ(g_applied, (std::vector<std::string>{"second"})) << "only the modified page";
    EXPECT_FALSE(second.IsModified());
    EXPECT_FALSE(Enabled(sheet, CPropertySheet::ID_APPLY_NOW));

    first.SetModified();
    second.SetModified();
    guikit::Click(&sheet, IDOK);
    // The list was not cleared: the leading "second" is from Apply, and the other two are from OK,
    // in page order.
    EXPECT_EQ(g_applied, (std::vector<std::string>{"second", "first", "second"}));
    EXPECT_FALSE(sheet.GetSafeHwnd()) << "OK closes the sheet";
    EXPECT_TRUE(first.destroyed && second.destroyed);
}

TEST_F(PropertySheet, APageThatRefusesKeepsTheSheetOpenAndCancelClosesIt) {
    Page first(9311, "first", true), second(9312, "second");
    CPropertySheet sheet("Pages");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    first.SetModified();
    second.SetModified();
    guikit::Click(&sheet, IDOK);
    // The refusal of the first page ends the round: the second is not asked, and both stay
    // modified.
    EXPECT_EQ(g_applied, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(sheet.GetSafeHwnd());
    EXPECT_TRUE(first.IsModified() && second.IsModified());
    guikit::Click(&sheet, IDCANCEL);
    EXPECT_FALSE(sheet.GetSafeHwnd());
    // Still the one entry from OK, so Cancel applied nothing.
    EXPECT_EQ(g_applied.size(), 1u);
}

} // namespace

} // namespace property_sheet_tests
