// The Setting Router Source OSD dialog: opening, source switching, OK and Cancel.
#include "osd/router_source_osd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controlwnd/shared_bitmaps.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "osd/setting_osd_tables.h"
#include "platform/ddx.h"
#include "platform/input.h"

namespace {

constexpr int kDefaultSize = 3, kWhite = 39, kFirstFilter = 50;
constexpr UINT kBusyCursor = 186;

} // namespace

// The clamps keep the table indices valid for the life of the dialog: link 0 becomes 1, a negative
// module ID becomes 0, and an unknown source becomes source 0.
D_RouterSourceOSD::D_RouterSourceOSD(CWnd* parent, int source)
    : CDialog(IDD, parent), m_Link(std::clamp(G_V.G_nCom, 1, kLinkSlots - 1)),
      m_ID(std::clamp(G_V.G_nID, 0, kModuleIDs - 1)),
      m_Source(source >= 0 && source < kSources ? source : 0) {
    m_FontColor = 39;
    m_BackColor = 50;
}

D_RouterSourceOSD::~D_RouterSourceOSD() {
    // Covers a dialog destroyed without OK or Cancel; after either of them the call does nothing.
    ReleasePreview();
}

const MessageMap* D_RouterSourceOSD::GetMessageMap() const {
    // The source radios are missing here because OnCmdMsg handles them as one ID range.
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_RouterSourceOSD::OnChangeLine1>(IDC_LINE1, EN_CHANGE),
                                    OnCommand<&D_RouterSourceOSD::OnChangeLine2>(IDC_LINE2, EN_CHANGE),
                                    OnCommand<&D_RouterSourceOSD::OnChangeLine3>(IDC_LINE3, EN_CHANGE),
                                    OnCommand<&D_RouterSourceOSD::OnChangeLine4>(IDC_LINE4, EN_CHANGE),
                                    OnMessage<WM_LBUTTONDOWN, &D_RouterSourceOSD::OnLButtonDown>(),
                                    OnCommand<&D_RouterSourceOSD::OnBackGroundColor>(IDC_BACK_COLOR),
                                    OnCommand<&D_RouterSourceOSD::OnFontColor>(IDC_FONT_COLOR),
                                    OnMessage<WM_PAINT, &D_RouterSourceOSD::OnPaint>(),
                                    OnCommand<&D_RouterSourceOSD::OnSelchangeSize>(IDC_SIZE, CBN_SELCHANGE),
                                    OnMessage<WM_SETCURSOR, &D_RouterSourceOSD::OnSetCursor>(),
                                }};
    return &map;
}

void D_RouterSourceOSD::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SIZE, m_SizeList);
}

// Hands out the shared record itself, not a copy, so StoreSource changes the module table at once.
// That is why Cancel needs the snapshot.
tmodule& D_RouterSourceOSD::Module() const {
    return G_Module[m_Link][m_ID];
}

bool D_RouterSourceOSD::Enabled() const {
    return Module().B_RouterOSDExtra[m_Source] == 1;
}

// Valid codes are 2 to 6 and the size list shows them as "1" to "5", so the index is the code
// minus 2. The default, 3, appears as "2".
int D_RouterSourceOSD::SizeCodeOf(const tmodule& m, int s) {
    const int code = m.RouterOSDSize[s];
    return code >= 2 && code <= 6 ? code : kDefaultSize;
}

int D_RouterSourceOSD::FontColorOf(const tmodule& m, int s) {
    return PaletteIndexOr(m.RouterOSDFontColor[s], kWhite);
}

int D_RouterSourceOSD::BackColorOf(const tmodule& m, int s) {
    return PaletteIndexOr(m.RouterOSDFontBackGroundColor[s], kFirstFilter);
}

