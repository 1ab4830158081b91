// The group preset preview painted offscreen into an image and read at its pixels: older and newer
// layouts, frame sets, full-screen windows, the smallest windows, clocks, TEQ label boxes, product
// mode 3, the empty cases; and the dialog's screenshot with members of several families.
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QTest>

#include <cstring>
#include <functional>

#include "group_preset_fixture.h"
#include "guikit/gui_kit.h"
#include "moduledb/preset/preset_file_image.h"
#include "moduledb/preset/preset_work_areas.h"
#include "platform/dc.h"
#include "platform/profile_ini.h"
#include "presets/group/open_save_group_file.h"

namespace group_preset_preview_tests {

namespace {

using namespace group_preset_test;
using D = D_OpenSaveGroupFile;

// A pixel still grey after Paint was not touched by DrawPreview; black is the ground the preview
// lays over its own area.
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The preview area: L 10, T 20, so frames start at 13, 23; W 300, H 200.
constexpr RECT kArea{10, 20, 316, 226};

COLORREF At(const QImage& image, int x, int y) {
    return guikit::PixelAt(image, x, y);
}

class GroupPresetPreview : public GroupPresetFixture {
  protected:
    // The base SetUp comes first because it resets the output mode tables that ModeIndexOf
    // searches.
    void SetUp() override {
        GroupPresetFixture::SetUp();
        hd_ = ModeIndexOf(1920, 1080);
    }
    // The base TearDown resets the link's board classes but not its versions, so the ones set by
    // the clock, TEQ and screenshot tests are cleared here; otherwise they would carry over into
    // later tests of the same process.
    void TearDown() override {
        std::memset(G_ZOLNet[kLink].m_BIOSver, 0, sizeof G_ZOLNet[kLink].m_BIOSver);
        std::memset(G_ZOLNet[kLink].m_MBDBIOSver, 0, sizeof G_ZOLNet[kLink].m_MBDBIOSver);
        std::memset(G_ZOLNet[kLink].m_OSDBIOSver, 0, sizeof G_ZOLNet[kLink].m_OSDBIOSver);
        GroupPresetFixture::TearDown();
    }
    // The preview of `name` as the dialog draws it, on a grey ground.
    QImage Paint(D& d, const std::string& name) {
        // These fields are set by hand in place of a user's choice in the list. The module folder
        // follows the current selection, so a test adds its module and sets G_V.G_nID before it
        // calls Paint; the extension and m_isUseFtp are left for the test to set.
        d.m_rcPreview = kArea;
        d.m_strSelectedName = name;
        d.m_strDirectory = DataFolder();
        d.m_strModuleFolder = Mirror(G_V.G_nID, G_V.G_nSID);
        // The image is larger than kArea, which ends before x 316 and y 226, so a margin of grey
        // remains to show whether anything was painted outside.
        QImage image(330, 240, QImage::Format_RGB32);
        image.fill(QColor(128, 128, 128));
        QPainter painter(&image);
        CDC dc(&painter);
        d.DrawPreview(&dc);
        // Painting ends before the image is returned, so no painter is still active on the pixels
        // the test reads.
        painter.end();
        return image;
    }
    // A PC group file naming one member file per module ID.
    void PcGroupFile(const std::string& name, const std::vector<std::pair<int, std::string>>& members) {
        // Only the group file is written here. The member files are written apart, which lets a
        // test name one that does not exist or spell its name in another case.
        const std::string path = DataFolder() + name + ".N0G";
        WritePrivateProfileString("Group Info", "Resolution mode", "1", path.c_str());
        for (const auto& [id, file] : members)
            WritePrivateProfileString(("ID" + std::to_string(id)).c_str(), "Load File Path", file.c_str(),
                                      path.c_str());
    }
    void Run(int mode, const std::function<void(D&)>& script) {
        D d(nullptr, mode);
        // The modal loop ends when the dialog closes, so the click on Cancel has to follow the
        // script. A failed ASSERT inside the script returns from the script alone, and the dialog
        // is still closed.
        guikit::RunModal(d, [&](CDialog& dlg) {
            guikit::ProcessEvents(30);
            script(static_cast<D&>(dlg));
            guikit::Click(&dlg, IDCANCEL);
        });
    }
    // A position in the output mode list, not the code kept in a file; the tests translate it with
    // G_OutputModeCode when they build a preset.
    int hd_ = 0;
    guikit::DialogAnswers answers_;
};

// An older-family file: window v open, full screen or at rates (l, t, r, b), with a source.
struct OlderWindow {
    int v;
    bool fullScreen;
    // Fractions of the output's width and height, 0 to 1; the full-screen windows of these tests
    // leave them at 0.
    double l, t, r, b;
    int source = 0;
};

Bytes OlderPreset(const std::vector<OlderWindow>& windows, int type = 8) {
    // All bytes not set below stay 0, so a window that is not listed is closed. Byte 35 holds the
    // family type, and unlike the newer files no length or CRC is written.
    Bytes file(kPresetFileImageSize, 0);
    file[35] = static_cast<BYTE>(type);
    for (const auto& w : windows) {
        // Window blocks are 80 bytes long from byte 55 on, so window 1 starts at 135 and window 2
        // at 215.
        const std::size_t block = 55 + 80 * static_cast<std::size_t>(w.v);
        file[block + 1] = 1;
        file[block + 3] = w.fullScreen ? 1 : 0;
        file[block + 5] = static_cast<BYTE>(w.source);
        const double rates[4] = {w.l, w.t, w.r, w.b};
        for (int k = 0; k < 4; ++k) {
            // Rates are stored in millionths as 32-bit values, high byte first: 0.25 becomes
            // 250000, or 0x0003D090, written as 00 03 D0 90. The step through int32_t keeps a
            // negative rate well defined, which a direct cast from double to unsigned would not.
            const auto v = static_cast<uint32_t>(static_cast<int32_t>(rates[k] * 1000000));
            for (int i = 0; i < 4; ++i)
                file[block + 36 + 4 * k + i] = static_cast<BYTE>(v >> (24 - 8 * i));
        }
    }
    return file;
}

TEST_F(GroupPresetPreview, OlderWindowsAsFramesInTheirImageColours) {
    Module(0, 8);
    Module(1, 11);
    WriteBytes(DataFolder() + "Wall_0.N08",
               OlderPreset({{0, true, 0, 0, 0, 0}, {1, false, 0.5, 0.25, 0.75, 1.0}}));
    // The file on disk is Wall_1.N0B while the group file names WALL_1.n0b, so the second member's
    // frame appears only if the lookup ignores case.
    WriteBytes(DataFolder() + "Wall_1.N0B", OlderPreset({{2, false, 0, 0, 0.5, 0.5, 6}}, 11));
    PcGroupFile("Wall", {{0, DataFolder() + "Wall_0.N08"}, {1, DataFolder() + "WALL_1.n0b"}});
    D d(nullptr, 0);
    d.m_strExt = ".N0G";
    const QImage image = Paint(d, "Wall");
    // Full screen: the whole area, 3 pixels in from the frame.
    EXPECT_EQ(At(image, 13, 180), RGB(255, 0, 0));
    // Right and bottom lines lie one pixel inside the end: 312 is 13 + 300 - 1 and 222 is 23 + 200
    // - 1. The points avoid the other windows: the cyan frame covers the left line down to y 122
    // and the top line up to x 162, and window 1 shares the bottom line from x 163 to 237.
    EXPECT_EQ(At(image, 312, 100), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 250, 23), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 100, 222), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 12, 100), kBlack);
    EXPECT_EQ(At(image, 9, 100), kGrey);
    EXPECT_EQ(At(image, 100, 100), kBlack) << "frames only: nothing is filled";
    // Window 1 at its rates: x 13 + 150 .. 13 + 225, y 23 + 50 .. 23 + 200.
    EXPECT_EQ(At(image, 163, 150), RGB(0, 255, 0));
    // The right end is exclusive, so the line is at 13 + 225 - 1 = 237, and the top line is at 23
    // + 50 = 73.
    EXPECT_EQ(At(image, 237, 150), RGB(0, 255, 0));
    EXPECT_EQ(At(image, 200, 73), RGB(0, 255, 0));
    // One pixel left of window 1. It is read at y 150 because the cyan frame's right line also
    // runs at x 162, but only down to y 122.
    EXPECT_EQ(At(image, 162, 150), kBlack);
    // A Marcato window 2 takes the colour of its source (6, cyan), the member file found in any case.
    EXPECT_EQ(At(image, 200, 23), RGB(255, 0, 0));
    // Rates 0 to 0.5 give x 13 to 162 and y 23 to 122. On the shared top line the second member's
    // cyan replaces the red up to x 162, and beyond it the red stays.
    EXPECT_EQ(At(image, 90, 23), RGB(0, 255, 255)) << "drawn over the first member's frame";
    EXPECT_EQ(At(image, 162, 60), RGB(0, 255, 255));
    EXPECT_EQ(At(image, 13 + 75, 122), RGB(0, 255, 255));
}

