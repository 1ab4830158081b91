// "Background Color" over an emulated product-mode-3 module: the bars and texts of the record's
// colour, the swatch's pixels, the keying block OK sends (decoded with Python's struct, the colour
// checked against Pillow's RGB 5-6-5 reading) and a Cancel that sends nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "crop_dialog_fixture.h"
#include "output/background_color.h"

namespace output_dialogs::background_color_tests {
namespace {

using D = D_BackgroundColor;
constexpr int kId = 2;

class BackgroundColor : public OutputDialogs {
  protected:
    void SetUp() override {
        OutputDialogs::SetUp();
        G_ProductMode = 3;
        G_V.G_nID = kId;
        Module({17, 0x79, 0x20100101}, kId);
    }
    static troi& Key() { return G_Module[kLink][kId].B_Image[0][0].I_ROI; }
    INT_PTR Open(const std::function<void(D&)>& script) {
        D dialog(nullptr);
        return Run<D>(dialog, script);
    }
    static std::vector<std::string> Texts(D& d) {
        return {d.GetDlgItemText(D::IDC_RED_TEXT), d.GetDlgItemText(D::IDC_GREEN_TEXT),
                d.GetDlgItemText(D::IDC_BLUE_TEXT)};
    }
    static std::vector<int> Bars(D& d) {
        return {d.m_RedBar.GetScrollPos(), d.m_GreenBar.GetScrollPos(), d.m_BlueBar.GetScrollPos()};
    }
    // The keying-block frames (type 38) the module received, their data after 0x82 0x26.
    static std::vector<std::vector<uint8_t>> Blocks() {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : Frames())
            if (f.data.size() >= 2 && f.data[0] == 0x82 && f.data[1] == 38)
                out.emplace_back(f.data.begin() + 2, f.data.end());
        return out;
    }
};

TEST_F(BackgroundColor, AllBitsOpenAtTheTopOfEachBar) {
    Key().SetWord(D::kColourWord, 0xFFFF);
    Open([&](D& d) {
        EXPECT_EQ(Bars(d), (std::vector<int>{31, 63, 31}));
        EXPECT_EQ(Texts(d), (std::vector<std::string>{"255", "255", "255"}));
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(BackgroundColor, RedBitsPreviewAsCutValues) {
    Key().SetWord(D::kColourWord, 0xF800);
    Open([&](D& d) {
        EXPECT_EQ(Bars(d), (std::vector<int>{31, 0, 0}));
        guikit::ProcessEvents(30);
        const QImage shot = guikit::Grab(&d);
        RECT r{};
        d.GetDlgItem(D::IDC_PREVIEW)->GetWindowRect(&r);
        d.ScreenToClient(&r);
        EXPECT_EQ(guikit::PixelAt(shot, (r.left + r.right) / 2, (r.top + r.bottom) / 2), RGB(254, 0, 0));
        guikit::SaveScreenshot(&d, "background_color");
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(BackgroundColor, TextsRoundAndCancelSendsNothing) {
    Key().SetWord(D::kColourWord, 0);
    Open([&](D& d) {
        DropThumb(d, D::IDC_GREEN_BAR, 32);
        DropThumb(d, D::IDC_RED_BAR, 16);
        EXPECT_EQ(Texts(d), (std::vector<std::string>{"132", "130", "0"}));
        link.emu->ClearRecords();
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_TRUE(Blocks().empty());
    EXPECT_EQ(Key().Word(D::kColourWord), 0);
}

// OK without a change still sends the block once; pure red packs as 00 F8, which Pillow reads as red.
TEST_F(BackgroundColor, OKSendsTheKeyingBlockWithTheColour) {
    troi& key = Key();
    key.on = 1;
    for (int w = 0; w < 8; ++w)
        key.SetWord(w, static_cast<WORD>(1000 * (w + 1)));
    key.SetWord(D::kColourWord, 0x1234);
    Open([&](D& d) { guikit::Click(&d, IDOK); });
    ASSERT_EQ(Blocks().size(), 1u);
    Open([&](D& d) {
        DropThumb(d, D::IDC_RED_BAR, 31);
        DropThumb(d, D::IDC_GREEN_BAR, 0);
        DropThumb(d, D::IDC_BLUE_BAR, 0);
        guikit::Click(&d, IDOK);
    });
    const auto blocks = Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    const std::vector<uint8_t>& b = blocks[0];
    ASSERT_GE(b.size(), 19u);
    std::string list;
    for (size_t k = 0; k < 19; ++k)
        list += std::to_string(b[k]) + ",";
    EXPECT_EQ(PythonOutput("import struct\nprint(struct.unpack('<B4H4HH', bytes([" + list + "])))"),
              "(1, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 63488)\n");
    // Pillow reads the two bytes as RGB 5-6-5, little-endian, red in the high bits.
    EXPECT_EQ(PythonOutput("from PIL import Image\nprint(Image.frombytes('RGB', (1, 1), bytes([" +
                           std::to_string(b[17]) + ", " + std::to_string(b[18]) +
                           "]), 'raw', 'BGR;16').getpixel((0, 0)))"),
              "(255, 0, 0)\n");
    EXPECT_EQ(b[17], 0x00);
    EXPECT_EQ(b[18], 0xF8);
    EXPECT_EQ(key.Word(D::kColourWord), 0xF800);
}

} // namespace
} // namespace output_dialogs::background_color_tests
