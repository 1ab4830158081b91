// The Set offset dialog's offset mode: the output offsets of the older module families and the
// family-15 active-video start, every open image of the module placed again after a change.
#include <algorithm>

#include "adjust/set_offset.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"

namespace {

// Edits four offsets and the two active start values directly in the module table and sends each
// change on at once. InitOffsetMode rebuilds the dialog for this and notes the starting values in
// m_Opening; ScrollOffset then stores one value per bar movement and either places the open images
// again or sends the active start. CancelOffsets depends on both, restoring from m_Opening only if
// m_OffsetMoved was set. The family in the low bits of I_Style decides the ranges, the storage
// slot and which commands follow.
constexpr int kOffsetRows = 4; // left, top, width, height

} // namespace

tmodule& D_SetOffset::OffsetModule() const {
    return G_Module[m_Link][m_ID];
}

// The top bit of I_Style is not part of the family: 0x89 and 0x09 both give 9 and match.
bool D_SetOffset::PloxFamily() const {
    const int f = OffsetModule().I_Style & 0x7F;
    return f == 8 || f == 9 || f == 11;
}

// The four families-8, 9, 11 offsets are kept per output, the others' in output 0.
int* D_SetOffset::Offsets() const {
    // The pointer leads into the module table itself, so writing through it changes the stored
    // offsets.
    return OffsetModule().B_InputOffset[PloxFamily() ? m_SID : 0];
}

// An image counts if it has a window and is also marked open in the table. With countFullScreen
// false, the full-screen image of families 8, 9 and 11 is left out; InitOffsetMode uses that to
// decide whether the offset rows make sense.
std::vector<W_ImageWnd*> D_SetOffset::OpenImages(bool countFullScreen) const {
    std::vector<W_ImageWnd*> out;
    const tmodule& m = OffsetModule();
    const int count = std::clamp<int>(m.B_ImageCount[m_SID], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i) {
        W_ImageWnd* w = G_pImageWnd[m_Link][m_ID][m_SID][i];
        if (!w || m.B_Image[m_SID][i].I_IsOpen != 1) continue;
        if (!countFullScreen && PloxFamily() && m.B_FullScreenImage[m_SID] == i) continue;
        out.push_back(w);
    }
    return out;
}