TEST_F(GroupPresetPreview, NoSelectionDrawsNothingAndNoMemberFileABlackArea) {
    Module(0, 8);
    PcGroupFile("Empty", {{0, DataFolder() + "Missing_0.N08"}});
    D d(nullptr, 0);
    d.m_strExt = ".N0G";
    // With no name chosen even the black ground is left out, so the area keeps the grey of the
    // image.
    QImage image = Paint(d, "");
    EXPECT_EQ(At(image, 100, 100), kGrey);
    EXPECT_EQ(At(image, 13, 23), kGrey);
    image = Paint(d, "Empty");
    // Steps of 7 sample the whole area, borders included, since a missing member file must leave
    // no frame anywhere.
    for (int x = 10; x < 316; x += 7)
        for (int y = 20; y < 226; y += 7)
            ASSERT_EQ(At(image, x, y), kBlack) << x << "," << y;
    // kArea's right edge is exclusive, so x 316 is already outside.
    EXPECT_EQ(At(image, 316, 100), kGrey);
}

// A ZOL-8000 preset: header with the mode code, and records at (x, y, w, h) with three colours.
struct ZolWindow {
    // Position and size in output pixels of the mode whose code is in the header, not rates as in
    // the older files.
    int x, y, w, h;
    // Three red, green, blue triples, one for each nested frame, the outermost first.
    BYTE c[9];
};

