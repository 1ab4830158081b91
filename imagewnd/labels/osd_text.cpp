// The four OSD text lines of the PLOX family, fitted on the PC to the window and to the module's
// own character widths.
#include <algorithm>
#include <cstring>

#include "imagewnd/image_wnd.h"
#include "imagewnd/labels/label_tables.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "platform/ansi_code_page.h"

namespace {

// Shortens the four OSD lines until they fit the window and the module's limits, then sends or
// blanks them. SendOSDText finds the text block's rectangle, blanks the OSD if another open window
// covers one of its corners, and otherwise asks the image's window to refresh, which leads through
// SendLabel to LayoutOSDLines. Both routes use FitOSDLines, which edits the lines it is given.
constexpr int kHeightCorrection[7] = {-4, -4, -2, -3, -5, -2, 1};
constexpr int kMeasureHeight[7] = {24, 24, 28, 28, 28, 34, 38};
constexpr size_t kLineChars = 26;
constexpr int kLineWidthLimit = 178;
constexpr size_t kTotalChars = 46;

// Returns the font that was selected before, which the caller must put back before its CFont
// objects are destroyed. A positive lfHeight asks Windows for a cell height, not a character
// height.
CFont* SelectArial(CDC& dc, CFont& font, int height) {
    LOGFONT lf{};
    lf.lfHeight = height;
    std::strcpy(lf.lfFaceName, "Arial");
    font.CreateFontIndirect(&lf);
    return dc.SelectObject(&font);
}

bool OsdFamily(const tmodule& m) {
    const int family = m.I_Style & 0x7F;
    return family == 8 || family == 9 || family == 11;
}

// Right and bottom edges are outside, so windows that merely touch do not overlap.
bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

// The cuts run from cheap to strict: characters per line, width in the PC font, width in the
// module's font, total characters, then height. Later steps measure what earlier ones left, so
// their order affects the result.
OSDFit W_ImageWnd::FitOSDLines(int sizeCode, int dx, int dy, std::string (&lines)[4], const RECT& r) {
    OSDFit fit{};
    const int S = std::clamp(sizeCode, 0, 6);
    for (std::string& line : lines)
        if (line.size() > kLineChars) line.resize(kLineChars);
    CClientDC dc(this);
    CFont pcFont, measure;
    CFont* old = SelectArial(dc, pcFont, PloxFontHeightA(S));
    for (std::string& line : lines)
        while (!line.empty() && dc.GetTextExtent(AnsiToUtf16(line)).cx > kLineWidthLimit)
            line.pop_back();
    SelectArial(dc, measure, kMeasureHeight[S]);
    // A window 200 wide with the text at 40 has 156 pixels of room, so a line may measure up to
    // 152 once its 4-pixel margin is added.
    const int room = r.right - r.left - dx - 4;
    for (std::string& line : lines)
        while (!line.empty() && room < TextPixelWidth(line, S) + 4)
            line.pop_back();
    // The count starts at 3, which leaves 43 characters for the four lines together. Excess is
    // taken from the last line upwards: lengths 20, 20, 10, 5 total 58, so the last line loses 5
    // and the third loses 7.
    size_t total = 3;
    for (const std::string& line : lines)
        total += line.size();
    for (int k = 3; k >= 0 && total > kTotalChars; --k) {
        const size_t cut = std::min(total - kTotalChars, lines[k].size());
        lines[k].resize(lines[k].size() - cut);
        total -= cut;
    }
    int h[4], sum = 0;
    for (int k = 0; k < 4; ++k)
        h[k] = dc.GetTextExtent(AnsiToUtf16(lines[k])).cy - kHeightCorrection[S];
    const int v = r.bottom - r.top - dy;
    for (int k = 3; k >= 0; --k) {
        int need = 0;
        for (int j = 0; j <= k; ++j)
            need += h[j];
        if (v < need) lines[k].clear();
    }
    for (int k = 0; k < 4; ++k) {
        if (lines[k].empty()) continue;
        fit.width = std::max(fit.width, TextPixelWidth(lines[k], S) + 4);
        sum += h[k];
    }
    fit.height = sum;
    // The original font must be back in the context before the two local fonts are deleted at the
    // end of the function.
    dc.SelectObject(old);
    return fit;
}

void W_ImageWnd::LayoutOSDLines(int link, int id, int P, int sizeCode, int colour1, int colour2, int dx,
                                int dy, std::string (&lines)[4], const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    // Runs before the device check, so the caller's lines are shortened even when nothing is sent.
    FitOSDLines(sizeCode, dx, dy, lines, r);
    if (NoDeviceIO()) return;
    const int* offset = G_Module[link][id].B_InputOffset[m_Output];
    G_ZOLNet[link].PLOX_Set_OSD1(id, P, r.left + 2 * offset[0] + dx, r.top + offset[1] + dy, sizeCode,
                                 colour1, colour2, lines[0].c_str(), lines[1].c_str(), lines[2].c_str(),
                                 lines[3].c_str(), 0);
}

void W_ImageWnd::SendOSDText(int link, int id, int image) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || image < 0 ||
        image >= kImagesPerOutput)
        return;
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    timage& im = m.B_Image[m_Output][image];
    // On family 8 odd-numbered images carry no OSD text.
    if (!OsdFamily(m) || (family == 8 && (image & 1)) || !(im.I_Flags & 1) || !im.I_IsOpen) return;
    const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
    RECT r{};
    ModuleRateToRect(link, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, W, H, &r);
    // A routed source's lines are shared by every window that shows the source: fitted, not stored.
    OSDSource s = OSDSourceOf(m, m_Output, image);
    const POINT d = OSDOffset(s, r);
    // An image's own lines are cut in place, so the shortened text is what stays stored; widening
    // the window later does not bring the lost characters back.
    const OSDFit fit = FitOSDLines(s.sizeCode, d.x, d.y, s.routed ? s.lines : im.OSDString, r);
    // The text block at its cell of the window.
    const int left = r.left + d.x, top = r.top + d.y, right = left + fit.width - 1,
              bottom = top + fit.height - 1;
    bool covered = false;
    for (int k = 0; k < std::min<int>(m.B_ImageCount[m_Output], kImagesPerOutput); ++k) {
        const timage& other = m.B_Image[m_Output][k];
        if (k == image || !other.I_IsOpen) continue;
        RECT o{};
        ModuleRateToRect(link, id, other.I_CropGoalLeftRate, other.I_CropGoalTopRate,
                         other.I_CropGoalRightRate, other.I_CropGoalBottomRate, W, H, &o);
        if (Inside(o, left, top) || Inside(o, right, top) || Inside(o, left, bottom) ||
            Inside(o, right, bottom))
            covered = true;
    }
    if (covered) {
        if (!NoDeviceIO())
            G_ZOLNet[link].PLOX_Set_OSD1(id, image, 0, 0, s.sizeCode, s.colour1, s.colour2, nullptr, nullptr,
                                         nullptr, nullptr, 1);
        // With the mark cleared, the next SendOSDPosition can refresh the label again once the
        // text is uncovered.
        im.I_LabelDirty = 0;
        return;
    }
    if (W_ImageWnd* w = G_pImageWnd[link][id][m_Output][image]) w->RefreshLabelPlacement(0);
}
