// The connection-lost notice: its text and caption by kind, and its picture.
#include <gtest/gtest.h>

#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "params/connection_lost.h"

namespace connection_lost_tests {
namespace {

struct NoticeCase {
    const char* name;
    int kind, link, id;
    const char* caption;
    const char* text;
};

class ConnectionLost : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(ConnectionLost, ShowsTheTextAndCaptionOfItsKind) {
    const NoticeCase& c = GetParam();
    D_ConnectionLost notice(nullptr, c.kind, c.link, c.id);
    std::string caption, text;
    const INT_PTR result = guikit::RunModal(notice, [&](CDialog& d) {
        caption = d.GetWindowText();
        text = d.GetDlgItemText(1320);
        guikit::SaveScreenshot(&d, std::string("connection_lost_") + c.name);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ConnectionLost,
    ::testing::Values(NoticeCase{"IPEnded", 1, 3, 4, "WARNING",
                                 "IP connection terminated, please try again."},
                      NoticeCase{"SerialModule", 2, 3, 0, "WARNING", "Can not Connect to COM 3 ID 1"},
                      NoticeCase{"SerialLastID", 2, 12, 14, "WARNING", "Can not Connect to COM 12 ID 15"},
                      NoticeCase{"OtherKind", 0, 3, 0, "", "Static"},
                      NoticeCase{"UnknownKind", 7, 3, 0, "", "Static"}),
    [](const auto& run) { return std::string(run.param.name); });

// With its link's address known the IP notice names it on a line of its own, so that the operator of
// several links knows which board is gone.
TEST(ConnectionLostLink, TheIPNoticeNamesTheLinksAddress) {
    G_LinkAddressText[2] = "127.0.0.3";
    D_ConnectionLost notice(nullptr, 1, 2, 0);
    std::string text;
    guikit::RunModal(notice, [&](CDialog& d) {
        text = d.GetDlgItemText(1320);
        guikit::SaveScreenshot(&d, "connection_lost_IPEndedWithAddress");
        guikit::Click(&d, IDOK);
    });
    G_LinkAddressText[2].clear();
    EXPECT_EQ(text, "IP connection terminated, please try again.\n127.0.0.3");
}

} // namespace
} // namespace connection_lost_tests
