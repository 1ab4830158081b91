// The clock OSD builder: its canvases, the logos placed on them, the preview and the modes.
#include "osd/build_clock_osd.h"

#include <algorithm>
#include <cstdint>

#include "moduledb/tables/globals.h"
#include "platform/ddx.h"
#include "platform/picture_file.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "startup/progress_window.h"

namespace {

// Lets the user put logos on clock faces and preview the outcome. Each clock size has an
// off-screen canvas: LoadFaceTemplates draws the face on it and PlaceLogo then fits a logo into
// that size's box. Mode 0 takes a separate logo path for each size, mode 1 uses one path for all.
// Painting only copies the canvas chosen for preview, so a change to a canvas is followed by an
// Invalidate. m_bCanvases tells whether the canvases exist, and they must exist before a logo is
// placed.
constexpr const char* kSection = "BuildClockBMP";
constexpr const char* kBmpFilter = "Bitmap File(*.bmp)|*.bmp||";
constexpr SIZE kScratch = {384, 384};
constexpr DWORD kOpenFlags = 0x1800; // the file and its folder must exist

// Keys count from 1, so index 0 is stored under PATH1.
std::string PathKey(int index) {
    return "PATH" + std::to_string(index + 1);
}

} // namespace

D_BuildClockOSD::D_BuildClockOSD(CWnd* parent, D_Progress** progressSlot)
    : CDialog(IDD, parent), m_pProgressSlot(progressSlot) {}

// Covers the ways of closing that did not release the canvases; after OnOK or OnCancel the call
// does nothing.
D_BuildClockOSD::~D_BuildClockOSD() {
    ReleaseCanvases();
}

void D_BuildClockOSD::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < kClockSizeCount; ++i)
        DDX_Text(pDX, int(kPathEdits[i]), m_strPath[i]);
    DDX_Text(pDX, IDC_STRETCH_PATH, m_strPath[kStretchPath]);
}

const MessageMap* D_BuildClockOSD::GetMessageMap() const {
    // Built once and shared by all instances. The mode and preview radio buttons are not listed
    // because OnCmdMsg handles them.
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_PAINT, &D_BuildClockOSD::OnPaint>(),
                                    OnCommand<&D_BuildClockOSD::OnBrowseLogo192>(kBrowseButtons[0]),
                                    OnCommand<&D_BuildClockOSD::OnBrowseLogo224>(kBrowseButtons[1]),
                                    OnCommand<&D_BuildClockOSD::OnBrowseLogo256>(kBrowseButtons[2]),
                                    OnCommand<&D_BuildClockOSD::OnBrowseLogo320>(kBrowseButtons[3]),
                                    OnCommand<&D_BuildClockOSD::OnBrowseLogo384>(kBrowseButtons[4]),
                                    OnCommand<&D_BuildClockOSD::OnBrowseStretchLogo>(IDC_BROWSE_STRETCH),
                                    OnCommand<&D_BuildClockOSD::OnDefault>(IDC_DEFAULT),
                                }};
    return &map;
}

// The first call creates the canvases; later calls only redraw the faces, which also wipes the
// logos placed before.
void D_BuildClockOSD::LoadFaceTemplates() {
    CClientDC screen(this);
    for (int i = 0; i < kClockSizeCount; ++i) {
        const int n = kClockSizes[i];
        if (!m_bCanvases) {
            m_Canvas[i].CreateCompatibleDC(&screen);
            m_CanvasBitmap[i].CreateCompatibleBitmap(&screen, n, n);
            m_Canvas[i].SelectObject(&m_CanvasBitmap[i]);
        }
        CBitmap face;
        CDC faceDC;
        faceDC.CreateCompatibleDC(&screen);
        // The white ground remains when the face bitmap cannot be loaded.
        m_Canvas[i].FillSolidRect(0, 0, n, n, RGB(255, 255, 255));
        if (face.LoadBitmap(kFaceBitmaps[i])) {
            faceDC.SelectObject(&face);
            m_Canvas[i].BitBlt(0, 0, n, n, &faceDC, 0, 0, SRCCOPY);
        }
        faceDC.DeleteDC();
    }
    // Set after the loop, because the flag decides for every size in the pass whether its canvas
    // is still to be created.
    m_bCanvases = true;
}

