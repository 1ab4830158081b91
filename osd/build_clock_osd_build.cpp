// The clock OSD builder's OK: the paths and mode kept, each size built, the bundle combined.
#include <filesystem>

#include "moduledb/bitmap/octree_quantizer.h"
#include "moduledb/tables/globals.h"
#include "osd/build_clock_osd.h"
#include "osd/clock_reduction.h"
#include "platform/controls.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "platform/wnd.h"
#include "startup/progress_window.h"

namespace {

// Runs when the dialog is confirmed: it stores the settings, builds one picture file per clock
// size and joins them into the bundle. For each size the canvas becomes a 24-bit bitmap, then a
// 256-colour one, then a run-length picture. Every stage reads the file the stage before it wrote
// and calls the next, so a failure anywhere comes back to OnOK as false. The progress window lives
// only while OnOK runs.
constexpr const char* kSection = "BuildClockBMP";
constexpr int kProgressCaption = 10;

void RemoveOutputs(int index) {
    // The error code overload keeps a failed removal from throwing, and a file that does not exist
    // is no error.
    std::error_code ec;
    for (const std::string& name :
         {ClockTrueColorName(index), ClockPaletteName(index), ClockPictureName(index)})
        std::filesystem::remove(ClockTempPath(name), ec);
}

std::string SizeText(int index) {
    const std::string n = std::to_string(kClockSizes[index]);
    return n + "x" + n;
}

} // namespace

void D_BuildClockOSD::SetProgressLines(const std::string& status, const std::string& second) {
    if (!m_pProgress) return;
    if (m_pProgress->m_Status) m_pProgress->m_Status->SetWindowText(status);
    if (m_pProgress->m_Second) {
        m_pProgress->m_Second->SetWindowText(second);
        m_pProgress->FitText(second);
    }
    m_pProgress->RedrawWindow();
}

void D_BuildClockOSD::SetProgressBar(int range, int pos) {
    if (!m_pProgress || !m_pProgress->m_Progress) return;
    // A range of 0 keeps the current range, so the steps can move the position alone.
    if (range > 0) m_pProgress->m_Progress->SetRange32(0, range);
    m_pProgress->m_Progress->SetPos(pos);
    // Repaints at once, as the build does not return to the message loop between steps.
    m_pProgress->m_Progress->UpdateWindow();
}

// True means that the whole chain for this size succeeded, down to the picture file.
bool D_BuildClockOSD::BuildTrueColorBMP(int index) {
    const int n = kClockSizes[index];
    // A size starts from nothing: no older file of it is combined after a failed step.
    RemoveOutputs(index);
    // 1.
    SetProgressLines("Build True Color BMP...", ClockTrueColorName(index));
    SetProgressBar(n, 0);
    // 2, 3.
    CDC& canvas = m_Canvas[index];
    // The pixels come from the canvas, so the file holds the face and logo that the preview shows.
    const auto bmp = ClockTrueColorBmp(
        n, [&](int x, int y) { return canvas.GetPixel(x, y); }, [&](int k) { SetProgressBar(0, k); });
    if (!WriteClockFile(ClockTempPath(ClockTrueColorName(index)), bmp)) return false;
    return ReduceTo256Colors(index);
}

bool D_BuildClockOSD::ReduceTo256Colors(int index) {
    // 1.
    SetProgressLines("Change True Color BMP to 256 Color BMP...",
                     ClockTrueColorName(index) + " -> " + ClockPaletteName(index));
    SetProgressBar(100, 0);
    // 2.
    COctreeQuantizer quantizer(256, 7);
    // Works on the file just written, not on the bitmap in memory.
    m_pReduceImage = std::make_unique<CBmpImage>(ClockTempPath(ClockTrueColorName(index)), 0);
    if (!m_pReduceImage->IsValid()) {
        m_pReduceImage.reset();
        return false;
    }
    // 3.
    std::fill(std::begin(m_Palette), std::end(m_Palette), RGBQUAD{0, 0, 0, 0});
    quantizer.AddImageColors(m_pReduceImage->GetDib());
    quantizer.BuildPalette(m_Palette);
    // 4, 5. The image and palette are the worker's until it has finished; the dialog keeps painting.
    const bool reduced = ReduceOnWorker(*m_pReduceImage, m_Palette, [this](int progress) {
        SetProgressBar(0, progress);
        PumpWaitingMessages(5);
    });
    SetProgressBar(0, 100);
    // 6.
    const bool saved = reduced && m_pReduceImage->Save(ClockTempPath(ClockPaletteName(index)), 0);
    // Released on success and failure alike; the encoder opens the saved file by itself.
    m_pReduceImage.reset();
    return saved && EncodeClockOSD(index);
}