void D_SetOffset::InitOffsetMode() {
    for (UINT id :
         {UINT(IDC_SAVE), UINT(IDC_GAIN_GROUP), UINT(IDC_GAIN_RADIO), UINT(IDC_GAIN_RADIO + 1),
          UINT(IDC_GAIN_RADIO + 2), UINT(IDC_GAIN_RADIO + 3), UINT(IDC_GAIN_BAR), UINT(IDC_GAIN_BOX),
          UINT(IDC_SOURCE_GROUP), UINT(IDC_RGB), UINT(IDC_YUV), UINT(IDC_CLEAR_GROUP), UINT(IDC_CLEAR_SCOPE),
          UINT(IDC_CLEAR), UINT(IDC_FILES_GROUP), UINT(IDC_IMPORT), UINT(IDC_EXPORT), UINT(IDC_LOAD)})
        ShowDlgItem(int(id), SW_HIDE);
    EnableDlgItem(IDC_LOAD, FALSE);
    EnableDlgItem(IDC_DEFAULT, FALSE);
    // The buttons stand right below the Active Start Position group.
    auto place = [&](UINT id, int x, int width) {
        // The buttons span 134 to 148 units, and the client area set below ends at 154, which
        // leaves a margin of 6.
        const RECT r = MapDialogRect(RECT{x, 134, x + width, 148});
        GetDlgItem(int(id))->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    place(IDC_DEFAULT, 7, 76);
    place(IDOK, 136, 50);
    place(IDCANCEL, 193, 50);
    RECT window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // MoveWindow takes the outer height while 154 units describe the client area, so the height of
    // caption and borders has to be added.
    const int frame = (window.bottom - window.top) - (client.bottom - client.top);
    MoveWindow(window.left, window.top, window.right - window.left,
               MapDialogRect(RECT{0, 0, 0, 154}).bottom + frame);
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    const int low = PloxFamily() ? -500 : -30;
    // Both family sets share the upper limits and differ only in the lower one, -500 or -30.
    const int ranges[kOffsetRows][2] = {{low, 500}, {low, 500}, {low, 38}, {low, 128}};
    const int* offsets = Offsets();
    const tmodule& m = OffsetModule();
    for (int r = 0; r < kOffsetRows; ++r) {
        Control<CScrollBar>(int(kBar[r]))->SetScrollRange(ranges[r][0], ranges[r][1]);
        // Slots 0 to 3 take the offsets, 4 and 5 the active start. Signal mode uses the same array
        // for its own values, which works because one dialog stays in one mode.
        m_Opening[r] = offsets[r];
    }
    const bool activeStart = (m.I_Style & 0x7F) == 15;
    // The H_Total bar serves as the horizontal active start in this mode. Both ranges fit the
    // signed char fields that store the values.
    Control<CScrollBar>(int(kBar[kRowHTotal]))->SetScrollRange(-74, 28);
    Control<CScrollBar>(IDC_Y_BAR)->SetScrollRange(-28, 63);
    m_Opening[kOffsetRows] = m.B_ActiveStartX;
    m_Opening[kOffsetRows + 1] = m.B_ActiveStartY;
    for (UINT id : {kBar[kRowHTotal], kBox[kRowHTotal], UINT(IDC_Y_BAR), UINT(IDC_Y_BOX)})
        EnableDlgItem(int(id), activeStart);
    const bool images = !OpenImages(false).empty();
    for (int r = 0; r < kOffsetRows; ++r) {
        EnableDlgItem(int(kBar[r]), images);
        EnableDlgItem(int(kBox[r]), images);
    }
    ShowOffsets();
}

void D_SetOffset::ShowOffsets() {
    const int* offsets = Offsets();
    const tmodule& m = OffsetModule();
    const int values[kOffsetRows + 2] = {offsets[0], offsets[1],       offsets[2],
                                         offsets[3], m.B_ActiveStartX, m.B_ActiveStartY};
    // The three arrays run in parallel: four offset rows, then horizontal and vertical active
    // start. An entry added to one needs its partner in the others.
    const UINT bars[kOffsetRows + 2] = {kBar[0], kBar[1], kBar[2], kBar[3], kBar[kRowHTotal], IDC_Y_BAR};
    const UINT boxes[kOffsetRows + 2] = {kBox[0], kBox[1], kBox[2], kBox[3], kBox[kRowHTotal], IDC_Y_BOX};
    for (int k = 0; k < kOffsetRows + 2; ++k) {
        Control<CScrollBar>(int(bars[k]))->SetScrollPos(values[k]);
        SetDlgItemInt(int(boxes[k]), values[k]);
    }
}

void D_SetOffset::PlaceImagesAgain() {
    // Full-screen images are included, so every open image of this output is placed again.
    const auto images = OpenImages(true);
    for (W_ImageWnd* w : images)
        w->ApplyGeometry(m_Link, m_ID, w->m_Image, 0, m_SID, 0);
    SendLayoutOSD();
    // Families 8, 9 and 11 are finished once SendLayoutOSD has run, which does nothing for the
    // others. For those the top image is brought forward again after the placing, with its index
    // checked before it is used.
    if (PloxFamily()) return;
    const int top = OffsetModule().B_WndTop_ZOL4x[m_SID];
    if (top >= 0 && top < kImagesPerOutput)
        if (W_ImageWnd* w = G_pImageWnd[m_Link][m_ID][m_SID][top]) w->BringToTop(1);
}

void D_SetOffset::SendLayoutOSD() {
    if (!PloxFamily()) return;
    for (W_ImageWnd* w : OpenImages(true))
        w->SendOwnOSDPosition();
}

void D_SetOffset::SendActiveStart() {
    const tmodule& m = OffsetModule();
    G_ZOLNet[m_Link].PLOX_Ali_ActiveStart(m_ID, m.B_ActiveStartX, m.B_ActiveStartY);
}

void D_SetOffset::ScrollOffset(UINT code, UINT pos, CScrollBar* bar) {
    const int id = int(bar->GetDlgCtrlID());
    const bool x = id == int(kBar[kRowHTotal]);
    int v = 0;
    if (!NewPosition(code, pos, bar, x ? 2 : 1, true, &v)) return;
    // The horizontal start is kept even by rounding down: 5 becomes 4 and -5 becomes -6. The lower
    // limit of -74 is even, so rounding cannot leave the range.
    if (x) v &= ~1;
    tmodule& m = OffsetModule();
    int* field = nullptr;
    signed char* start = nullptr;
    // The bar's id selects either an offset or an active start value, never both. An id that
    // matches neither is ignored.
    for (int r = 0; r < kOffsetRows; ++r)
        if (id == int(kBar[r])) field = &Offsets()[r];
    if (x) start = &m.B_ActiveStartX;
    if (id == int(IDC_Y_BAR)) start = &m.B_ActiveStartY;
    if (!field && !start) return;
    // Scrolling repeats messages for the same position; leaving here spares the module needless
    // commands and does not mark the offsets as moved.
    if ((field ? *field : *start) == v) return;
    bar->SetScrollPos(v);
    m_OffsetMoved = true;
    if (field) {
        *field = v;
        // The distance from the start of the offsets is the row number, which finds the matching
        // box.
        SetDlgItemInt(int(kBox[field - Offsets()]), v);
        PlaceImagesAgain();
    } else {
        *start = static_cast<signed char>(v);
        SetDlgItemInt(x ? int(kBox[kRowHTotal]) : int(IDC_Y_BOX), v);
        SendActiveStart();
    }
}

void D_SetOffset::CancelOffsets() {
    if (!m_OffsetMoved || OpenImages(true).empty()) return;
    int* offsets = Offsets();
    tmodule& m = OffsetModule();
    // The table is restored first, because SendActiveStart further down sends what it finds there.
    for (int r = 0; r < kOffsetRows; ++r)
        offsets[r] = m_Opening[r];
    m.B_ActiveStartX = static_cast<signed char>(m_Opening[kOffsetRows]);
    m.B_ActiveStartY = static_cast<signed char>(m_Opening[kOffsetRows + 1]);
    const auto images = OpenImages(true);
    for (W_ImageWnd* w : images) {
        w->ApplyGeometry(m_Link, m_ID, w->m_Image, 0, m_SID, 0);
        // Family 13 needs the extra meter command after each image is placed; family 15 instead
        // gets its active start once, after all images.
        if ((m.I_Style & 0x7F) == 13) w->SendMeter(0);
    }
    if ((m.I_Style & 0x7F) == 15) SendActiveStart();
    SendLayoutOSD();
}
