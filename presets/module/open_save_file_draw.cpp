// The module preset dialog's drawings: one file's thumbnail in its strip cell, and the preview of the
// chosen file with its texts, its layout and its image order.
#include "moduledb/tables/globals.h"
#include "open_save_file_support.h"
#include "presets/module/open_save_file.h"
#include "presets/module/preset_preview_data.h"

namespace {

using namespace preset_entry;

// Longer titles are cut to this length and get three dots.
constexpr int kTitleChars = 8;

// These families keep a full-screen flag and border colours for each image, so both the edges and
// the frames are worked out differently for them.
bool FamilyWithImageBlocks(int family) {
    return family == 13 || family == 15 || family == 18;
}

// These families ignore the full-screen flags in ImageEdges and always use the stored side rates;
// DrawPreview changes those rates in one case.
bool FamilyOfPairs(int family) {
    return family == 8 || family == 9 || family == 11;
}

// Pixel offsets from the drawing area's corner; R - L and B - T give the size.
struct Edges {
    int L, T, R, B;
};

// Image v's edges in an area of aw x ah pixels.
Edges ImageEdges(const tpresetzol4& p, int v, int family, int aw, int ah) {
    const int* d = p.IDData;
    // Families with image blocks test the image's own flag, the remaining non-pair families test
    // one flag for the whole preset.
    const bool whole = (FamilyWithImageBlocks(family) && d[Image(v, kImageFullScreen)] != 0) ||
                       (!FamilyOfPairs(family) && !FamilyWithImageBlocks(family) && d[kFullScreen] != 0);
    if (whole) return {0, 0, aw, ah};
    // Each image has 10 values, of which the first four are its left, top, right and bottom as
    // fractions of the area. In an area 200 wide, a left of 0.25 gives pixel 50; fractions of a
    // pixel are dropped.
    const double* s = p.ImageWndSideRate + 10 * v;
    return {static_cast<int>(aw * s[0]), static_cast<int>(ah * s[1]), static_cast<int>(aw * s[2]),
            static_cast<int>(ah * s[3])};
}

void Frame(CDC* dc, int x, int y, int w, int h, COLORREF c) {
    dc->Draw3dRect({x, y, x + w, y + h}, c, c);
}

// The older families' two-pixel frame, or the border colours' frames of the families with image blocks.
void DrawImage(CDC* dc, const tpresetzol4& p, int v, int family, int x, int y, const Edges& e, int frames) {
    const int w = e.R - e.L, h = e.B - e.T;
    if (FamilyWithImageBlocks(family)) {
        // Each round moves one pixel inwards and shrinks the frame by two, so the frames nest.
        // Thumbnails ask for 3 frames, the preview for 1.
        for (int f = 0; f < frames; ++f)
            Frame(dc, x + e.L + f, y + e.T + f, w - 2 * f, h - 2 * f, PresetBorderColour(p, v, f));
        return;
    }
    DWORD colour = 0;
    // An image without a colour gets no frame at all.
    if (!PresetImageColour(p, v, &colour)) return;
    Frame(dc, x + e.L, y + e.T, w, h, colour);
    Frame(dc, x + e.L + 1, y + e.T + 1, w - 2, h - 2, colour);
}

bool Open(const tpresetzol4& p, int v) {
    return p.IDData[Image(v, kOpen)] == 1;
}

} // namespace