RECT D_RouterSourceOSD::ControlRect(int id) const {
    // Zeroed first, so a missing control gives an empty rectangle. The result is in the dialog's
    // client coordinates.
    RECT r{};
    if (CWnd* c = GetDlgItem(id)) {
        c->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

BOOL D_RouterSourceOSD::OnInitDialog() {
    CDialog::OnInitDialog();
    tmodule& m = Module();
    // 1. The source radios with their swatches.
    CheckRadioButton(IDC_SOURCE_FIRST, IDC_SOURCE_LAST, int(IDC_SOURCE_FIRST) + m_Source);
    for (int s = 0; s < kSources; ++s)
        if (CButton* b = FindControl<CButton>(int(IDC_SOURCE_FIRST) + s))
            b->SetBitmap(G_ImageButtonBitmaps[s].get());
    // 2.
    for (const char* item : {"1", "2", "3", "4", "5"})
        m_SizeList.AddString(item);
    // The base OnInitDialog and the item loop must come first, so that the list is bound and
    // filled before an index is chosen.
    m_SizeList.SetCurSel(SizeCodeOf(m, m_Source) - 2);
    // 3.
    for (int s = 0; s < kSources; ++s) {
        // Copies every source, not just the one shown, since switching sources writes edits into
        // the module. The raw values are kept, so Cancel restores even a size that SizeCodeOf
        // would replace.
        SourceCopy& c = m_Snapshot[s];
        c = {m.RouterOSDFontColor[s], m.RouterOSDFontBackGroundColor[s],
             m.RouterOSDSize[s],      m.RouterOSDx[s],
             m.RouterOSDy[s],         m.B_RouterOSDExtra[s],
             m.RouterOSDnChar[s],     {}};
        for (int k = 0; k < 4; ++k)
            c.lines[k] = m.RouterSourceOSD[s][k];
    }
    // 4.
    m_FontColor = FontColorOf(m, m_Source);
    m_BackColor = BackColorOf(m, m_Source);
    // The preview DC does not exist yet, so MakeFont only creates the font here; it is selected by
    // hand once the DC is made.
    MakeFont(SizeCodeOf(m, m_Source));
    // 5. The preview bitmap, black.
    m_PreviewRect = ControlRect(IDC_PREVIEW);
    {
        // The bitmap is made from the window's DC, because a new memory DC holds a monochrome
        // bitmap and would give a preview without colours. The inner block releases the window DC
        // right after use.
        CClientDC dc(this);
        m_PreviewDC.CreateCompatibleDC(&dc);
        m_PreviewBitmap.CreateCompatibleBitmap(&dc, m_PreviewRect.right - m_PreviewRect.left,
                                               m_PreviewRect.bottom - m_PreviewRect.top);
    }
    m_PreviewDC.SelectObject(&m_PreviewBitmap);
    m_PreviewDC.SelectObject(&m_Font);
    m_PreviewDC.FillSolidRect(0, 0, m_PreviewRect.right - m_PreviewRect.left,
                              m_PreviewRect.bottom - m_PreviewRect.top, RGB(0, 0, 0));
    // From now on MakeFont selects its font into the preview, OnCmdMsg accepts source clicks, and
    // ReleasePreview has something to free.
    m_PreviewMade = true;
    // 6.
    static constexpr int kEdits[4] = {IDC_LINE1, IDC_LINE2, IDC_LINE3, IDC_LINE4};
    for (int k = 0; k < 4; ++k) {
        m_Lines[k] = m.RouterSourceOSD[m_Source][k];
        SetDlgItemText(kEdits[k], m_Lines[k]);
    }
    ShowCount();
    // 7.
    m_Column = std::clamp(m.RouterOSDx[m_Source], 0, 9);
    m_Row = std::clamp(m.RouterOSDy[m_Source], 0, 9);
    PlaceCell();
    return TRUE;
}

// The highlighted cell from column and row, and the position text.
void D_RouterSourceOSD::PlaceCell() {
    const RECT grid = ControlRect(IDC_GRID);
    // Ten by ten cells with whole-pixel sizes: a grid 205 wide gives cells of 20, and column 3
    // starts 61 pixels from the left edge. The remainder stays unused at the right and bottom.
    const int cw = (grid.right - grid.left) / 10, ch = (grid.bottom - grid.top) / 10;
    m_CellRect = {grid.left + cw * m_Column + 1, grid.top + ch * m_Row, grid.left + cw * m_Column + 1 + cw,
                  grid.top + ch * m_Row + ch};
    char text[32];
    std::snprintf(text, sizeof text, "( %d : %d )", m_Column, m_Row);
    m_PositionText = text;
    SetDlgItemText(IDC_POSITION_TEXT, m_PositionText);
    // Repaints without erasing the background first.
    Invalidate(FALSE);
}

void D_RouterSourceOSD::MakeFont(int sizeCode) {
    m_LogFont = LOGFONT{};
    m_LogFont.lfHeight = sizeCode >= 0 && sizeCode < 5 ? G_WindowTextHeightTable[sizeCode] : 0;
    m_LogFont.lfWeight = 500;
    std::strcpy(m_LogFont.lfFaceName, "Arial");
    // The old font is released before the same object takes a new one.
    m_Font.DeleteObject();
    m_Font.CreateFontIndirect(&m_LogFont);
    // The preview must be given the new font explicitly, as selecting it is what makes the DC draw
    // with it.
    if (m_PreviewMade) m_PreviewDC.SelectObject(&m_Font);
}

void D_RouterSourceOSD::ShowCount() {
    // Counts the stored lines, not the edit controls, so m_Lines must be up to date before the
    // call.
    const std::size_t n = m_Lines[0].size() + m_Lines[1].size() + m_Lines[2].size() + m_Lines[3].size();
    SetDlgItemText(IDC_COUNT, std::to_string(n));
}

// Writes the controls and the current cell to the record of m_Source, so it must run before
// m_Source changes.
void D_RouterSourceOSD::StoreSource() {
    static constexpr int kEdits[4] = {IDC_LINE1, IDC_LINE2, IDC_LINE3, IDC_LINE4};
    tmodule& m = Module();
    const int s = m_Source;
    int n = 0;
    for (int k = 0; k < 4; ++k) {
        // Reads the edits again, so the module, m_Lines and the stored character count agree with
        // what is on screen.
        m_Lines[k] = GetDlgItemText(kEdits[k]);
        m.RouterSourceOSD[s][k] = m_Lines[k];
        n += int(m_Lines[k].size());
    }
    m.RouterOSDnChar[s] = n;
    // Turns the list index back into a code: index 1 gives 3. With nothing selected, -1 is raised
    // to 0 and code 2 is stored.
    m.RouterOSDSize[s] = std::max(0, m_SizeList.GetCurSel()) + 2;
    m.RouterOSDx[s] = m_Column;
    m.RouterOSDy[s] = m_Row;
    m.RouterOSDFontColor[s] = m_FontColor;
    m.RouterOSDFontBackGroundColor[s] = m_BackColor;
}

// The counterpart of StoreSource: fills controls, colours, font and cell from the record of
// m_Source, replacing out-of-range sizes, colours and positions on the way.
void D_RouterSourceOSD::LoadSource() {
    static constexpr int kEdits[4] = {IDC_LINE1, IDC_LINE2, IDC_LINE3, IDC_LINE4};
    const tmodule& m = Module();
    const int s = m_Source;
    MakeFont(SizeCodeOf(m, s));
    m_SizeList.SetCurSel(SizeCodeOf(m, s) - 2);
    m_FontColor = FontColorOf(m, s);
    m_BackColor = BackColorOf(m, s);
    for (int k = 0; k < 4; ++k) {
        m_Lines[k] = m.RouterSourceOSD[s][k];
        SetDlgItemText(kEdits[k], m_Lines[k]);
    }
    // The clamp keeps the cell inside the ten by ten grid whatever the record holds.
    m_Column = std::clamp(m.RouterOSDx[s], 0, 9);
    m_Row = std::clamp(m.RouterOSDy[s], 0, 9);
    PlaceCell();
}

BOOL D_RouterSourceOSD::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // Acts on real clicks on a source radio, and only while the preview exists, because LoadSource
    // builds on what OnInitDialog set up. The radio IDs must be consecutive, as the source number
    // is the distance from the first.
    if (code == CN_COMMAND && extra == nullptr && id >= IDC_SOURCE_FIRST && id <= IDC_SOURCE_LAST &&
        m_PreviewMade) {
        CheckRadioButton(IDC_SOURCE_FIRST, IDC_SOURCE_LAST, int(id));
        // The order matters: the edits are saved under the old source before m_Source moves, and
        // only then is the new one loaded. Swapped, the old text would land in the new source.
        StoreSource();
        m_Source = int(id - IDC_SOURCE_FIRST);
        LoadSource();
    }
    // The message goes on to the base class in either case.
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL D_RouterSourceOSD::OnSetCursor(CWnd*, UINT, UINT) {
    // Each cursor message over the dialog turns off blinking in the module's first four image
    // windows; images without a window are skipped.
    for (int i = 0; i < 4; ++i)
        if (W_ImageWnd* w = G_pImageWnd[m_Link][m_ID][0][i]) w->m_BlinkOn = 0;
    return FALSE;
}

void D_RouterSourceOSD::ReleasePreview() {
    if (!m_PreviewMade) return;
    // The flag makes a second call do nothing, which matters because OK, Cancel and the destructor
    // each call this.
    m_PreviewMade = false;
    // The DC goes first, since GDI objects should not be deleted while still selected into one.
    m_PreviewDC.DeleteDC();
    m_PreviewBitmap.DeleteObject();
    m_Font.DeleteObject();
}

void D_RouterSourceOSD::OnOK() {
    SetCursor(LoadAppCursor(kBusyCursor));
    // For a source that is not enabled, OK neither stores the controls shown nor updates the image
    // windows.
    if (Enabled()) {
        StoreSource();
        tmodule& m = Module();
        // A shown label is placed again; without a layout only when it is marked dirty.
        auto refresh = [&](int i, bool dirtyOnly) {
            const timage& im = m.B_Image[0][i];
            W_ImageWnd* w = G_pImageWnd[m_Link][m_ID][0][i];
            // An image without a window, or one that is not open, gets no update.
            if (!w || !im.I_IsOpen) return;
            // Flags of 0 send the label settings whatever `dirtyOnly` says; the dirty mark matters
            // just for the placement refresh.
            if (im.I_Flags == 0)
                w->SendLabelSettings();
            else if (!dirtyOnly || im.I_LabelDirty == 1)
                w->RefreshLabelPlacement(0);
        };
        // With none of the three layouts active, the four images are refreshed if needed, and then
        // the windows named by the two slave series also get the OSD text.
        if (!m.I_IsVgaRouterLayout() && !m.I_IsFullScreenLayout() && !m.I_IsSplitScreenLayout()) {
            for (int i = 0; i < 4; ++i)
                refresh(i, true);
            for (int i = 0; i < 4; ++i)
                if (W_ImageWnd* w = G_pImageWnd[m_Link][m_ID][0][i];
                    w && (i == m.B_WndSeries_Slave1[1] || i == m.B_WndSeries_Slave2[1]))
                    w->SendOSDText(m_Link, m_ID, i);
        }
        // Split screen refreshes all four images, dirty or not.
        if (m.I_IsSplitScreenLayout())
            for (int i = 0; i < 4; ++i)
                refresh(i, false);
        if (m.I_IsFullScreenLayout()) {
            // Full screen shows one image, so just that one is refreshed; the range check guards
            // the window and image arrays.
            const int i = m.I_FullScreenLayoutImage;
            if (i >= 0 && i < 4) refresh(i, false);
        }
    }
    ReleasePreview();
    CDialog::OnOK();
}

void D_RouterSourceOSD::OnCancel() {
    tmodule& m = Module();
    // Goes through all sources, because each one visited in this dialog may already have been
    // written to the module by StoreSource.
    for (int s = 0; s < kSources; ++s) {
        const SourceCopy& c = m_Snapshot[s];
        m.RouterOSDFontColor[s] = c.font;
        m.RouterOSDFontBackGroundColor[s] = c.back;
        m.RouterOSDSize[s] = c.size;
        m.RouterOSDx[s] = c.x;
        m.RouterOSDy[s] = c.y;
        m.B_RouterOSDExtra[s] = c.enabled;
        m.RouterOSDnChar[s] = c.nChar;
        for (int k = 0; k < 4; ++k)
            m.RouterSourceOSD[s][k] = c.lines[k];
    }
    ReleasePreview();
    CDialog::OnCancel();
}
