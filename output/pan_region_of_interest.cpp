// The pan dialog: opening, the preview, the region sent from the overlay or a step, and Cancel.
#include "output/pan_region_of_interest.h"

#include <array>
#include <cstdio>

#include "imagewnd/crop/crop_support.h"
#include "imagewnd/image_wnd.h"
#include "layout/crop_source_rates.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "output/pan_send_gate.h"
#include "platform/dc.h"
#include "platform/ddx.h"

namespace {

// Product mode 3 keeps edges in ten-thousandths of the whole. kRate turns them into fractions and
// kWhole turns fractions back: 2500 * 0.0001 = 0.25.
constexpr double kWhole = 10000, kRate = 0.0001;

// The cast drops the fraction towards zero, with no rounding: 12.9 gives 12 and -0.5 gives 0.
int Trunc(double v) {
    return static_cast<int>(v);
}

} // namespace

// Link, module, output and image are copied from the window once, so the dialog keeps addressing
// the same table entry while it is open. The window pointer is dereferenced here and must not be
// null.
D_PanRegionOfInterest::D_PanRegionOfInterest(W_ImageWnd* imageWnd)
    : CDialog(IDD, imageWnd), m_pImageWnd(imageWnd), m_nLink(imageWnd->m_Link), m_nID(imageWnd->m_ModuleID),
      m_nOutput(imageWnd->m_Output), m_nImage(imageWnd->m_Image) {}

D_PanRegionOfInterest::~D_PanRegionOfInterest() = default;

void D_PanRegionOfInterest::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREVIEW, m_Preview);
}

const MessageMap* D_PanRegionOfInterest::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_PAINT, &D_PanRegionOfInterest::OnPaint>(),
                                    OnMessage<WM_DESTROY, &D_PanRegionOfInterest::OnDestroy>(),
                                    OnCommand<&D_PanRegionOfInterest::OnXMinus>(IDC_X_MINUS),
                                    OnCommand<&D_PanRegionOfInterest::OnXPlus>(IDC_X_PLUS),
                                    OnCommand<&D_PanRegionOfInterest::OnYMinus>(IDC_Y_MINUS),
                                    OnCommand<&D_PanRegionOfInterest::OnYPlus>(IDC_Y_PLUS),
                                    OnCommand<&D_PanRegionOfInterest::OnWMinus>(IDC_W_MINUS),
                                    OnCommand<&D_PanRegionOfInterest::OnWPlus>(IDC_W_PLUS),
                                    OnCommand<&D_PanRegionOfInterest::OnHMinus>(IDC_H_MINUS),
                                    OnCommand<&D_PanRegionOfInterest::OnHPlus>(IDC_H_PLUS),
                                }};
    return &map;
}

tmodule& D_PanRegionOfInterest::Module() const {
    return G_Module[m_nLink][m_nID];
}

// The window's own image of its own output.
timage& D_PanRegionOfInterest::Image() const {
    return Module().B_Image[m_nOutput][m_nImage];
}

SIZE D_PanRegionOfInterest::OutputSize() const {
    const tsize& s = Module().B_OutputSize[m_nOutput];
    return {s.width, s.height};
}

// The pointers lead into the live module table, so a write through them changes the crop at once.
// The order left, top, right, bottom matches m_OrgRect and the key's words 0 to 3, which lets the
// loops share one index.
std::array<double*, 4> D_PanRegionOfInterest::CropValues() const {
    timage& im = Image();
    return {&im.I_CropSourceLeftRate, &im.I_CropSourceTopRate, &im.I_CropSourceRightRate,
            &im.I_CropSourceBottomRate};
}

bool D_PanRegionOfInterest::KeyingOn() const {
    // The module's keying block lies in image 0 of output 0.
    return G_ProductMode == 3 && Module().B_Image[0][0].I_ROI.on != 0;
}

RECT D_PanRegionOfInterest::TruncatedCrop() const {
    const timage& im = Image();
    return {Trunc(im.I_CropSourceLeftRate), Trunc(im.I_CropSourceTopRate), Trunc(im.I_CropSourceRightRate),
            Trunc(im.I_CropSourceBottomRate)};
}

// Only the size is taken, so the screen coordinates need no conversion here.
SIZE D_PanRegionOfInterest::PreviewSize() const {
    RECT r{};
    m_Preview.GetWindowRect(&r);
    return {r.Width(), r.Height()};
}

// Brings the three stored forms to plain fractions for ModuleRateToRect1366. Key words and the
// crop of product mode 3 are scaled by kRate, so a word of 2500 becomes 0.25; in the other modes
// the crop is a fraction already.
void D_PanRegionOfInterest::RegionRates(double rates[4]) const {
    const timage& im = Image();
    const double crop[4] = {im.I_CropSourceLeftRate, im.I_CropSourceTopRate, im.I_CropSourceRightRate,
                            im.I_CropSourceBottomRate};
    const troi& key = Module().B_Image[0][0].I_ROI;
    for (int k = 0; k < 4; ++k) {
        if (KeyingOn())
            rates[k] = key.Word(k) * kRate;
        else
            rates[k] = G_ProductMode == 3 ? crop[k] * kRate : crop[k];
    }
}