// Draws into the strip's memory bitmap, not the screen, so positions count from the first column
// of all pages. Decoding overwrites the shared G_PresetZOL4, which then holds the last file drawn.
void D_OpenSaveFile::DrawFileThumbnail(const std::string& name, const std::string& path, int index,
                                       int /*count*/, int width, int height) {
    if (m_bGdiFreed) return;
    CDC* dc = m_MemDC.get();
    // Cells fill column by column: index 5 lands in column 2, lower row.
    const int cw = width / 4, ch = height / 2, column = index / 2, row = index % 2;
    const bool decoded =
        CurrentModuleValid() && DecodeListedPreset(G_V.G_nCom, G_V.G_nID, m_isUseFtp != 0, Family(), path);
    const tpresetzol4& p = G_PresetZOL4;
    const int* d = p.IDData;
    const int ax = d[kAspectX], ay = d[kAspectY];
    // Stays 0 when the file can't be decoded or has no aspect; the title then starts at the middle
    // of the cell and no picture is drawn.
    int k = 0;
    // The aspect is a divisor below, so it has to be checked first.
    if (decoded && HasAspect(p)) {
        // For a cell 160 wide and 150 high at 16:9, h1 is 126 * 9 / 16 = 70.875 and k is 7. The
        // picture is 112 x 70 and starts 24 pixels into the cell.
        const double h1 = (cw - 34) * static_cast<double>(ay) / ax;
        const double w2 = (ch - 30) * static_cast<double>(ax) / ay;
        k = static_cast<int>(h1 / ay);
        int tw, th, x, y;
        if (h1 < cw) {
            tw = k * ax;
            th = static_cast<int>(h1);
            x = column * cw + (cw - tw) / 2;
            y = row * ch - 4 + (ch - th) / 2;
        } else {
            // For the same cell at 9:16, h1 is 224 and this branch runs: w2 is 120 * 9 / 16 =
            // 67.5, so tw is 67 and th is 7 * 16 = 112.
            tw = static_cast<int>(w2);
            th = static_cast<int>(w2 / ax) * ay;
            x = column * cw + (cw - k * ax) / 2 + (cw - tw) / 2;
            y = row * ch - 4;
            // These two portrait shapes are moved 16 pixels left and 12 pixels down.
            if ((ax == 3 && ay == 5) || (ax == 9 && ay == 16)) {
                x -= 16;
                y = row * ch + 8;
            }
        }
        dc->FillSolidRect({x, y, x + tw - 2, y + th - 2}, RGB(0, 0, 0));
        const int family = d[kFamily] & 0x7F;
        int levels[4];
        PresetStackingLevels(p, levels);
        // Images are drawn in stacking order, so a later one covers an earlier one where their
        // frames cross. A negative entry is a level without an image.
        for (int v : levels) {
            if (v < 0 || !Open(p, v)) continue;
            DrawImage(dc, p, v, family, x, y, ImageEdges(p, v, family, tw - 2, th - 2), 3);
        }
    }
    // "Scenario1" has 9 characters and is shown as "Scenario...", while "Scenario" stays whole.
    std::string title = ListedTitleOf(name);
    if (static_cast<int>(title.size()) > kTitleChars) title = title.substr(0, kTitleChars) + "...";
    dc->SelectObject(&m_TitleFont);
    dc->SetBkColor(RGB(255, 255, 255));
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkMode(OPAQUE);
    dc->TextOut(column * cw + (cw - k * ax) / 2, (row + 1) * ch - 20, title);
}