void D_BuildClockOSD::ReleaseCanvases() {
    if (!m_bCanvases) return;
    for (int i = 0; i < kClockSizeCount; ++i) {
        // The bitmap is deselected and its DC deleted first, since GDI does not delete a bitmap
        // that is still selected into a DC.
        m_Canvas[i].SelectObject(static_cast<CBitmap*>(nullptr));
        m_Canvas[i].DeleteDC();
        m_CanvasBitmap[i].DeleteObject();
    }
    m_bCanvases = false;
}

// Gives the largest centred rectangle with the picture's proportions, relative to the box's own
// corner. In a 100 x 50 box a 200 x 200 picture gives 50 x 50 at (25, 0), and a 400 x 100 one
// gives 100 x 25 at (0, 12). Width and height must be positive, as both serve as divisors.
RECT D_BuildClockOSD::FitLogo(const RECT& box, long width, long height) {
    const std::uint64_t bw = std::uint64_t(box.right - box.left), bh = std::uint64_t(box.bottom - box.top);
    const std::uint64_t w = std::uint64_t(width), h = std::uint64_t(height);
    std::uint64_t dw = bw, dh = bh;
    if (bh * w / h < bw) {
        dw = bh * w / h;
    } else {
        dh = bw * h / w;
    }
    const LONG x = LONG((bw - dw) / 2), y = LONG((bh - dh) / 2);
    return RECT{x, y, x + LONG(dw), y + LONG(dh)};
}

void D_BuildClockOSD::PlaceLogo(int index, const std::string& path) {
    const RECT& box = kLogoBoxes[index];
    CDC& canvas = m_Canvas[index];
    // Clearing the box first removes the previous logo even when the new one cannot be read.
    canvas.FillSolidRect(box, RGB(255, 255, 255));
    std::vector<char> bytes;
    // A logo without a positive width and height cannot be fitted: its box stays white.
    if (path.empty() || !ReadClockFile(path, &bytes) || bytes.size() < 26) {
        Invalidate(FALSE);
        return;
    }
    // Width and height of a BMP header; the 26-byte minimum above covers both reads.
    const std::int32_t width = ReadInt32LE(bytes, 18), height = ReadInt32LE(bytes, 22);
    // A negative height, which marks a top-down bitmap, is turned away here too.
    if (width <= 0 || height <= 0 || width > kBmpMaxDimension || height > kBmpMaxDimension) {
        Invalidate(FALSE);
        return;
    }
    const RECT fit = FitLogo(box, width, height);
    const int dw = fit.right - fit.left, dh = fit.bottom - fit.top;
    // The DC is declared after the bitmaps and so destroyed before them.
    std::unique_ptr<CBitmap> picture, scratch;
    std::unique_ptr<CDC> scratchDC;
    // A very narrow or flat logo can round down to zero in one direction, and then nothing is
    // drawn.
    if (dw > 0 && dh > 0 && LoadPictureIntoMemoryDC(bytes, dw, dh, &picture, &scratchDC, &scratch, kScratch))
        canvas.BitBlt(box.left + fit.left, box.top + fit.top, dw, dh, scratchDC.get(), 0, 0, SRCCOPY);
    Invalidate(FALSE);
}

void D_BuildClockOSD::LoadFixedLogos() {
    for (int i = 0; i < kClockSizeCount; ++i)
        PlaceLogo(i, m_strPath[i]);
}

void D_BuildClockOSD::LoadStretchLogo() {
    for (int i = 0; i < kClockSizeCount; ++i)
        PlaceLogo(i, m_strPath[kStretchPath]);
}