// Fits the region to the preview's size instead of the output's. The result serves as the
// overlay's position directly, since the overlay is a child of the preview.
RECT D_PanRegionOfInterest::RegionOnPreview() const {
    double rates[4];
    RegionRates(rates);
    const SIZE p = PreviewSize();
    RECT r{};
    ModuleRateToRect1366(m_nLink, m_nID, rates[0], rates[1], rates[2], rates[3], p.cx, p.cy, &r);
    return r;
}

BOOL D_PanRegionOfInterest::OnInitDialog() {
    CDialog::OnInitDialog();
    // 1. The overlay, a child of the preview.
    m_pOverlay = std::make_unique<D_PanOverlay>(&m_Preview, this);
    m_pOverlay->Create(D_PanOverlay::IDD, &m_Preview);
    // 2.-3.
    const SIZE p = PreviewSize();
    timage& im = Image();
    // The low byte is saved before bit 0 is set on the next line; the other way round, OnCancel
    // could not bring back a cleared bit.
    m_OrgCropFlag = static_cast<BYTE>(im.I_IsCrop & 0xFF);
    im.I_IsCrop |= 1;
    // 4.-5.
    const troi& key = Module().B_Image[0][0].I_ROI;
    // Saved in the units in which the region is stored: key words with keying on, otherwise the
    // crop values as they stand. OnCancel writes them back without scaling, so both must choose by
    // the same condition.
    for (int k = 0; k < 4; ++k)
        m_OrgRect[k] = G_ProductMode == 3 && key.on ? key.Word(k) : *CropValues()[k];
    // 6.
    m_pOverlay->MoveWindow(RegionOnPreview(), TRUE);
    m_pOverlay->ShowWindow(SW_SHOW);
    m_pOverlay->BringWindowToTop();
    // 7.
    if (G_ProductMode == 3) {
        // Here the smallest size follows the preview: a preview 400 pixels wide gives 400 / 10 + 2
        // = 42.
        m_MinWidth = static_cast<WORD>(p.cx / 10 + 2);
        m_MinHeight = static_cast<WORD>(p.cy / 10 + 2);
    } else {
        m_MinWidth = 39;
        m_MinHeight = 38;
    }
    // 8.
    UpdateStepButtons();
    return TRUE;
}

void D_PanRegionOfInterest::OnPaint() {
    CPaintDC dc(this);
    RECT r{};
    m_Preview.GetWindowRect(&r);
    // The device context paints the dialog's client area, so the preview's screen rectangle is
    // first moved into those coordinates.
    ScreenToClient(&r);
    dc.FillSolidRect(r, RGB(0, 0, 0));
    CPen pen(PS_SOLID, 1, RGB(200, 200, 200));
    CPen* old = dc.SelectObject(&pen);
    // Quarters stay doubles and are cut to whole pixels only when a line is drawn, so no error
    // adds up: 402 pixels give q = 100.5, and 3 * q is drawn at 301, not 300.
    const double q = (r.right - r.left) / 4.0, v = (r.bottom - r.top) / 4.0;
    const auto line = [&](double x0, double y0, double x1, double y1) {
        dc.MoveTo(Trunc(x0), Trunc(y0));
        dc.LineTo(Trunc(x1), Trunc(y1));
    };
    // The first two lines form the centre cross, the horizontal one lying 2 pixels above the
    // middle: at top 0 and height 200 it is drawn at 98. The other four form a box from one
    // quarter to three quarters.
    line(r.left, r.top + 2 * v - 2, r.right, r.top + 2 * v - 2);
    line(r.left + 2 * q, r.top, r.left + 2 * q, r.bottom);
    line(r.left + q, r.top + v, r.right - q, r.top + v);
    line(r.left + q, r.top + 3 * v, r.right - q, r.top + 3 * v);
    line(r.left + q, r.top + v, r.left + q, r.bottom - v);
    line(r.left + 3 * q, r.top + v, r.left + 3 * q, r.bottom - v);
    // The pen is destroyed before the device context, being declared later, so the old pen must be
    // selected again first: GDI cannot delete a pen that is still selected.
    dc.SelectObject(old);
}

void D_PanRegionOfInterest::OnDestroy() {
    // The window goes first, while its C++ object still exists. Afterwards the pointer is null,
    // which ApplyOverlayRect and ApplyStep test for.
    if (m_pOverlay) m_pOverlay->DestroyWindow();
    m_pOverlay.reset();
}

void D_PanRegionOfInterest::SendKeying() {
    // Copied by value, so a send that has to wait at the gate still carries the key rectangle as
    // it was at this call, not what the table holds later.
    const troi block = Module().B_Image[0][0].I_ROI;
    const int link = m_nLink, id = m_nID;
    SendOnePerLink(link, [link, id, block] { SendKeyingBlock(link, id, block); });
}

