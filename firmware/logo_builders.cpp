// The three Build buttons: the screen logo (a pack of one OSD picture, 256 pixels wide) and the boot
// logo (a bare OSD picture) from a picture file, through a 24-bit and an 8-bit working BMP, and the
// clock file through the clock OSD builder. Each registers its file for the next upload.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controlwnd/screen_logo_image.h"
#include "firmware/update_bios.h"
#include "moduledb/bitmap/bitmap_image.h"
#include "moduledb/bitmap/octree_quantizer.h"
#include "moduledb/tables/globals.h"
#include "osd/clock_osd_files.h"
#include "osd/clock_reduction.h"
#include "osd/update_bios_clock.h"
#include "platform/picture_file.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"

namespace {

constexpr const char* kBootTrueColorName = "Bootlogo_24b.bmp";
constexpr const char* kBootPaletteName = "Bootlogo_8b.bmp";
constexpr int kScreenLogoWidth = 256;
constexpr int kBootLogoMaxHeight = 255;
constexpr std::size_t kPictureHead = 8 + 768;
constexpr std::size_t kScreenRowsMax = 457976; // 448 KiB less the size and palette fields
constexpr const char* kFilter = "Bitmap File(*.bmp)|*.bmp||";
constexpr DWORD kPathMustExist = 0x800;

std::string TempFile(const char* name) {
    return G_DataRoot + G_TempFolder + "/" + name;
}
std::string DataFile(const std::string& name) {
    return G_DataRoot + G_DataFolder + "/" + name;
}

// The chosen file's name up to its last dot.
std::string TitleOf(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::vector<char> WholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes;
    if (!in) return bytes;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size <= 0 || static_cast<std::size_t>(size) > kLogoPictureFileMax) return bytes;
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(bytes.data(), size);
    return bytes;
}

// The picture's width and height from its BMP header; false for a file that is not a BMP or whose
// sizes are not positive.
bool PictureSize(const std::vector<char>& bytes, std::int64_t* width, std::int64_t* height) {
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    *width = ReadInt32LE(bytes, 18);
    *height = ReadInt32LE(bytes, 22);
    return *width > 0 && *height > 0;
}

} // namespace

// The 24-bit working BMP of the rendered logo, read back pixel by pixel from the context, then its
// 256-colour reduction.
bool D_UpdataBIOS::SaveLogoBmp24(int width, int height, CDC* dc, bool screen) {
    std::vector<unsigned char> rows;
    rows.reserve(std::size_t(width) * std::size_t(height) * 3);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = dc->GetPixel(x, y);
            rows.push_back(GetBValue(c));
            rows.push_back(GetGValue(c));
            rows.push_back(GetRValue(c));
        }
    if (!WriteClockFile(TempFile(screen ? kTrueColorLogoName : kBootTrueColorName),
                        TrueColorBmpFile(width, height, rows)))
        return false;
    return ReduceLogoColours(screen);
}