Bytes ZolPreset(int code, const std::vector<ZolWindow>& windows,
                const std::function<void(Bytes&)>& header = {}) {
    // Bytes 0 and 1 of the header and of each record stay 0 here, because NewerPreset writes the
    // lengths there and then adds the total length and the CRC.
    Bytes h(kZOL8000HeaderSize, 0);
    h[3] = static_cast<BYTE>(code);
    // The caller's changes go in before NewerPreset runs, so the CRC covers them.
    if (header) header(h);
    std::vector<Bytes> records;
    for (const auto& w : windows) {
        Bytes r(kWindowRecordSize, 0);
        Put16(r, 2, w.x), Put16(r, 4, w.y), Put16(r, 6, w.w), Put16(r, 8, w.h);
        std::copy(w.c, w.c + 9, r.begin() + 26);
        records.push_back(r);
    }
    return NewerPreset(h, records);
}

TEST_F(GroupPresetPreview, NewerWindowsAreFrameSetsAndTheSmallestAreLeftOut) {
    SetBoardClass(2);
    Module(2, 17, 3);
    G_V.G_nID = 2;
    const BYTE rgb[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    const BYTE white[9] = {255, 255, 255, 255, 255, 255, 255, 255, 255};
    // In 1920 x 1080 the quarter window starts at 960 / 1920 of 300 = 150 and 540 / 1080 of 200 =
    // 100, and is 75 by 50 preview pixels. The tiny one would start at 281, 185, and the wide one
    // crosses the whole top. Both of these are white, so neither can be taken for a frame of the
    // first.
    ZolWindow quarter{960, 540, 480, 270, {}}, tiny{1800, 1000, 10, 10, {}}, wide{0, 0, 1920, 8, {}};
    std::copy(rgb, rgb + 9, quarter.c);
    std::copy(white, white + 9, tiny.c);
    std::copy(white, white + 9, wide.c);
    // The preset goes into the module's mirror folder, where the preview looks for it with
    // m_isUseFtp set and the extension .GP1.
    WriteBytes(Mirror(2) + "Hd.GP1", ZolPreset(G_OutputModeCode[hd_], {quarter, tiny, wide}));
    D d(nullptr, 0);
    d.m_isUseFtp = 1;
    d.m_strExt = ".GP1";
    const QImage image = Paint(d, "Hd");
    // x 13 + 150 .. + 225, y 23 + 100 .. + 150: frame 0 red, 1 green, 2 blue, each 1 pixel in.
    EXPECT_EQ(At(image, 163, 140), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 164, 140), RGB(0, 255, 0));
    EXPECT_EQ(At(image, 165, 140), RGB(0, 0, 255));
    // Three frames of one pixel each end at x 165; the next pixel is the unfilled inside.
    EXPECT_EQ(At(image, 166, 140), kBlack);
    EXPECT_EQ(At(image, 237, 140), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 200, 123), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 200, 172), RGB(255, 0, 0));
    // 10 x 10 output pixels: not drawn; 1920 x 8: drawn (one side above 10).
    EXPECT_EQ(At(image, 13 + 281, 23 + 185), kBlack);
    EXPECT_EQ(At(image, 100, 23), RGB(255, 255, 255));
}