// The rectangle is in output pixels, or in ten-thousandths in product mode 3. Flags are read from
// the table now and captured with it, so the table must be up to date before the call. Crop and
// keying sends share the link's gate, where a newer one replaces one that waits.
void D_PanRegionOfInterest::SendCrop(RECT crop) {
    const int link = m_nLink, id = m_nID, image = m_nImage;
    const auto flags = static_cast<unsigned char>(Image().I_IsCrop & 0xFF);
    SendOnePerLink(link,
                   [link, id, image, crop, flags] { G_ZOLNet[link].ZOL_8000_Crop(id, image, crop, flags); });
}

// Takes the overlay's place on the preview as the new region and sends it. With store false the
// crop stays as it is and is only sent, so that a step made in output pixels is not coarsened by
// reading it back from preview pixels. With keying on, store has no effect.
void D_PanRegionOfInterest::ApplyOverlayRect(bool store) {
    // 1.
    const SIZE p = PreviewSize();
    // Also keeps the divisions below from dividing by zero.
    if (!m_pOverlay || p.cx <= 0 || p.cy <= 0) return;
    RECT o{};
    m_pOverlay->GetWindowRect(&o);
    m_Preview.ScreenToClient(&o);
    char text[64];
    std::snprintf(text, sizeof text, "left %d  %x top %d %x", int(o.left), unsigned(o.left), int(o.top),
                  unsigned(o.top));
    TraceDataEx(0, text, 0, nullptr, 0);
    // 2.
    if (KeyingOn()) {
        troi& key = Module().B_Image[0][0].I_ROI;
        const double edges[4] = {double(o.left) / p.cx, double(o.top) / p.cy, double(o.right) / p.cx,
                                 double(o.bottom) / p.cy};
        // An edge at 100 on a preview 400 wide is 0.25 and is stored as the word 2500.
        for (int k = 0; k < 4; ++k)
            key.SetWord(k, static_cast<WORD>(Trunc(edges[k] * kWhole)));
        SendKeying();
        UpdateStepButtons();
        return;
    }
    // 3.
    const std::array<double*, 4> c = CropValues();
    if (store) {
        *c[0] = double(o.left) / p.cx;
        *c[1] = double(o.top) / p.cy;
        *c[2] = double(o.right) / p.cx;
        *c[3] = double(o.bottom) / p.cy;
    }
    // 4.
    RECT r{};
    if (G_ProductMode != 3) {
        const SIZE out = OutputSize();
        ModuleRateToRect1366(m_nLink, m_nID, *c[0], *c[1], *c[2], *c[3], out.cx, out.cy, &r);
    } else {
        // Turns the fractions just stored into ten-thousandths in place, 0.25 becoming 2500. This
        // relies on store being true in product mode 3; values already scaled would be multiplied
        // a second time.
        for (double* v : c)
            *v *= kWhole;
        r = TruncatedCrop();
    }
    // 5.
    UpdateStepButtons();
    SendCrop(r);
}

// Sends a step and redraws the region. The rectangle counts only outside product mode 3, in output
// pixels; in mode 3 Step has already written the table and passes an empty one.
void D_PanRegionOfInterest::ApplyStep(RECT r) {
    // 2.
    if (KeyingOn()) {
        SendKeying();
    } else if (G_ProductMode == 3) {
        SendCrop(TruncatedCrop());
    } else {
        const SIZE out = OutputSize();
        // Comes before the overlay is moved, because RegionOnPreview works from the stored rates.
        SetCropSourceRates(m_nLink, m_nID, m_pImageWnd->m_ImageSlot, r.left, r.top, r.right, r.bottom, out.cx,
                           out.cy);
    }
    // 3.
    if (m_pOverlay) m_pOverlay->MoveWindow(RegionOnPreview(), TRUE);
    // 4.
    if (G_ProductMode == 3) {
        // The send was made above, so product mode 3 ends here. Going on to ApplyOverlayRect would
        // send again and scale the crop by kWhole once more.
        UpdateStepButtons();
        return;
    }
    if (m_pOverlay) m_pOverlay->Invalidate(TRUE);
    ApplyOverlayRect(false);
}

// Writes m_OrgRect back to wherever the region is stored and sends it in the form that mode uses,
// the same three-way choice as in ApplyOverlayRect.
void D_PanRegionOfInterest::OnCancel() {
    timage& im = Image();
    const std::array<double*, 4> c = CropValues();
    if (KeyingOn()) {
        troi& key = Module().B_Image[0][0].I_ROI;
        for (int k = 0; k < 4; ++k)
            key.SetWord(k, static_cast<WORD>(Trunc(m_OrgRect[k])));
        SendKeying();
    } else if (G_ProductMode == 3) {
        for (int k = 0; k < 4; ++k)
            *c[k] = m_OrgRect[k];
        SendCrop(TruncatedCrop());
    } else {
        // Only the low byte is replaced and the higher bits keep their present value. It must
        // happen before SendCrop, which reads the flags from the table.
        im.I_IsCrop = (im.I_IsCrop & ~0xFF) | m_OrgCropFlag;
        for (int k = 0; k < 4; ++k)
            *c[k] = m_OrgRect[k];
        const SIZE out = OutputSize();
        RECT r{};
        ModuleRateToRect1366(m_nLink, m_nID, *c[0], *c[1], *c[2], *c[3], out.cx, out.cy, &r);
        SendCrop(r);
    }
    CDialog::OnCancel();
}