// The octree palette of the 24-bit BMP, the pixels mapped onto it on a worker while this thread
// only sleeps, and the 8-bit working BMP saved in the data folder.
bool D_UpdataBIOS::ReduceLogoColours(bool screen) {
    COctreeQuantizer quantizer(256, 7);
    m_pLogoImage = std::make_unique<CBmpImage>(TempFile(screen ? kTrueColorLogoName : kBootTrueColorName), 0);
    if (!m_pLogoImage->IsValid()) {
        m_pLogoImage.reset();
        return false;
    }
    m_pLogoImage->SetProgress(0);
    m_pLogoImage->SetEscape(0);
    m_pLogoPalette = std::make_unique<LogoPalette>();
    quantizer.AddImageColors(m_pLogoImage->GetDib());
    quantizer.BuildPalette(m_pLogoPalette->entries);
    const bool reduced = ReduceOnWorker(*m_pLogoImage, m_pLogoPalette->entries, [](int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    const bool saved =
        reduced && m_pLogoImage->Save(DataFile(screen ? kPaletteLogoName : kBootPaletteName), 0);
    m_pLogoImage.reset();
    return saved;
}

bool D_UpdataBIOS::RenderLogoPicture(int width, int height, const std::string& path, bool screen) {
    const std::vector<char> bytes = WholeFile(path);
    std::unique_ptr<CBitmap> picture, bitmap;
    std::unique_ptr<CDC> dc;
    const bool rendered = !bytes.empty() &&
                          LoadPictureIntoMemoryDC(bytes, width, height, &picture, &dc, &bitmap,
                                                  SIZE{kLogoSurfaceWidth, kLogoSurfaceHeight}) &&
                          SaveLogoBmp24(width, height, dc.get(), screen);
    RedrawWindow();
    return rendered;
}

// The build after the picture is chosen: its logo size, the working files, the checks, then the OSD
// file, and only then its registry entry.
void D_UpdataBIOS::BuildLogo(const std::string& path, bool screen) {
    auto fail = [this](const std::string& text, UINT icon) { MessageBox(this, text, "Error", icon); };
    const std::vector<char> head = WholeFile(path);
    std::int64_t W = 0, H = 0;
    if (head.size() < 2 || head[0] != 'B' || head[1] != 'M') return fail("Can't open file" + path, MB_OK);
    if (!PictureSize(head, &W, &H)) return fail("BMP Width or Height isn't right!!...", MB_ICONHAND);
    std::int64_t w = kScreenLogoWidth, h = H * kScreenLogoWidth / W;
    if (!screen) {
        w = std::min<std::int64_t>(H, kBootLogoMaxHeight) * W / H / 32 * 32;
        h = w > 0 ? H * w / W : 0;
    }
    if (w <= 0 || h <= 0) return fail("BMP Width or Height isn't right!!...", MB_ICONHAND);
    // Taller than the surface it is drawn on: the height rule below would refuse it anyway.
    if (screen && h > kLogoSurfaceHeight) return fail("BMP Height isn't bigger 1024 pixel!!...", MB_ICONHAND);
    // Wider than the surface: refused as a screen logo of that width is.
    if (!screen && w > kLogoSurfaceWidth) return fail("BMP Width isn't bigger 1920 pixel!!...", MB_ICONHAND);

    // No working file of an earlier build stands in for this one.
    const std::string palettePath = DataFile(screen ? kPaletteLogoName : kBootPaletteName);
    std::remove(palettePath.c_str());
    if (!RenderLogoPicture(int(w), int(h), path, screen)) return fail("Can't open file" + path, MB_OK);
    CBmpImage image(palettePath, 0);
    if (!image.IsValid()) return fail("Can't open file" + palettePath, MB_OK);
    if (image.GetBitCount() != 8) return fail("BMP BitCount isn't 256 color!!...", MB_ICONHAND);
    if (screen) {
        if (image.GetWidth() % 16 != 0) return fail("BMP Width isn't 16x!!...", MB_ICONHAND);
        if (image.GetWidth() > 1920) return fail("BMP Width isn't bigger 1920 pixel!!...", MB_ICONHAND);
        if (image.GetHeight() > 1200) return fail("BMP Height isn't bigger 1024 pixel!!...", MB_ICONHAND);
    } else {
        if (image.GetWidth() % 32 != 0) return fail("BMP Width isn't 32x!!...", MB_ICONHAND);
        if (image.GetHeight() > kBootLogoMaxHeight)
            return fail("BMP Height isn't bigger 255 pixel!!...", MB_ICONHAND);
    }

    const std::vector<unsigned char> picture = ClockPictureOf(image);
    const std::string name = (screen ? "KV-RUVLOGO-SCREEN-" : "KV-RUVLOGO-") + TitleOf(path) + ".OSD";
    const std::string out = DataFile(name);
    if (picture.empty() || !WriteClockFile(out, screen ? OsdBitmapPack({picture}) : picture)) return;

    const FirmwareKind kind = screen ? kScreenLOGO : kLOGO;
    m_Files[kind] = {out, name, "OSD"};
    const UINT field = kRow[screen ? kRowG : kRowF].path;
    SetText(field, out);
    Control<CEdit>(static_cast<int>(field))->SetSel(0, static_cast<int>(out.size()));
    const FirmwareKindKeys& keys = KindKeys(kind);
    const char* ini = G_InitialDataIni.c_str();
    WritePrivateProfileString("Firmware", keys.pathKey, out.c_str(), ini);
    WritePrivateProfileString("Firmware", keys.nameKey, name.c_str(), ini);
    WritePrivateProfileString("Firmware", keys.extKey, "OSD", ini);
    if (screen && picture.size() - kPictureHead > kScreenRowsMax)
        MessageBox(this, name + " isn't bigger 448Kbytes!", "Error", MB_ICONHAND);
}

void D_UpdataBIOS::OnBuildScreenLogo() {
    CFileDialog dialog(TRUE, ".bmp", nullptr, kPathMustExist, kFilter, this);
    if (dialog.DoModal() != IDOK || dialog.GetPathName().empty()) return;
    BuildLogo(dialog.GetPathName(), true);
}

void D_UpdataBIOS::OnBuildBootLogo() {
    CFileDialog dialog(TRUE, ".bmp", nullptr, kPathMustExist, kFilter, this);
    if (dialog.DoModal() != IDOK || dialog.GetPathName().empty()) return;
    BuildLogo(dialog.GetPathName(), false);
}

void D_UpdataBIOS::OnBuildClock() {
    ClockFileChoice choice;
    if (!BuildClockFile(this, &m_pProgress, &choice)) return;
    m_Files[kClock] = {choice.path, choice.name, choice.ext};
    const UINT field = kRow[kRowH].path;
    SetText(field, choice.path);
    Control<CEdit>(static_cast<int>(field))->SetSel(0, static_cast<int>(choice.path.size()));
}