bool D_BuildClockOSD::EncodeClockOSD(int index) {
    SetProgressLines("Change 256 Color BMP to KV-RUV-Clockxxx.OSD...", "");
    SetProgressBar(0, 0);
    const std::string path = ClockTempPath(ClockPaletteName(index));
    std::vector<char> file;
    if (!ReadClockFile(path, &file)) {
        MessageBox(this, "Can't open file" + path, "Error", MB_OK);
        return false;
    }
    // The header is checked before CBmpImage opens the file, and the user is told which rule it
    // broke.
    if (const std::string error = ClockPaletteFileError(file); !error.empty()) {
        MessageBox(this, path + ": " + error, "Error", MB_OK);
        return false;
    }
    CBmpImage image(path, 0);
    const auto picture = ClockPictureOf(image);
    // An empty result means the image was invalid or not 8-bit.
    if (picture.empty()) return false;
    SetProgressBar(image.GetHeight(), image.GetHeight());
    return WriteClockFile(ClockTempPath(ClockPictureName(index)), picture);
}

bool D_BuildClockOSD::CombineClockOSD() {
    std::array<std::vector<unsigned char>, kClockSizeCount> pictures;
    for (int i = 0; i < kClockSizeCount; ++i) {
        std::vector<char> file;
        // One missing or empty picture stops here, before the bundle file is opened, so an
        // existing bundle stays as it was.
        if (!ReadClockFile(ClockTempPath(ClockPictureName(i)), &file) || file.empty()) return false;
        pictures[std::size_t(i)].assign(file.begin(), file.end());
    }
    return WriteClockFile(ClockBundlePath(), ClockBundle(pictures));
}

void D_BuildClockOSD::OnOK() {
    UpdateData(TRUE);
    // 1.
    m_pProgress = std::make_unique<D_Progress>(nullptr, kProgressCaption);
    m_pProgress->Create();
    // Lends the window to the slot's owner for the length of the build. The slot is set back to
    // null before the window is destroyed, so it never points to a dead one.
    if (m_pProgressSlot) *m_pProgressSlot = m_pProgress.get();
    m_pProgress->ShowWindow(SW_SHOW);
    m_pProgress->BringWindowToTop();
    const std::string ini = G_InitialDataIni;
    int failed = -1;
    const auto build = [&](int i) {
        // Later sizes are still built after a failure, but only the first failed one is kept for
        // the message.
        if (!BuildTrueColorBMP(i) && failed < 0) failed = i;
    };
    // 2.
    for (int i = 0; i < kClockSizeCount; ++i) {
        // All paths are stored in either mode; only the building depends on the mode.
        WritePrivateProfileString(kSection, ("PATH" + std::to_string(i + 1)).c_str(), m_strPath[i].c_str(),
                                  ini.c_str());
        if (m_nMode == 0) build(i);
    }
    // 3.
    WritePrivateProfileString(kSection, "PATH6", m_strPath[kStretchPath].c_str(), ini.c_str());
    if (m_nMode == 1)
        for (int i = 0; i < kClockSizeCount; ++i)
            build(i);
    // 4. A bundle is written only of five freshly built pictures.
    SetProgressLines("Combine KV-RUV-Clockxxx.OSD to KV-RUV-ClockBMP.OSD...", "");
    SetProgressBar(0, 0);
    // Combining is skipped as soon as one size has failed.
    const bool combined = failed < 0 && CombineClockOSD();
    // 5.
    WritePrivateProfileString(kSection, "Type", IsDlgButtonChecked(IDC_FIXED_SIZE) == BST_CHECKED ? "1" : "2",
                              ini.c_str());
    // 6.
    if (m_pProgressSlot) *m_pProgressSlot = nullptr;
    m_pProgress->DestroyWindow();
    m_pProgress.reset();
    // On failure the dialog stays open with its canvases, so the user can change a logo and press
    // OK again. The settings are already stored by then.
    if (!combined) {
        const std::string what = failed >= 0 ? "Clock size " + SizeText(failed) + " could not be built."
                                             : std::string("The clock pictures could not be combined.");
        MessageBox(this, what + "\n" + kClockBundleName + " was not written.", "Error", MB_OK | MB_ICONHAND);
        return;
    }
    ReleaseCanvases();
    CDialog::OnOK();
}
