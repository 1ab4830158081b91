// The clock window's screen-logo commands: any picture becomes the module's 256-colour run-length logo
// at the size of the logo box and is uploaded; the module's logo is downloaded into a BMP file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <unordered_map>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/screen_logo_image.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/bitmap/octree_quantizer.h"
#include "moduledb/image_geometry.h"
#include "moduledb/mirror/epc1_font_upload.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/c_number_text.h"
#include "platform/input.h"
#include "platform/picture_file.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"
#include "startup/progress_window.h"

namespace {

// Two separate commands run here. Uploading opens the progress window, sizes the logo from the
// clock's box, and passes any picture that is not 8-bit through a true-colour BMP and then a
// 256-colour BMP on disk. The 8-bit file is stretched onto a memory surface, turned into palette
// indexes, encoded and sent. The logo size, drawing surface, palette and encoded image are window
// members shared by these steps, so the order matters, and EndScreenLogo releases the surface and
// the image at the end. Downloading uses none of that state: it hands a path to the module
// library.
constexpr const char* kBmpFilter = "Bitmap File(*.bmp)|*.bmp||";
constexpr DWORD kOpenFlags = 0x801, kSaveFlags = 0x80802;
// Used for both directions: it is passed to the upload and download calls and printed in the
// progress text as the buffer length.
constexpr int kTransfer = 2048;
constexpr UINT kBusyCursor = 186;
constexpr std::size_t kDownloadPathMax = 512;

std::string TrueColorPath() {
    return G_DataRoot + G_TempFolder + "/" + kTrueColorLogoName;
}

std::string PalettePath() {
    return G_DataRoot + G_DataFolder + "/" + kPaletteLogoName;
}

// The whole file, or nothing when it does not open or is larger than the cap.
bool ReadWholeFile(const std::string& path, std::vector<char>* bytes) {
    // Opening at the end lets tellg give the size, so the cap is checked before memory is
    // allocated. An empty file succeeds and leaves an empty vector.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::size_t>(size) > kLogoPictureFileMax) return false;
    bytes->resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(bytes->data(), size));
}

void Error(CWnd* owner, const std::string& text) {
    MessageBox(owner, text, "Error", MB_ICONHAND);
}

// The file size keeps its decimal point in any locale.
std::string Format(const char* format, auto... values) {
    return CFormat(format, values...);
}

} // namespace

// Does nothing without an open progress window, so the conversion steps can report without
// checking for one.
void W_ClockWnd::SetProgressLines(const std::string& step, const std::string& detail) {
    D_Progress* p = G_pControlWnd ? G_pControlWnd->m_pProgress : nullptr;
    if (!p) return;
    if (p->m_Status) p->m_Status->SetWindowText(step);
    if (p->m_Second) {
        p->m_Second->SetWindowText(detail);
        p->FitText(detail);
    }
    p->RedrawWindow();
}

// A range of 0 keeps the range set earlier and moves the bar alone, which is how the loops call it
// after one call that sets the range.
void W_ClockWnd::SetProgressBar(int range, int pos) {
    D_Progress* p = G_pControlWnd ? G_pControlWnd->m_pProgress : nullptr;
    if (!p || !p->m_Progress) return;
    if (range > 0) p->m_Progress->SetRange32(0, range);
    p->m_Progress->SetPos(pos);
    p->m_Progress->UpdateWindow();
}