BOOL D_BuildClockOSD::OnInitDialog() {
    CDialog::OnInitDialog();
    // 1.
    m_nMode = m_nPreview = 0;
    LoadFaceTemplates();
    // 2.
    const std::string ini = G_InitialDataIni;
    for (int i = 0; i <= kStretchPath; ++i)
        m_strPath[i] = GetProfileText(ini, kSection, PathKey(i));
    UpdateData(FALSE);
    // 3.
    const std::string type = GetProfileText(ini, kSection, "Type");
    // A missing Type starts in fixed mode just as "1" does; any other value selects the stretch
    // mode.
    if (!type.empty() && type != "1") {
        CheckRadioButton(IDC_FIXED_SIZE, IDC_STRETCH_SIZE, IDC_STRETCH_SIZE);
        m_nMode = 1;
        LoadStretchLogo();
    } else {
        CheckRadioButton(IDC_FIXED_SIZE, IDC_STRETCH_SIZE, IDC_FIXED_SIZE);
        LoadFixedLogos();
    }
    // 4.
    CheckRadioButton(IDC_PREVIEW_192, IDC_PREVIEW_192 + kClockSizeCount - 1, IDC_PREVIEW_192 + m_nPreview);
    return TRUE;
}

// Acts on the radio buttons first and then passes every message on, so the message map still sees
// it.
BOOL D_BuildClockOSD::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (code == CN_COMMAND && extra == nullptr) {
        if (id >= IDC_PREVIEW_192 && id < IDC_PREVIEW_192 + kClockSizeCount) {
            m_nPreview = BYTE(id - IDC_PREVIEW_192);
            Invalidate(FALSE);
        } else if (id == IDC_FIXED_SIZE || id == IDC_STRETCH_SIZE) {
            // Takes over paths typed into the edit fields before the logos are read again.
            UpdateData(TRUE);
            m_nMode = id == IDC_STRETCH_SIZE ? 1 : 0;
            LoadFaceTemplates();
            if (m_nMode)
                LoadStretchLogo();
            else
                LoadFixedLogos();
            Invalidate(FALSE);
        }
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_BuildClockOSD::OnPaint() {
    CPaintDC dc(this);
    dc.FillSolidRect(kPreviewArea, kPreviewGrey);
    if (!m_bCanvases) return;
    const int n = kClockSizes[m_nPreview];
    // Centres the smaller sizes in the 384-pixel area: 192 gets a margin of 96.
    const int at = (384 - n) / 2;
    dc.BitBlt(kPreviewArea.left + at, kPreviewArea.top + at, n, n, &m_Canvas[m_nPreview], 0, 0, SRCCOPY);
}

void D_BuildClockOSD::OnBrowseLogo(int index) {
    CFileDialog open(TRUE, ".bmp", nullptr, kOpenFlags, kBmpFilter, this);
    if (open.DoModal() != IDOK || open.GetPathName().empty()) return;
    // Collects what was typed in the other fields, which UpdateData(FALSE) would otherwise
    // overwrite with old values.
    UpdateData(TRUE);
    m_strPath[index] = open.GetPathName();
    UpdateData(FALSE);
    // In stretch mode the path is only stored; the canvas takes it up when the mode changes.
    if (m_nMode == 0) PlaceLogo(index, m_strPath[index]);
}

void D_BuildClockOSD::OnBrowseStretchLogo() {
    CFileDialog open(TRUE, ".bmp", nullptr, kOpenFlags, kBmpFilter, this);
    if (open.DoModal() != IDOK || open.GetPathName().empty()) return;
    UpdateData(TRUE);
    m_strPath[kStretchPath] = open.GetPathName();
    UpdateData(FALSE);
    if (m_nMode == 1) LoadStretchLogo();
}

void D_BuildClockOSD::OnDefault() {
    for (auto& path : m_strPath)
        path.clear();
    UpdateData(FALSE);
    // All paths are empty now, so this clears every logo box in either mode. The stored settings
    // change only on OK.
    LoadStretchLogo();
    Invalidate(FALSE);
}

void D_BuildClockOSD::OnCancel() {
    ReleaseCanvases();
    CDialog::OnCancel();
}
