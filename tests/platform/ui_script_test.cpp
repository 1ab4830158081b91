// The UI script's dialog answers: a text put into a control before the click, recorded in the log,
// and a dialog whose steps end without a click cancelled.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/temp_dir.h"
#include "platform/ddx.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/ui_script.h"
#include "platform/user_dialogs.h"

namespace ui_script_tests {

namespace {

const char* kNamed = R"(
dialog 9231
  size 160 60
  caption "Named"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
  control 10 edit "" 7 7 140 12
  control 11 edit "" 7 22 140 12
  control 1 defbutton "OK" 40 40 50 14 group
  control 2 button "Cancel" 100 40 50 14
end
)";

struct Named : CDialog {
    Named() : CDialog(9231) {}
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 10, first);
        DDX_Text(pDX, 11, second);
    }
    std::string first = "old", second = "kept";
};

class UiScriptDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        static const bool loaded = [] {
            std::string error;
            AddDialogTemplates(ParseDialogTemplates(kNamed, &error));
            EXPECT_EQ(error, "");
            return true;
        }();
        (void)loaded;
    }
    void TearDown() override {
        SetUserDialogAnswerer({});
        CDialog::SetModalObserver(nullptr);
        unsetenv("QUILLON_UI_SCRIPT");
        unsetenv("QUILLON_UI_LOG");
    }
    void Install(const std::string& script) {
        std::ofstream(dir.path() + "/script.txt") << script;
        setenv("QUILLON_UI_SCRIPT", (dir.path() + "/script.txt").c_str(), 1);
        setenv("QUILLON_UI_LOG", (dir.path() + "/ui.log").c_str(), 1);
        ASSERT_TRUE(InstallUiScriptFromEnvironment());
    }
    std::string Log() const {
        std::ifstream f(dir.path() + "/ui.log");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    TempDir dir;
};

TEST_F(UiScriptDialogs, ATextLineFillsTheControlBeforeTheClick) {
    Install("dialog 9231 text 10 Show  two.N0G\ndialog 9231 1\n");
    Named d;
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.first, "Show  two.N0G") << "the text runs to the line's end, inner spaces kept";
    EXPECT_EQ(d.second, "kept");
    EXPECT_NE(Log().find("dialog 9231 text 10 Show  two.N0G\n"), std::string::npos) << Log();
}

// The steps of one opening end at its click; the next opening takes the next steps, and an opening
// with only text steps left is cancelled.
TEST_F(UiScriptDialogs, EachOpeningTakesTheStepsUpToItsClick) {
    Install("dialog 9231 text 11 first\ndialog 9231 1\ndialog 9231 text 10 second\n");
    Named a;
    EXPECT_EQ(a.DoModal(), IDOK);
    EXPECT_EQ(a.first, "old");
    EXPECT_EQ(a.second, "first");
    Named b;
    EXPECT_EQ(b.DoModal(), IDCANCEL);
    EXPECT_EQ(b.first, "old") << "a cancelled dialog exchanges nothing";
    EXPECT_NE(Log().find("dialog 9231 text 10 second"), std::string::npos) << Log();
}

} // namespace

} // namespace ui_script_tests