void W_ClockWnd::OnUpdateScreenLogo() {
    // 1.
    CFileDialog open(TRUE, ".bmp", nullptr, kOpenFlags, kBmpFilter, this);
    // The control window is tested after the modal dialog returns, because the next step
    // dereferences it.
    if (open.DoModal() != IDOK || open.GetPathName().empty() || !G_pControlWnd) return;
    const std::string chosen = open.GetPathName();
    // 2.
    D_Progress* progress = G_pControlWnd->OpenProgress(16, "");
    progress->ShowWindow(SW_SHOW);
    progress->BringWindowToTop();
    // 3. The logo box on the output, bounded to the conversion surface.
    const SIZE out = OutputSize();
    RECT box;
    RateToRect(Clock().ClockRate[0], Clock().ClockRate[1], Clock().ClockRate[2], Clock().ClockRate[3], out.cx,
               out.cy, &box);
    const SIZE logo = ScreenLogoSize(box);
    m_nLogoWidth = logo.cx;
    m_nLogoHeight = logo.cy;
    // 4. A picture that is not an 8-bit file is converted first.
    std::FILE* file = std::fopen(chosen.c_str(), "rb");
    // Nothing has been built yet, so closing the progress window is enough here; later exits go
    // through EndScreenLogo.
    if (!file) {
        G_pControlWnd->CloseProgress();
        return;
    }
    BYTE info[40] = {};
    // Skips the 14-byte BMP file header. The last byte needed is info[15], so 16 bytes are enough
    // even when the file ends before 40.
    const bool headed = std::fseek(file, 14, SEEK_SET) == 0 && std::fread(info, 1, sizeof info, file) >= 16;
    std::fclose(file);
    // The bit count is little-endian at offset 14 of the info header: bytes 24 and 0 give 24. A
    // file too short to read gives 0 and so takes the conversion route.
    const int bitCount = headed ? info[14] | (info[15] << 8) : 0;
    std::string upload = chosen;
    if (bitCount != 8) {
        if (m_nLogoWidth == 0 || m_nLogoHeight == 0 ||
            !RenderPictureFile(m_nLogoWidth, m_nLogoHeight, chosen)) {
            EndScreenLogo();
            return;
        }
        upload = PalettePath();
    }
    // An 8-bit file skips the size test above, so an empty logo box is caught here before any
    // surface or index buffer is made.
    if (m_nLogoWidth > 0 && m_nLogoHeight > 0) BuildScreenLogo(upload);
    EndScreenLogo();
}

// Draws the picture at logo size on the shared surface, then runs both conversions by way of
// SaveTrueColorBmp. FALSE from any stage reaches OnUpdateScreenLogo, which then cleans up.
BOOL W_ClockWnd::RenderPictureFile(int width, int height, const std::string& path) {
    std::vector<char> bytes;
    if (!ReadWholeFile(path, &bytes)) return FALSE;
    if (!LoadPictureIntoMemoryDC(bytes, width, height, &m_pLogoPicture, &m_pLogoDC, &m_pLogoBitmap,
                                 SIZE{kLogoSurfaceWidth, kLogoSurfaceHeight}))
        return FALSE;
    Invalidate(TRUE);
    UpdateWindow();
    return SaveTrueColorBmp(width, height, m_pLogoDC.get());
}

BOOL W_ClockWnd::SaveTrueColorBmp(int width, int height, CDC* dc) {
    SetProgressLines("Build True Color BMP...", kTrueColorLogoName);
    SetProgressBar(height, 0);
    std::vector<BYTE> rows;
    rows.reserve(std::size_t(width) * std::size_t(height) * 3);
    // Rows are collected from the bottom up and each pixel as blue, green, red, the order in which
    // a BMP stores them. No row padding is added here.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = dc->GetPixel(x, y);
            rows.push_back(GetBValue(c));
            rows.push_back(GetGValue(c));
            rows.push_back(GetRValue(c));
        }
        // Runs from 1 on the bottom row to height on the top row, which fills the range set before
        // the loop.
        SetProgressBar(0, height - y);
    }
    const std::vector<BYTE> bmp = TrueColorBmpFile(width, height, rows);
    {
        // The inner scope closes the stream, so the whole file is flushed before ReduceTo256Colors
        // opens the same path.
        std::ofstream out(TrueColorPath(), std::ios::binary | std::ios::trunc);
        if (!out.write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()))) return FALSE;
    }
    return ReduceTo256Colors();
}

// Runs on the worker thread. Raising the escape flag must stay the last step, since the waiting
// loop takes it as the sign that the reduction is finished.
void W_ClockWnd::ReduceThreadProc(W_ClockWnd* wnd) {
    CBmpImage& image = *wnd->m_pReduceImage;
    image.ReduceColorDepth(8, true, wnd->m_ReducePalette, 256);
    image.SetEscape(1);
}

