// The crop size dialog in product mode 3 over an emulated Brennic module: the keying form (the block
// of type 38, decoded with Python's struct; the full-frame rectangle pulling the window along;
// Default) and the crop form (the 0x78 / 0x79 field order in 0.01 %), the gaps of Update and OK.
#include <string>
#include <vector>

#include "crop_dialog_fixture.h"
#include "moduledb/image_geometry.h"
#include "output/setting_crop_size.h"

namespace output_dialogs::brennic_crop_tests {
namespace {

using D = D_SettingCropSize;
using Bytes = std::vector<uint8_t>;

class BrennicCrop : public OutputDialogs {
  protected:
    void SetUp() override {
        OutputDialogs::SetUp();
        G_ProductMode = 3;
        tmodule& m = Module({17, 0x79, 0x20100101});
        troi& key = m.B_Image[0][0].I_ROI;
        key.on = 1;
        const WORD words[9] = {1000, 2000, 6000, 7000, 500, 600, 7500, 8600, 0xF800};
        for (int w = 0; w < 9; ++w)
            key.SetWord(w, words[w]);
    }
    static troi& Key() { return G_Module[kLink][1].B_Image[0][0].I_ROI; }
    INT_PTR Open(bool keying, const std::function<void(D&)>& script, int image = 0) {
        D dialog(nullptr, image, 0, 0);
        dialog.m_bKeying = keying ? 1 : 0;
        return Run<D>(dialog, script);
    }
    static std::vector<std::string> Edits(D& d) {
        return {d.GetDlgItemText(D::IDC_EDIT_L), d.GetDlgItemText(D::IDC_EDIT_T),
                d.GetDlgItemText(D::IDC_EDIT_R), d.GetDlgItemText(D::IDC_EDIT_B)};
    }
    // The keying blocks (RUV_ANY 38) received: the frame's 19 data bytes after 0x82 0x26.
    static std::vector<Bytes> Blocks() {
        std::vector<Bytes> out;
        for (const auto& f : Frames())
            if (f.data.size() == 21 && f.data[0] == 0x82 && f.data[1] == 38)
                out.emplace_back(f.data.begin() + 2, f.data.end());
        return out;
    }
    // Python's reading of a block as '<B4H4HH'.
    static std::string Decoded(const Bytes& block) {
        std::string list;
        for (uint8_t b : block)
            list += std::to_string(b) + ",";
        return PythonOutput("import struct\nprint(struct.unpack('<B4H4HH', bytes([" + list + "])))");
    }
};

TEST_F(BrennicCrop, KeyingUpdateSendsTheBlockAndKeepsAGapOf10) {
    Open(true, [&](D& d) {
        EXPECT_EQ(d.GetWindowText(), "Setting Crop Size (Keying)");
        EXPECT_EQ(Edits(d), (std::vector<std::string>{"10.00", "20.00", "60.00", "70.00"}));
        EXPECT_FALSE(d.GetDlgItem(D::IDC_MARKERS)->IsWindowVisible());
        EXPECT_TRUE(d.GetDlgItem(D::IDC_DEFAULT)->IsWindowEnabled());
        guikit::SaveScreenshot(&d, "setting_crop_size_keying");
        Type(d, D::IDC_EDIT_L, "50");
        Type(d, D::IDC_EDIT_R, "55");
        Type(d, D::IDC_EDIT_B, "150");
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_UPDATE);
        EXPECT_EQ(Edits(d), (std::vector<std::string>{"50.00", "20.00", "60.00", "100.00"}));
        const auto blocks = Blocks();
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(Decoded(blocks[0]), "(1, 5000, 2000, 6000, 10000, 500, 600, 7500, 8600, 63488)\n");
        EXPECT_EQ(Key().Word(0), 1000) << "Update stores nothing";
        guikit::Click(&d, IDCANCEL);
    });
    // Cancel after a change sends the opening block again.
    const auto blocks = Blocks();
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(Decoded(blocks.back()), "(1, 1000, 2000, 6000, 7000, 500, 600, 7500, 8600, 63488)\n");
}

// L 95 and R 100: the gap of 10 would push R to 105; R stays at 100 and L moves to 90. T 0 and B 5:
// B moves to 10.
TEST_F(BrennicCrop, KeyingUpdateKeepsTheGapInsideTheFrame) {
    Open(true, [&](D& d) {
        Type(d, D::IDC_EDIT_L, "95");
        Type(d, D::IDC_EDIT_R, "100");
        Type(d, D::IDC_EDIT_T, "0");
        Type(d, D::IDC_EDIT_B, "5");
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_UPDATE);
        EXPECT_EQ(Edits(d), (std::vector<std::string>{"90.00", "0.00", "100.00", "10.00"}));
        const auto blocks = Blocks();
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(Decoded(blocks[0]), "(1, 9000, 0, 10000, 1000, 500, 600, 7500, 8600, 63488)\n");
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(BrennicCrop, KeyingOKKeepsAGapOfATenthAndStoresInImage0sBlock) {
    Key().SetWord(1, 1234);
    Open(
        true,
        [&](D& d) {
            EXPECT_EQ(Edits(d)[1], "12.34") << "read exactly";
            Type(d, D::IDC_EDIT_L, "50");
            Type(d, D::IDC_EDIT_R, "55");
            guikit::Click(&d, IDOK);
        },
        2);
    EXPECT_EQ(Key().Word(0), 5000);
    EXPECT_EQ(Key().Word(1), 1234);
    EXPECT_EQ(Key().Word(2), 5500);
    EXPECT_EQ(G_Module[kLink][1].B_Image[0][2].I_ROI.Word(0), 0) << "one block, in image 0";
    ASSERT_EQ(Blocks().size(), 1u);
}

TEST_F(BrennicCrop, AFullFrameKeyPullsTheWindowAlong) {
    tmodule& m = G_Module[kLink][1];
    for (int w = 0; w < 4; ++w)
        Key().SetWord(w, w < 2 ? 0 : 10000);
    Windows();
    Open(true, [&](D& d) {
        EXPECT_EQ(d.m_bKeyFullFrame, 1);
        Type(d, D::IDC_EDIT_L, "25");
        guikit::Click(&d, D::IDC_UPDATE);
        const auto blocks = Blocks();
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(Decoded(blocks[0]), "(1, 2500, 0, 10000, 10000, 2500, 0, 10000, 10000, 63488)\n");
        const RECT& c = m.B_CanvasRect[0];
        const int cw = c.right - (G_LeftOffset + G_RightOffset + c.left);
        const int ch = c.bottom - (G_TopOffset + G_FrameHeight + c.top);
        const RECT r = CanvasRect(Wnd(0));
        EXPECT_EQ(
            std::vector<LONG>({r.left, r.top, r.right - r.left, r.bottom - r.top}),
            std::vector<LONG>({LONG(2500 * 0.0001 * cw), 0, LONG(cw - int(2500 * 0.0001 * cw)), LONG(ch)}));
        guikit::Click(&d, IDOK);
    });
    EXPECT_DOUBLE_EQ(m.B_Image[0][0].I_CropGoalLeftRate, 0.25);
    EXPECT_EQ(Key().Word(4), 2500);
}

TEST_F(BrennicCrop, DefaultWithEnableClearSendsTheFullFrameOff) {
    Open(true, [&](D& d) {
        guikit::Click(&d, D::IDC_ENABLE); // off: sent at once
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_DEFAULT);
        EXPECT_EQ(Edits(d), (std::vector<std::string>{"0.00", "0.00", "100.00", "100.00"}));
        const auto blocks = Blocks();
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(Decoded(blocks[0]), "(0, 0, 0, 10000, 10000, 500, 600, 7500, 8600, 63488)\n");
        EXPECT_EQ(Key().on, 0);
        guikit::Click(&d, IDCANCEL);
    });
}

// The crop form: 0.01 % of the source in the 'x' / 'y' field order (right, bottom, left, top).
TEST_F(BrennicCrop, TheCropGoesOutInHundredthsOfAPercent) {
    tmodule& m = G_Module[kLink][1];
    m.B_Image[0][0].I_IsCrop = 1;
    timage& im = m.B_Image[0][1];
    im.I_CropSourceLeftRate = 1000, im.I_CropSourceTopRate = 500;
    im.I_CropSourceRightRate = 9000, im.I_CropSourceBottomRate = 9500;
    Open(
        false,
        [&](D& d) {
            EXPECT_EQ(Edits(d), (std::vector<std::string>{"10.00", "5.00", "90.00", "95.00"}));
            guikit::SaveScreenshot(&d, "setting_crop_size_brennic_crop");
            Type(d, D::IDC_EDIT_L, "12.5");
            link.emu->ClearRecords();
            guikit::Click(&d, D::IDC_UPDATE);
            const auto crops = FramesOf({0x00, 0x01}, 11);
            ASSERT_EQ(crops.size(), 1u);
            // 55 AA A ~A 0B F4, then 00, image, flags, R, B, L (even), T low byte first.
            EXPECT_EQ(Bytes(crops[0].begin() + 6, crops[0].begin() + 17),
                      (Bytes{0x00, 0x01, 0x01, 0x28, 0x23, 0x1C, 0x25, 0xE2, 0x04, 0xF4, 0x01}));
            guikit::Click(&d, IDOK);
        },
        1);
    EXPECT_DOUBLE_EQ(im.I_CropSourceLeftRate, 1250);
    EXPECT_EQ(m.B_Image[0][0].I_IsCrop, 1);
}

} // namespace
} // namespace output_dialogs::brennic_crop_tests
