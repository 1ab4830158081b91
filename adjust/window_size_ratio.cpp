// The Setting Window Size Ratio dialog.
#include "adjust/window_size_ratio.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "imagewnd/image_wnd.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "platform/ddx.h"
#include "platform/user_dialogs.h"

namespace {

constexpr int kLeast = 1, kMost = 99;

// Returns a reference into the module table, so writes through it change the record at once. The
// image number is clamped, so -1 gives image 0; link, module and output must already be valid.
timage& ImageOf(const W_ImageWnd& w) {
    return G_Module[w.m_Link][w.m_ModuleID]
        .B_Image[w.m_Output][std::clamp(w.m_Image, 0, kImagesPerOutput - 1)];
}

// The whole text as a decimal number; 0 when it is none.
int Number(const std::string& text) {
    // Nine digits at most keep the value below the limit of a 32-bit int. Empty text, a sign, a
    // blank or a letter gives 0, which the range test in ReadRatio then refuses.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit)) return 0;
    return std::atoi(text.c_str());
}

} // namespace

// The image window is kept as a plain pointer and is not owned, so it has to outlive the dialog.
D_WindowSizeRatio::D_WindowSizeRatio(W_ImageWnd* parent) : CDialog(IDD, parent), m_pImageWnd(parent) {}

const MessageMap* D_WindowSizeRatio::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_WindowSizeRatio::OnApply>(IDC_APPLY),
                                    OnMessage<WM_SETCURSOR, &D_WindowSizeRatio::OnSetCursor>(),
                                }};
    return &map;
}

void D_WindowSizeRatio::DoDataExchange(CDataExchange* pDX) {
    // Each DDV call follows the DDX call of its own control, as MFC requires, so that a failed
    // check puts the focus on the right box.
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_W, m_W);
    DDV_MinMaxInt(pDX, m_W, kLeast, kMost);
    DDX_Text(pDX, IDC_H, m_H);
    DDV_MinMaxInt(pDX, m_H, kLeast, kMost);
}

BOOL D_WindowSizeRatio::OnInitDialog() {
    CDialog::OnInitDialog();
    const timage& im = ImageOf(*m_pImageWnd);
    // Saved before Apply can change them. The rates are kept in the order left, top, right,
    // bottom, and OnCancel reads them back in that order.
    m_SavedX = im.I_AspectX, m_SavedY = im.I_AspectY;
    m_SavedRates[0] = im.I_CropGoalLeftRate, m_SavedRates[1] = im.I_CropGoalTopRate;
    m_SavedRates[2] = im.I_CropGoalRightRate, m_SavedRates[3] = im.I_CropGoalBottomRate;
    SetDlgItemInt(IDC_W, im.I_AspectX);
    SetDlgItemInt(IDC_H, im.I_AspectY);
    return TRUE;
}

// Reads the boxes directly, without m_W and m_H. On failure it warns and returns false, and w and
// h then hold unchecked values that the caller must not use.
bool D_WindowSizeRatio::ReadRatio(int& w, int& h) {
    w = Number(GetDlgItemText(IDC_W));
    h = Number(GetDlgItemText(IDC_H));
    if (w >= kLeast && w <= kMost && h >= kLeast && h <= kMost) return true;
    MessageBox(this, "Please enter an integer between 1 and 99.", "WARNING", MB_ICONEXCLAMATION);
    return false;
}

// The ratio stored, the window fitted to it inside the output, placed on the canvas and sent.
bool D_WindowSizeRatio::Apply() {
    int w = 0, h = 0;
    if (!ReadRatio(w, h)) return false;
    W_ImageWnd& wnd = *m_pImageWnd;
    timage& im = ImageOf(wnd);
    // Stored after the check has passed, so a refused entry leaves the record as it was.
    im.I_AspectX = w, im.I_AspectY = h;
    // The canvas: the control window's client area, the image window's parent.
    RECT client{};
    // Without a parent the rectangle stays all zero.
    if (CWnd* canvas = wnd.GetParent()) canvas->GetClientRect(&client);
    FitImageToAspect(wnd.m_Link, wnd.m_ModuleID, wnd.m_Image, w, h, client.left, client.top, client.right,
                     client.bottom, wnd.m_Output);
    // Fitting changes the record; this call then places the window from it.
    wnd.ApplyGeometry(wnd.m_Link, wnd.m_ModuleID, wnd.m_Image, 1, wnd.m_Output, 0);
    return true;
}

void D_WindowSizeRatio::OnApply() {
    // The result is ignored because the dialog stays open either way, and a refused entry has
    // already been reported.
    Apply();
}

void D_WindowSizeRatio::OnOK() {
    // An invalid ratio keeps the dialog open for correction.
    if (Apply()) CDialog::OnOK();
}

// Undoes every Apply since the dialog opened, not just the last. Opened at 4:3 and applied as 16:9
// and then 5:4, it goes back to 4:3. The crop goals are put back as well, because fitting may have
// changed them, and ApplyGeometry runs last to work from the restored record.
void D_WindowSizeRatio::OnCancel() {
    W_ImageWnd& wnd = *m_pImageWnd;
    timage& im = ImageOf(wnd);
    im.I_AspectX = m_SavedX, im.I_AspectY = m_SavedY;
    im.I_CropGoalLeftRate = m_SavedRates[0], im.I_CropGoalTopRate = m_SavedRates[1];
    im.I_CropGoalRightRate = m_SavedRates[2], im.I_CropGoalBottomRate = m_SavedRates[3];
    wnd.ApplyGeometry(wnd.m_Link, wnd.m_ModuleID, wnd.m_Image, 1, wnd.m_Output, 0);
    CDialog::OnCancel();
}

// The selection blink of the output's first four images stops.
BOOL D_WindowSizeRatio::OnSetCursor(CWnd*, UINT, UINT) {
    const W_ImageWnd& wnd = *m_pImageWnd;
    for (int i = 0; i < 4; ++i)
        if (W_ImageWnd* w = G_pImageWnd[wnd.m_Link][wnd.m_ModuleID][wnd.m_Output][i]) w->m_BlinkOn = 0;
    // FALSE lets the normal cursor handling go on.
    return FALSE;
}