BOOL W_ClockWnd::ReduceTo256Colors() {
    SetProgressLines("Change True Color BMP to 256 Color BMP...",
                     std::string(kTrueColorLogoName) + " -> " + kPaletteLogoName);
    SetProgressBar(100, 0);
    COctreeQuantizer quantizer(256, 7);
    m_pReduceImage = std::make_unique<CBmpImage>(TrueColorPath(), 0);
    if (!m_pReduceImage->IsValid()) {
        m_pReduceImage.reset();
        return FALSE;
    }
    m_pReduceImage->SetProgress(0);
    m_pReduceImage->SetEscape(0);
    // Cleared first so that entries the quantizer does not fill stay black. The palette has to be
    // complete before the thread starts, because the worker reads it.
    std::fill(std::begin(m_ReducePalette), std::end(m_ReducePalette), RGBQUAD{0, 0, 0, 0});
    quantizer.AddImageColors(m_pReduceImage->GetDib());
    quantizer.BuildPalette(m_ReducePalette);
    std::thread worker(&W_ClockWnd::ReduceThreadProc, this);
    // The image is the worker's until it raises the escape flag; only the two atomics are read here.
    while (m_pReduceImage->GetEscape() == 0) {
        SetProgressBar(0, m_pReduceImage->GetProgress());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The flag is raised just before the thread function returns, so the join is still needed
    // before the image is saved and freed.
    worker.join();
    const bool saved = m_pReduceImage->Save(PalettePath(), 0);
    m_pReduceImage.reset();
    return saved ? TRUE : FALSE;
}

// Expects an 8-bit BMP and a logo size above zero. Early returns leave the surface and the
// progress window as they are, since the caller runs EndScreenLogo afterwards in each case.
void W_ClockWnd::BuildScreenLogo(const std::string& path) {
    // 5. The file to upload, read whole.
    SetCursor(LoadAppCursor(kBusyCursor));
    std::vector<char> bytes;
    if (!ReadWholeFile(path, &bytes)) return;
    if (const std::string error = PaletteBmpError(bytes); !error.empty()) {
        Error(this, error);
        return;
    }
    // 6. The palette, and the colour lookup over its entries.
    const int colours = BmpFilePalette(bytes, m_LogoPalette);
    // This 1 by 1 image serves as a palette holder: the loop below fills its entries and step 8
    // asks it for the nearest one.
    CBmpImage lookup;
    lookup.Allocate(1, 1, 8);
    for (int i = 0; i < colours; ++i)
        lookup.SetPaletteEntry(i, m_LogoPalette[3 * i], m_LogoPalette[3 * i + 1], m_LogoPalette[3 * i + 2]);
    lookup.LimitImportantColors(colours);
    // 7. The picture on the black conversion surface at the logo size.
    SetProgressLines("Stretch Bitmap...", "");
    if (!LoadPictureIntoMemoryDC(bytes, m_nLogoWidth, m_nLogoHeight, &m_pLogoPicture, &m_pLogoDC,
                                 &m_pLogoBitmap, SIZE{kLogoSurfaceWidth, kLogoSurfaceHeight}))
        return;
    // 8. Each pixel becomes the first entry of its colour; a colour of no entry takes the nearest.
    std::vector<BYTE> indexes(std::size_t(m_nLogoWidth) * std::size_t(m_nLogoHeight), 0);
    // Remembers the index of each colour already met, so the palette search runs once per distinct
    // colour instead of once per pixel.
    std::unordered_map<COLORREF, BYTE> seen;
    for (int y = 0; y < m_nLogoHeight; ++y)
        for (int x = 0; x < m_nLogoWidth; ++x) {
            const COLORREF c = m_pLogoDC->GetPixel(x, y);
            auto [at, added] = seen.try_emplace(c, 0);
            // With an empty palette the search is skipped and the pixels keep index 0.
            if (added && colours > 0)
                at->second = static_cast<BYTE>(
                    lookup.NearestPaletteIndex(RGB(GetBValue(c), GetGValue(c), GetRValue(c))));
            // The RGB call above swaps red and blue for the lookup: a pure red pixel, 0x0000FF, is
            // searched as 0xFF0000.
            indexes[std::size_t(y) * std::size_t(m_nLogoWidth) + std::size_t(x)] = at->second;
        }
    // 9.
    SetProgressLines("Change New Bitmap To Screen Logo Format..", "");
    m_LogoImage = EncodeScreenLogo(indexes.data(), m_nLogoWidth, m_nLogoHeight, m_LogoPalette);
    // 10, 11.
    SendScreenLogo(m_LogoImage);
}

// Takes its sizes from the encoded image itself: a length at byte 0, width at 9 and height at 13.
// The length does not count its own four bytes, hence total + 4 below.
BOOL W_ClockWnd::SendScreenLogo(const std::vector<BYTE>& image) {
    // Reads four little-endian bytes, or gives 0 when they would run past the end, so an empty
    // image can be examined too.
    const auto le32 = [&](std::size_t at) {
        return at + 4 <= image.size() ? image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) |
                                            (static_cast<unsigned long>(image[at + 3]) << 24)
                                      : 0ul;
    };
    const unsigned long total = le32(0);
    const auto width = static_cast<int>(le32(9)), height = static_cast<int>(le32(13));
    const double kbytes = static_cast<double>(total) / 1024;
    const std::string detail =
        m_nID == G_ConnectToPcID[m_nLink]
            ? Format("Screen Logo Width:%d Height:%d File Size:%.2fKbytes..", width, height, kbytes)
            : Format("Screen Logo Width:%d Height:%d File Size:%.2fKbytes Buffer length:%d..", width, height,
                     kbytes, kTransfer);
    SetProgressLines("Update Screen Logo to Flash..", detail);
    if (total > kScreenLogoMaxLength) {
        Error(this, "Screen Logo isn't bigger 448Kbytes!");
        return FALSE;
    }
    // The upload reads total + 4 bytes from the buffer, so a length field larger than the data
    // must stop here. An empty image also ends here, as 4 is greater than 0.
    if (total + 4 > image.size()) return FALSE;
    const HWND main = G_pControlWnd ? G_pControlWnd->GetSafeHwnd() : nullptr;
    if (UploadEPC1FontToModule(m_nLink, m_nID, image.data(), total + 4, main, kTransfer) == 0) {
        Error(this, "Update Screen Logo to Flash failure!!...");
        return FALSE;
    }
    return TRUE;
}

