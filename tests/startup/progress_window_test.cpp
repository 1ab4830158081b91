/*
 * Checks the progress dialog and the initializing notice by creating real windows and reading
 * their controls back. The index given to D_Progress selects the caption and the layout: 34 and 36
 * add a hint line, 38 widens the window, and index 1 serves as the plain layout the others are
 * measured against. Once a window exists, the bar is driven by kMsgProgressWindow, with a value in
 * the first parameter and an operation in the second, sent directly or posted from another thread.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ctrl_zol/private_messages.h"
#include "guikit/gui_kit.h"
#include "moduledb/image_geometry.h"
#include "platform/clock.h"
#include "startup/progress_window.h"

namespace progress_window_tests {

namespace {

// GetWindowRect gives screen coordinates; converting them to the dialog's client area lets
// controls of two dialogs be compared wherever the windows stand. The id must exist in the dialog,
// as the GetDlgItem result is used unchecked.
RECT InDialog(CWnd& dialog, int id) {
    RECT r;
    dialog.GetDlgItem(id)->GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    return r;
}

// The position in the table is the dialog index, so the order matters. Index 12 has an empty
// caption, and 8 and 20 share the same text.
const char* const kExpected[39] = {
    "Detecting Module",
    "Loading Preview !!",
    "Connect To Module And Download Preset Files!!",
    "Upload Preset Files to Module And Close Program !!",
    "Update BIOS !!",
    "Delete System.agi And Refresh Module.sys !!",
    "Update System.agi, Module.sys and Preset File !!",
    "Update FPGA MB Digital Clock!!",
    "Update FPGA UB!!",
    "Update Font, Table!!",
    "Update Boot Logo!!",
    "Update ExData!!",
    "",
    "Delete All File In Flash!!",
    "Update Clock Background BMP!!",
    "Update FPGA MB Analog Clock!!",
    "Update Screen Logo!!",
    "Download Screen Logo!!",
    "Update FPGA MB!!",
    "Update FPGA UB-B!!",
    "Update FPGA UB!!",
    "Update gm1601 !!",
    "Check IP!!",
    "Update Module.sys!!",
    "Update System Files to Flash!!",
    "Update Module.sys And System Files!!",
    "Closure Quillon-G!!",
    "Update Meter Background BMP!!",
    "Update RUV8001U MCU!!",
    "Update AX11015 Bootloader!!",
    "Update AX11015 Firmware!!",
    "Update Ostrell4U1v CPLD!!",
    "Sync. Module -> PC!!",
    "Update Halvard-2x2V CPLD!!",
    "Updating Halvard-4H CPLD!!",
    "Update Background Picture!!",
    "Updating Halvard-2H2U CPLD!!",
    "Update Brennic-C-A EPF",
    "Copy File",
};

// The trailing space counts, because the control text is compared exactly.
const char* kHint = "Be sure the number 2 and 3 dip switches have been pushed downward to the ON position. ";

// The strict comparisons let rectangles touch: one ending at 20 and another starting at 20 do not
// overlap.
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

TEST(Progress, EveryCaptionByIndex) {
    // Runs one step past both ends of the table, so -1 and 39 cover indexes without a caption.
    for (int index = -1; index <= 39; ++index) {
        D_Progress p(nullptr, index);
        ASSERT_TRUE(p.Create());
        // Also guards the lookup below: kExpected is read only for 0 to 38, and other indexes must
        // give an empty caption.
        const bool inTable = index >= 0 && index <= 38;
        EXPECT_EQ(p.GetDlgItemText(1013), inTable ? kExpected[index] : "") << index;
        const bool hint = index == 34 || index == 36;
        const char* second = index == 0 || index == 2 ? "Waiting..." : hint ? kHint : "";
        EXPECT_EQ(p.GetDlgItemText(1014), second) << index;
        EXPECT_EQ(p.GetDlgItem(1015)->IsWindowVisible(), hint ? TRUE : FALSE) << index;
        EXPECT_EQ(p.GetDlgItemText(1015), hint ? "If not, do it now!" : "") << index;
        EXPECT_EQ(p.GetDlgItem(2262)->IsWindowVisible(), index == 38 ? FALSE : TRUE) << index;
        if (index == 0) guikit::SaveScreenshot(&p, "progress_0_detecting");
        p.DestroyWindow();
    }
    EXPECT_GT(G_ScreenWidth, 0);
    EXPECT_GT(G_ScreenHeight, 0);
}

TEST(Progress, HintLayoutStacksThreeLinesAboveTheBar) {
    D_Progress plain(nullptr, 1), hint(nullptr, 34);
    ASSERT_TRUE(plain.Create());
    ASSERT_TRUE(hint.Create());
    RECT a, b;
    plain.GetWindowRect(&a);
    hint.GetWindowRect(&b);
    // The extra 30 units of height go with the third line, which sits 6 below the second and 6
    // above the bar.
    EXPECT_EQ(b.Height(), a.Height() + 30);
    EXPECT_EQ(b.Width(), a.Width());
    const RECT status = InDialog(hint, 1013), second = InDialog(hint, 1014), third = InDialog(hint, 1015),
               bar = InDialog(hint, 1316);
    EXPECT_EQ(third.top, second.bottom + 6);
    EXPECT_EQ(bar.top, third.bottom + 6);
    EXPECT_EQ(third.left, second.left);
    EXPECT_EQ(bar.Height(), InDialog(plain, 1316).Height());
    EXPECT_FALSE(Overlap(status, second));
    EXPECT_FALSE(Overlap(second, third));
    EXPECT_FALSE(Overlap(third, bar));
    RECT client;
    hint.GetClientRect(&client);
    // Both values are in client coordinates, so this shows that the bar was not pushed below the
    // window's visible area.
    EXPECT_LE(bar.bottom, client.bottom);
    EXPECT_EQ(hint.Control<CStatic>(1014)->GetAlignment(), SS_LEFT);
    EXPECT_EQ(plain.Control<CStatic>(1014)->GetAlignment(), SS_CENTER);
    guikit::SaveScreenshot(&hint, "progress_34_hint");
}

TEST(Progress, CopyLayoutWidensWindowLineAndBar) {
    D_Progress plain(nullptr, 1), copy(nullptr, 38);
    ASSERT_TRUE(plain.Create());
    ASSERT_TRUE(copy.Create());
    RECT a, b;
    plain.GetWindowRect(&a);
    copy.GetWindowRect(&b);
    EXPECT_EQ(b.Width(), a.Width() + 50);
    EXPECT_EQ(b.Height(), a.Height());
    // The text line gains 90 while the window gains 50, so it takes 40 more than the added width;
    // control 2262 is hidden in this layout.
    EXPECT_EQ(InDialog(copy, 1014).Width(), InDialog(plain, 1014).Width() + 90);
    EXPECT_EQ(InDialog(copy, 1316).Width(), InDialog(plain, 1316).Width() + 50);
    EXPECT_FALSE(copy.GetDlgItem(2262)->IsWindowVisible());
    copy.SetDlgItemText(1014, "/srv/quillon/Korvane_ZOL/Backup/IP192.168.0.100/ZOL-8000_ID1/Latest");
    // Operation 0 sets the range to 0 through 10, then operation 1 moves the bar to 7, so the
    // screenshot shows it partly filled.
    copy.SendMessage(ctrl_zol::kMsgProgressWindow, 10, 0);
    copy.SendMessage(ctrl_zol::kMsgProgressWindow, 7, 1);
    guikit::SaveScreenshot(&copy, "progress_38_copy");
}

TEST(Progress, OperationsPostedFromAWorkerThread) {
    D_Progress p(nullptr, 2);
    ASSERT_TRUE(p.Create());
    // The start time is set 5000 ms back, so the elapsed time is already 5 seconds without
    // waiting.
    SetProgressRelayClock({"Uploading ... ", GetTickCount() - 5000});
    auto* bar = p.Control<CProgressCtrl>(1316);
    // The worker gets only the window handle and posts to it; the dialog object and its controls
    // are touched on this thread alone.
    const HWND h = p.GetSafeHwnd();
    std::thread worker([h] {
        PostMessage(h, ctrl_zol::kMsgProgressWindow, 100, 0);
        PostMessage(h, ctrl_zol::kMsgProgressWindow, 40, 1);
    });
    worker.join();
    // Joining the worker proves only that the messages were posted, so the test waits for their
    // effect. The range message was posted first, so once the position is 40 the range can be read
    // without another wait.
    ASSERT_TRUE(guikit::WaitFor([&] { return bar->GetPos() == 40; }));
    int lo = -1, hi = -1;
    bar->GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);

    // Operation 2 moves the bar like operation 1 and also writes the relay clock's prefix and the
    // elapsed seconds into 1014.
    std::thread second([h] { PostMessage(h, ctrl_zol::kMsgProgressWindow, 60, 2); });
    second.join();
    ASSERT_TRUE(guikit::WaitFor([&] { return bar->GetPos() == 60; }));
    const std::string line = p.GetDlgItemText(1014);
    // Six seconds is accepted too, since the steps above may carry the clock past the next full
    // second.
    EXPECT_TRUE(line == "Uploading ... 5 seconds" || line == "Uploading ... 6 seconds") << line;

    EXPECT_EQ(p.SendMessage(ctrl_zol::kMsgProgressWindow, 10, 3), 1); // other operations change nothing
    EXPECT_EQ(bar->GetPos(), 60);
    // Setting the range again also rewinds the bar, here from 60 to 0, although 60 would still fit
    // in 0 to 100.
    EXPECT_EQ(p.SendMessage(ctrl_zol::kMsgProgressWindow, 100, 0), 1);
    EXPECT_EQ(bar->GetPos(), 0);
    guikit::SaveScreenshot(&p, "progress_2_connect");
}

TEST(Progress, FitTextLeftAlignsOnlyATextWiderThanTheLine) {
    D_Progress p(nullptr, 0);
    ASSERT_TRUE(p.Create());
    p.FitText("Waiting...");
    EXPECT_EQ(p.Control<CStatic>(1014)->GetAlignment(), SS_CENTER);
    // 200 wide letters overflow the line, which switches the alignment from centred to left.
    p.FitText(std::string(200, 'W'));
    EXPECT_EQ(p.Control<CStatic>(1014)->GetAlignment(), SS_LEFT);
}

TEST(InitializingNotice, TextByKind) {
    // The second argument picks the text: 0 for initializing, 1 for reading the firmware version.
    D_InitializingNotice init(nullptr, 0), version(nullptr, 1);
    ASSERT_TRUE(init.Create());
    ASSERT_TRUE(version.Create());
    EXPECT_EQ(init.GetDlgItemText(1013), "Initializing ZOL Module!!");
    EXPECT_EQ(version.GetDlgItemText(1013), "Read Firmware Version!!");
    EXPECT_TRUE(init.IsWindowVisible());
    guikit::SaveScreenshot(&init, "initializing_notice");
    guikit::SaveScreenshot(&version, "initializing_notice_version");
}

} // namespace progress_window_tests
