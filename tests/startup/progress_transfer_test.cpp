// The mirror transfers' progress and messages through the progress window.
#include <gtest/gtest.h>

#include <vector>

#include "platform/user_dialogs.h"
#include "startup/progress_transfer.h"

namespace progress_transfer_tests {

namespace {

// Calls made on the transfer are read back from the window's own controls: status text in 1013,
// file text in 1014, range and position in m_Progress.
TEST(ProgressTransfer, TextsBarAndMessagesReachTheWindow) {
    D_Progress window(nullptr, 2);
    ASSERT_TRUE(window.Create());
    D_ProgressTransfer progress(&window);
    progress.SetStatusText("Download Module IP: 10.0.0.2 / ID:1  Preset Files!!");
    progress.SetFileText("A.GP1");
    progress.SetRange(0, 7);
    progress.SetPos(3);
    progress.Repaint();
    EXPECT_EQ(window.GetDlgItemText(1013), "Download Module IP: 10.0.0.2 / ID:1  Preset Files!!");
    EXPECT_EQ(window.GetDlgItemText(1014), "A.GP1");
    int low = -1, high = -1;
    window.m_Progress->GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 7);
    EXPECT_EQ(window.m_Progress->GetPos(), 3);

    std::vector<UserDialogRequest> asked;
    // Records each request and returns a default answer, so ShowError can be judged by what it
    // asked.
    SetUserDialogAnswerer([&](const UserDialogRequest& r) {
        asked.push_back(r);
        return UserDialogAnswer{};
    });
    progress.ShowError("A.GP1 preset file save data failure", true);
    progress.ShowError("/x/A.GP1\nUnable to read file.", false);
    // The lambda holds asked by reference, so it is replaced before that vector goes out of scope.
    SetUserDialogAnswerer({});
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, "Error");
    EXPECT_EQ(asked[0].text, "A.GP1 preset file save data failure");
    // Masking with 0xF0 leaves only the icon bits; true gives the hand, false the exclamation
    // mark.
    EXPECT_EQ(asked[0].flags & 0xF0, MB_ICONHAND);
    EXPECT_EQ(asked[1].flags & 0xF0, MB_ICONEXCLAMATION);
    window.DestroyWindow();
}

} // namespace

} // namespace progress_transfer_tests