TEST_F(GroupPresetPreview, AFullScreenWindowAndTheZolClock) {
    SetBoardClass(2);
    tmodule& m = Module(2, 17, 2);
    // The board style and both versions belong to the module whose clock is expected, so they are
    // in place before the preview is painted.
    m.MBStyle = 'z';
    G_ZOLNet[kLink].m_BIOSver[2] = 0x20080101;
    G_ZOLNet[kLink].m_MBDBIOSver[2] = 0x20080101;
    G_V.G_nID = 2;
    const BYTE rgb[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    // The small window 0 lies under the clock's corner, while window 1 has the quarter rectangle
    // on file and must still fill the area because the header puts it in full screen.
    ZolWindow w0{0, 0, 100, 100, {}}, w1{960, 540, 480, 270, {}};
    std::copy(rgb, rgb + 9, w0.c);
    std::copy(rgb, rgb + 9, w1.c);
    // The clock's bytes 20 to 27 are its left, top, right and bottom edges, high byte first; its
    // text and ground colours follow from byte 30.
    WriteBytes(Mirror(2) + "Clock.GP1", ZolPreset(G_OutputModeCode[hd_], {w0, w1}, [](Bytes& h) {
                   h[5] = 1, h[9] = 1; // window 1 full screen
                   h[28] = 3;          // clock shown, also in full screen
                   Put16(h, 20, 0), Put16(h, 22, 0), Put16(h, 24, 960), Put16(h, 26, 539);
                   h[30] = 255, h[31] = 0, h[32] = 255; // text magenta
                   h[33] = 0, h[34] = 0, h[35] = 128;   // on navy
               }));
    D d(nullptr, 0);
    d.m_isUseFtp = 1;
    d.m_strExt = ".GP1";
    const QImage image = Paint(d, "Clock");
    // Window 1 covers the area: frames at 13/312, 14/311, 15/310.
    EXPECT_EQ(At(image, 312, 200), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 311, 200), RGB(0, 255, 0));
    EXPECT_EQ(At(image, 310, 200), RGB(0, 0, 255));
    // The clock: x 0 .. 150, y 0 .. 100 (539 / 1078 of 200), frames 0xFFFFFF, 0xFFCCCC, 0xFFAAAA.
    EXPECT_EQ(At(image, 80, 23), COLORREF(0xFFFFFF));
    // A COLORREF holds blue in its high byte and red in its low one, so 0xFFCCCC is a pale blue
    // with red 204, green 204 and blue 255.
    EXPECT_EQ(At(image, 80, 24), COLORREF(0xFFCCCC));
    EXPECT_EQ(At(image, 80, 25), COLORREF(0xFFAAAA));
    // The clock's right line is at 13 + 150 - 1 = 162 and its bottom line at 23 + 100 - 1 = 122.
    EXPECT_EQ(At(image, 162, 60), COLORREF(0xFFFFFF));
    EXPECT_EQ(At(image, 80, 122), COLORREF(0xFFFFFF));
    // The scan runs from 16, 26 to 159, 119, just inside the clock's three frames. Text is matched
    // by thresholds because smoothed glyph edges mix with the ground, and the low limit of 20
    // pixels does not depend on the time shown or the exact font.
    int text = 0, back = 0;
    for (int x = 16; x < 160; ++x)
        for (int y = 26; y < 120; ++y) {
            const QRgb p = image.pixel(x, y);
            text += qRed(p) > 200 && qBlue(p) > 200 && qGreen(p) < 80;
            back += At(image, x, y) == RGB(0, 0, 128);
        }
    EXPECT_GT(text, 20) << "\" HH:MM:SS\" in the text colour";
    EXPECT_GT(back, 20) << "on the background colour";
}

