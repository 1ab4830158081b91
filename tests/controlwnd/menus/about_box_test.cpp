/*
 * Opens the About box as a real modal dialog and checks its texts and the size, place and pixels
 * of its logo. The logo is found by a relative name, so each test works inside its own temporary
 * folder as the current directory. A test puts a picture, a broken file or nothing there, then Run
 * opens the box, hands it to the test's checks and closes it with OK.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "common/temp_dir.h"
#include "controlwnd/about_box.h"
#include "guikit/gui_kit.h"

namespace about_box_tests {

namespace {

// Runs the About box in a folder holding (or not) "BMPLOGO.bmp"; `check` sees it open.
class AboutBox : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(getcwd(saved, sizeof saved));
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
    }
    // Leaves the folder before the dir member is destroyed, and gives later tests in this process
    // their old working directory back.
    void TearDown() override { ASSERT_EQ(chdir(saved), 0); }

    // A BMP written by Pillow: red left half, blue right half.
    void WriteLogo(int width, int height) {
        const std::string script = "from PIL import Image\n"
                                   "w, h = " +
                                   std::to_string(width) + ", " + std::to_string(height) +
                                   "\n"
                                   "im = Image.new('RGB', (w, h), (0, 0, 255))\n"
                                   "im.paste((255, 0, 0), (0, 0, w // 2, h))\n"
                                   "im.save('BMPLOGO.bmp')\n";
        std::ofstream(dir.file("logo.py")) << script;
        // Both the script and the picture have relative names, so this works only after SetUp has
        // changed the directory.
        ASSERT_EQ(std::system((std::string(DEBIAN_PYTHON) + " logo.py").c_str()), 0);
    }

    void Run(const std::function<void(D_About&)>& check) {
        // A new dialog for each run, so no logo state carries over from one picture to the next.
        D_About about(nullptr);
        EXPECT_EQ(guikit::RunModal(about,
                                   [&](CDialog& d) {
                                       check(static_cast<D_About&>(d));
                                       // Clicked even when the check returns early, since a return
                                       // there leaves only the check; without the click the modal
                                       // loop would not end with IDOK.
                                       guikit::Click(&d, IDOK);
                                   }),
                  IDOK);
    }

    TempDir dir;
    char saved[4096] = {};
};

} // namespace

TEST_F(AboutBox, ThreeTextsAndNoLogoWithoutTheFile) {
    Run([](D_About& d) {
        EXPECT_EQ(d.GetWindowText(), "About ");
        EXPECT_EQ(d.GetDlgItemText(1745), "Module Controller");
        EXPECT_EQ(d.GetDlgItemText(1746), "Quillon-G - V1.04");
        EXPECT_EQ(d.GetDlgItemText(1747), "2014 / 06 / 13");
        EXPECT_EQ(d.m_bLogoLoaded, 0);
        guikit::SaveScreenshot(&d, "about_no_logo");
    });
}

TEST_F(AboutBox, LogoIsShown160WideOnTheLeftHalf) {
    // The height follows the width scaled to 160: 240 * 160 / 320 = 120, 768 * 160 / 1024 = 120,
    // and the small picture grows to 300 * 160 / 100 = 480.
    const struct {
        int width, height, shownHeight;
    } cases[] = {{320, 240, 120}, {1024, 768, 120}, {100, 300, 480}};
    for (const auto& c : cases) {
        WriteLogo(c.width, c.height);
        Run([&](D_About& d) {
            EXPECT_EQ(d.m_bLogoLoaded, 1);
            EXPECT_TRUE(d.HasPicture());
            EXPECT_EQ(d.m_nLogoWidth, 160);
            EXPECT_EQ(d.m_nLogoHeight, c.shownHeight) << c.width << "x" << c.height;
            RECT client;
            d.GetClientRect(&client);
            const POINT at = d.LogoOrigin();
            // Centred in the left half: a client width of 600 would give (300 - 160) / 2 = 70.
            EXPECT_EQ(at.x, (client.Width() / 2 - 160) / 2);
            EXPECT_EQ(at.y, (client.Height() - c.shownHeight) / 2);
            if (c.shownHeight > client.Height()) return; // the tall logo overflows the box, as it should
            const QImage shot = guikit::Grab(&d);
            // Offsets 5 and 154 lie near the two ends of the 160 columns, one in the red half (0
            // to 79) and one in the blue (80 to 159). Offsets -2 and 162 fall just outside, so a
            // wider or shifted logo fails.
            EXPECT_EQ(guikit::PixelAt(shot, at.x + 5, at.y + 5), RGB(255, 0, 0));
            EXPECT_EQ(guikit::PixelAt(shot, at.x + 154, at.y + c.shownHeight - 5), RGB(0, 0, 255));
            EXPECT_NE(guikit::PixelAt(shot, at.x - 2, at.y + 5), RGB(255, 0, 0));
            EXPECT_NE(guikit::PixelAt(shot, at.x + 162, at.y + 5), RGB(0, 0, 255));
            if (c.width == 320) guikit::SaveScreenshot(&d, "about_logo");
        });
    }
}

TEST_F(AboutBox, ANarrowBoxStartsTheLogoLeftOfItsClientArea) {
    WriteLogo(320, 240);
    Run([](D_About& d) {
        RECT r;
        d.GetWindowRect(&r);
        // A client area at most 300 wide has a half of at most 150, so the origin is (150 - 160) /
        // 2 = -5 or further left.
        d.MoveWindow(r.left, r.top, 300, r.Height());
        RECT client;
        d.GetClientRect(&client);
        EXPECT_LT(client.Width(), 320);
        EXPECT_EQ(d.LogoOrigin().x, (client.Width() / 2 - 160) / 2);
        EXPECT_LT(d.LogoOrigin().x, 0);
    });
}

TEST_F(AboutBox, AFileThePictureLoaderRejectsShowsOnlyTheTexts) {
    // Long enough to hold BMP headers but without the "BM" signature. The loaded flag is still 1,
    // so only HasPicture tells whether there is an image to draw.
    std::ofstream(dir.file("BMPLOGO.bmp"), std::ios::binary) << std::string(80, 'x');
    Run([](D_About& d) {
        EXPECT_EQ(d.m_bLogoLoaded, 1);
        EXPECT_FALSE(d.HasPicture());
        EXPECT_EQ(d.GetDlgItemText(1745), "Module Controller");
    });
    std::ofstream(dir.file("BMPLOGO.bmp"), std::ios::binary | std::ios::trunc) << "BM";
    Run([](D_About& d) {
        EXPECT_EQ(d.m_bLogoLoaded, 1); // too short for a header: nothing to draw
        EXPECT_FALSE(d.HasPicture());
    });
}

} // namespace about_box_tests