// Runs on every paint and decodes the chosen file afresh, since the shared preset may hold another
// file by then. With no path, or a file that can't be decoded, the texts are cleared and nothing
// is drawn.
void D_OpenSaveFile::DrawPreview(CDC* dc, const std::string& path) {
    auto clearTexts = [&] {
        SetDlgItemText(IDC_RESOLUTION, "");
        for (int i = 0; i < 4; ++i)
            SetDlgItemText(IDC_SOURCE1 + i, "");
        SetDlgItemText(IDC_MODEL, "");
    };
    if (path.empty()) {
        clearTexts();
        return;
    }
    if (!CurrentModuleValid() ||
        !DecodeListedPreset(G_V.G_nCom, G_V.G_nID, m_isUseFtp != 0, Family(), path)) {
        clearTexts();
        return;
    }
    // Not const, because the "Latest" case below writes new side rates into the shared preset.
    tpresetzol4& p = G_PresetZOL4;
    const int* d = p.IDData;
    // The family comes from the preset itself, in the low seven bits, and not from the current
    // module.
    const int family = d[kFamily] & 0x7F;
    SetDlgItemText(IDC_RESOLUTION, PresetResolutionText(p));
    SetDlgItemText(IDC_MODEL, PresetModelText(family));
    for (int i = 0; i < 4; ++i)
        SetDlgItemText(IDC_SOURCE1 + i, PresetSourceText(p, i));

    const RECT R1 = FrameRect(IDC_PREVIEW), R2 = FrameRect(IDC_ORDER);
    dc->FillSolidRect({R1.left - 2, R1.top - 2, R1.right - 2, R1.bottom - 2}, RGB(128, 128, 128));
    dc->FillSolidRect({R2.left - 2, R2.top - 2, R2.right - 2, R2.bottom - 2}, RGB(128, 128, 128));
    const int pw = R1.right - R1.left, ph = R1.bottom - R1.top;
    const int ax = d[kAspectX], ay = d[kAspectY];
    // Without an aspect both stay 0, so the picture gets the full width and a height of 0. The
    // images are then skipped, but the order list is still drawn.
    double h1 = 0, w2 = 0;
    if (HasAspect(p)) {
        h1 = static_cast<double>(pw) / ax * ay;
        w2 = static_cast<double>(ph) / ay * ax;
    }
    int ow, oh;
    // Fits the picture inside the frame. In 320 x 200, 16:9 gives a height of 180 and keeps the
    // full width; 4:3 would need 240, so the height stays 200 and the width becomes 266.
    if (h1 < ph) {
        ow = pw;
        oh = static_cast<int>(h1);
    } else {
        ow = static_cast<int>(w2);
        oh = ph;
    }
    RECT O;
    O.left = R1.left + (pw - ow) / 2 + 2;
    O.top = R1.top + (ph - oh) / 2 + 2;
    O.right = O.left + ow - 4;
    O.bottom = O.top + oh - 4;
    // Keeps an inverted rectangle from being filled when the picture has little or no height.
    if (O.right - 2 > O.left && O.bottom - 2 > O.top)
        dc->FillSolidRect({O.left, O.top, O.right - 2, O.bottom - 2}, RGB(0, 0, 0));
    dc->FillSolidRect(R2, RGB(0, 0, 0));

    int levels[4];
    PresetStackingLevels(p, levels);
    const bool latest = GetDlgItemText(IDC_FILE_NAME) == "Latest";
    if (HasAspect(p) && oh > 4) {
        const int aw = (O.right - O.left) - 2, ah = (O.bottom - O.top) - 2;
        for (int v : levels) {
            if (v < 0 || !Open(p, v)) continue;
            // For the pair families a full-screen image in the "Latest" file is stretched over the
            // whole area by replacing its rates; listed files keep the rates they were stored
            // with.
            if (FamilyOfPairs(family) && d[Image(v, kImageFullScreen)] == 1 && latest) {
                double* s = p.ImageWndSideRate + 10 * v;
                s[0] = 0, s[1] = 0, s[2] = 1, s[3] = 1;
            }
            DrawImage(dc, p, v, family, O.left, O.top, ImageEdges(p, v, family, aw, ah), 1);
        }
    }

    // The list has four equal rows with the highest level on top. With a height of 120 each row is
    // 30, so level 3 starts 4 pixels down and level 0 starts 94 down. A level without an open,
    // coloured image leaves its row empty.
    const int rh = (R2.bottom - R2.top) / 4;
    for (int level = 0; level < 4; ++level) {
        const int v = levels[level];
        if (v < 0 || !Open(p, v)) continue;
        DWORD colour = 0;
        if (!PresetImageColour(p, v, &colour)) continue;
        const int s = R2.top + 4 + (3 - level) * rh;
        dc->Draw3dRect({R2.left + 4, s - 1, R2.right - 4, s + rh - 7}, colour, colour);
        dc->Draw3dRect({R2.left + 5, s, R2.right - 5, s + rh - 8}, colour, colour);
    }
}