// A TEQ-8000 preset of one label whose first meter gives its top and height.
Bytes TeqPreset(int code, int control, int fontSize) {
    // The label gives left and width, 192 and 384 of 1920, hence 0.1 to 0.3 across; the meter
    // gives top and height, 108 and 216 of 1080, hence 0.1 to 0.3 down.
    Bytes h(kTEQHeaderSize, 0), label(kTEQLabelSize, 0), meter(kTEQMeterSize, 0);
    Put16(h, 2, kTEQLabelSize), Put16(h, 4, kTEQMeterSize);
    h[6] = static_cast<BYTE>(code);
    Put16(h, 9, 1), Put16(h, 11, 1), Put16(h, 13, 1);
    label[0] = static_cast<BYTE>(control);
    Put16(label, 2, 192), Put16(label, 6, 384);
    label[9] = static_cast<BYTE>(fontSize);
    Put16(meter, 4, 108), Put16(meter, 8, 216);
    // The header carries the record sizes, so NewerPreset is told not to write lengths into the
    // records; a length would overwrite the label's control byte at 0.
    return NewerPreset(h, {label, meter}, false, false);
}

TEST_F(GroupPresetPreview, TeqMembersDrawTheirLabelBoxesOnly) {
    SetBoardClass(3);
    Module(4, 19, 4);
    G_V.G_nID = 4;
    D d(nullptr, 0);
    d.m_isUseFtp = 1;
    d.m_strExt = ".GP1";
    // x 0.1 .. 0.3, y 0.1 .. (324 + extra) / 1080: bottom line at 23 + y1 - 1.
    struct {
        // Without the control bit the box ends at 324 / 1080 of 200 = 60. With 0x80 and font size
        // 2 it grows to 69 or 70, depending on the OSD version.
        int control, size;
        DWORD osd;
        int bottom;
    } cases[] = {{0x80, 2, 0x20070101, 23 + 69 - 1},
                 {0x80, 2, 0x20070723, 23 + 70 - 1},
                 {0x00, 2, 0x20080101, 23 + 60 - 1}};
    for (const auto& c : cases) {
        G_ZOLNet[kLink].m_OSDBIOSver[4] = c.osd;
        // The file is rewritten under the same name while the dialog object stays, so the three
        // bottoms come out only if each Paint reads the file again.
        WriteBytes(Mirror(4) + "Teq.GP1", TeqPreset(G_OutputModeCode[hd_], c.control, c.size));
        const QImage image = Paint(d, "Teq");
        // As a COLORREF, 0x00FFFF is yellow, the same value as RGB(255, 255, 0) below. The left
        // line is at 13 + 30 and the top line at 23 + 20, both 43.
        EXPECT_EQ(At(image, 43, 50), COLORREF(0x00FFFF)) << c.osd;
        EXPECT_EQ(At(image, 60, 43), COLORREF(0x00FFFF));
        EXPECT_EQ(At(image, 60, c.bottom), RGB(255, 255, 0)) << c.osd;
        EXPECT_EQ(At(image, 60, c.bottom + 1), kBlack) << c.osd;
    }
    // A font size beyond the table: the box is not drawn.
    WriteBytes(Mirror(4) + "Teq.GP1", TeqPreset(G_OutputModeCode[hd_], 0x80, 9));
    EXPECT_EQ(At(Paint(d, "Teq"), 43, 50), kBlack);
}