void W_ClockWnd::EndScreenLogo() {
    // 12.
    m_LogoImage.clear();
    m_LogoImage.shrink_to_fit();
    // The device context goes first, then the bitmap, so that the context does not outlive the
    // surface it draws on.
    m_pLogoDC.reset();
    m_pLogoBitmap.reset();
    m_pLogoPicture.reset();
    if (G_pControlWnd) G_pControlWnd->CloseProgress();
    const tmodule& m = Module();
    // The stored top image is used as an array index, so it is forced into the valid slots first.
    const int top = std::clamp(m.B_WndTop_ZOL4x[0], 0, kImagesPerOutput - 1);
    if (W_ImageWnd* w = G_pImageWnd[m_nLink][m_nID][0][top]) w->BringToTop(1);
    Invalidate(FALSE);
}

void W_ClockWnd::OnDownloadScreenLogo() {
    // 1.
    CFileDialog save(FALSE, ".bmp", nullptr, kSaveFlags, kBmpFilter, this);
    if (save.DoModal() != IDOK || save.GetPathName().empty() || !G_pControlWnd) return;
    // Kept non-const because the library call takes the writable pointer from data().
    std::string path = save.GetPathName();
    // 2.
    if (path.size() >= kDownloadPathMax) {
        Error(this, "FileName String is too longer!!...");
        return;
    }
    // 3.
    D_Progress* progress = G_pControlWnd->OpenProgress(17, "");
    progress->ShowWindow(SW_SHOW);
    progress->BringWindowToTop();
    // UpdateData(TRUE) copies the option panel's control contents into its members before the
    // transfer starts.
    if (G_pControlWnd->m_pOption) G_pControlWnd->m_pOption->UpdateData(TRUE);
    if (progress->m_Second)
        progress->m_Second->SetWindowText(Format("Download Screen Logo Buffer length:%d..", kTransfer));
    progress->RedrawWindow();
    // 4. The library writes the file only once the whole logo has been read.
    if (G_ZOLNet[m_nLink].PLOX_Download_ScreenLogo(m_nID, path.data(), kTransfer,
                                                   G_pControlWnd->GetSafeHwnd()) == 0)
        Error(this, "Download Screen Logo failure!!...");
    // 5.
    G_pControlWnd->CloseProgress();
}