TEST_F(GroupPresetPreview, ProductMode3DrawsGreyFrameSetsOverTheWholeArea) {
    SetBoardClass(3);
    Module(1, 17, 1);
    G_V.G_nID = 1;
    G_ProductMode = 3;
    // This block is built by hand because it has no header length or records: total length at 0,
    // CRC at 2, mode code at 28. The code is set before the CRC is taken over the 56 bytes from
    // byte 4.
    Bytes block(60, 0);
    Put16(block, 0, 60);
    block[28] = static_cast<BYTE>(G_OutputModeCode[hd_]);
    const int crc = ctrl_zol::CRC16(block.data() + 4, 56);
    block[2] = static_cast<BYTE>(crc >> 8), block[3] = static_cast<BYTE>(crc);
    WriteBytes(Mirror(1) + "Rx.GP1", block);
    D d(nullptr, 0);
    d.m_isUseFtp = 1;
    d.m_strExt = ".GP1";
    const QImage image = Paint(d, "Rx");
    G_ProductMode = 0;
    // The three nested frames share one grey, so they look like a single line three pixels wide.
    for (int x : {13, 14, 15})
        EXPECT_EQ(At(image, x, 100), COLORREF(0xC8C8C8)) << x;
    EXPECT_EQ(At(image, 16, 100), kBlack);
}

TEST_F(GroupPresetPreview, N1GMembersAreFoundByTheirNamesUnderTheMirrorRule) {
    SetBoardClass(1);
    Module(0, 0x88);
    Module(1, 0x88);
    WritePrivateProfileString("Group Info", "IsUseFTPFile", "1", G_InitialDataIni.c_str());
    // Names start at byte 37 in slots of 30 bytes by module ID, so module 0's is at 37 and module
    // 1's at 67; the zeros after a name end it.
    Bytes n1g(37 + 30 * kModuleIDs, 0);
    const std::string good = "Morning.N08", bad = "../Evening.N08";
    std::copy(good.begin(), good.end(), n1g.begin() + 37);
    std::copy(bad.begin(), bad.end(), n1g.begin() + 37 + 30);
    G_V.G_nID = 0;
    // The group file lies in the selected module's mirror folder, while each member's own file is
    // looked for in that member's folder.
    WriteBytes(Mirror(0) + "Wall.N1G", n1g);
    WriteBytes(Mirror(0) + good, OlderPreset({{0, true, 0, 0, 0, 0}}));
    // The file really exists at the place the name leads to, so the missing frame shows that the
    // name was refused and not that the file was absent.
    WriteBytes(Mirror(1) + "../Evening.N08", OlderPreset({{1, false, 0.5, 0.5, 1, 1}}));
    D d(nullptr, 0);
    d.m_isUseFtp = 1;
    d.m_strExt = ".N1G";
    const QImage image = Paint(d, "Wall");
    EXPECT_EQ(At(image, 13, 100), RGB(255, 0, 0));
    // Window 1 from 0.5 to 1 would have its green left line here, at 13 + 150.
    EXPECT_EQ(At(image, 163, 150), kBlack) << "a name leaving the mirror folder is no file";
}

// The dialog over a group of a ZOL-8000, a TEQ-8000 and a RUV-8004 board, one file chosen by a click.
TEST_F(GroupPresetPreview, ScreenshotOfAGroupOfSeveralFamilies) {
    SetBoardClass(2);
    tmodule& zol = Module(0, 17, 2);
    zol.MBStyle = 'z';
    G_ZOLNet[kLink].m_BIOSver[0] = G_ZOLNet[kLink].m_MBDBIOSver[0] = 0x20080101;
    Module(1, 19, 4);
    Module(2, 0x8F, 2);
    const BYTE red[9] = {255, 0, 0, 255, 80, 80, 255, 160, 160};
    const BYTE green[9] = {0, 200, 0, 80, 255, 80, 160, 255, 160};
    ZolWindow a{96, 54, 864, 486, {}}, b{1056, 540, 768, 432, {}};
    std::copy(red, red + 9, a.c);
    std::copy(green, green + 9, b.c);
    WriteBytes(Mirror(0) + "Studio.GP1", ZolPreset(G_OutputModeCode[hd_], {a, b}, [](Bytes& h) {
                   h[28] = 1;
                   Put16(h, 20, 1380), Put16(h, 22, 40), Put16(h, 24, 1880), Put16(h, 26, 200);
                   h[30] = h[31] = h[32] = 255;
                   h[33] = 40, h[34] = 40, h[35] = 40;
               }));
    // Each member has a Studio.GP1 of its own layout in its own mirror folder, and the one
    // selected name brings all of them into the preview.
    WriteBytes(Mirror(1) + "Studio.GP1", TeqPreset(G_OutputModeCode[hd_], 0x80, 1));
    Bytes h(kRUV8004HeaderSize, 0);
    // The mode code is at byte 4 in this family, against 3 for the ZOL-8000 and 6 for the
    // TEQ-8000.
    h[4] = static_cast<BYTE>(G_OutputModeCode[hd_]);
    Bytes r0(kRUV8004RecordSize, 0), r1(kRUV8004RecordSize, 0);
    // These records hold edges, not sizes: a width of 1800 from 1100 would pass the 1920 pixels of
    // the mode.
    Put16(r0, 2, 1100), Put16(r0, 4, 100), Put16(r0, 6, 1800), Put16(r0, 8, 460);
    Put16(r1, 2, 200), Put16(r1, 4, 620), Put16(r1, 6, 900), Put16(r1, 8, 1000);
    // Colours start at byte 25, one earlier than in the ZOL-8000 record; the first window gets
    // blue frames and the second green ones.
    for (int k = 0; k < 9; ++k)
        r0[25 + k] = k % 3 == 2 ? 255 : 60, r1[25 + k] = k % 3 == 1 ? 220 : 0;
    WriteBytes(Mirror(2) + "Studio.GP1", NewerPreset(h, {r0, r1}));
    Run(1, [&](D& dlg) {
        QListView* view = dlg.GetDlgItem(D::IDC_FILE_LIST)->GetWidget()->findChild<QListView*>();
        ASSERT_NE(view, nullptr);
        // A real click on the first row runs the dialog's own selection code, which Paint bypasses
        // by setting the name itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 0)).center());
        guikit::ProcessEvents(50);
        EXPECT_EQ(dlg.m_strSelectedName, "Studio");
        const QImage shot = guikit::Grab(&dlg);
        const RECT p = dlg.m_rcPreview;
        // Four up from the exclusive bottom is the last row a frame can use; no window here
        // reaches down that far, so it has to be black.
        EXPECT_EQ(guikit::PixelAt(shot, (p.left + p.right) / 2, p.bottom - 4), kBlack);
        guikit::SaveScreenshot(&dlg, "group_preset_preview_families");
    });
}

} // namespace

} // namespace group_preset_preview_tests
