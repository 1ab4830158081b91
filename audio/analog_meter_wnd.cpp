// The meter window's life cycle: creation, first placement, showing, removal and command routing.
#include <cstring>

#include "audio/analog_meter_wnd.h"
#include "controlwnd/contract_calls.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "platform/input.h"

W_AnalogMeterWnd::W_AnalogMeterWnd(CWnd* parent, int link, int id, int sid, int index)
    : m_Wnd(*this), m_nLink(link), m_nID(id), m_nSid(sid), m_nIndex(index), m_pParent(parent) {
    m_Wnd.CreateEx(0, nullptr, "", WS_CHILD | WS_CLIPSIBLINGS | WS_THICKFRAME, RECT{0, 0, 200, 100}, parent,
                   0);
    m_Wnd.ShowWindow(SW_HIDE);
}

W_AnalogMeterWnd::~W_AnalogMeterWnd() {
    DestroyWindow();
}

void W_AnalogMeterWnd::InitWindow() {
    m_MainBIOS = ModuleBIOSDate(m_nLink, m_nID);
    m_OSDBIOS = ModuleOSDDate(m_nLink, m_nID);
    m_bSelected = 0;
    ReleasePaintResources();
    m_LabelFontDesc = LOGFONT{};
    std::strcpy(m_LabelFontDesc.lfFaceName, "Arial");
    m_LabelFontDesc.lfHeight = 12;
    m_IDFont.CreateFontIndirect(&m_LabelFontDesc);
    if (AnalogMeter0()) m_Wnd.ModifyStyle(WS_THICKFRAME, 0, SWP_FRAMECHANGED);
    PlaceOnCanvas(OutputRect(true));
}

void W_AnalogMeterWnd::ShowWindow(bool show) {
    if (m_Wnd.GetSafeHwnd()) m_Wnd.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void W_AnalogMeterWnd::DestroyWindow() {
    if (m_Wnd.GetSafeHwnd()) m_Wnd.DestroyWindow();
    ReleasePaintResources();
}

void W_AnalogMeterWnd::ReleasePaintResources() {
    m_IDFont.DeleteObject();
}

void W_AnalogMeterWnd::RedrawFrame() {
    RecordContractCall("RedrawFrame", m_nLink, m_nID, m_nSid, m_nIndex);
    m_Wnd.InvalidateRect(nullptr, TRUE);
    m_Wnd.UpdateWindow();
    if (m_Wnd.m_hWnd) m_Wnd.OnNcPaint();
}

const MessageMap* W_MeterCanvasWnd::GetMessageMap() const {
    static const MessageMap map{CWnd::GetMessageMap(),
                                {
                                    OnMessage<WM_PAINT, &W_MeterCanvasWnd::OnPaint>(),
                                    OnMessage<WM_NCPAINT, &W_MeterCanvasWnd::OnNcPaint>(),
                                    OnMessage<WM_MOUSEMOVE, &W_MeterCanvasWnd::OnMouseMove>(),
                                    OnMessage<WM_CONTEXTMENU, &W_MeterCanvasWnd::OnContextMenu>(),
                                    OnMessage<WM_INITMENUPOPUP, &W_MeterCanvasWnd::OnInitMenuPopup>(),
                                    OnMessage<WM_DESTROY, &W_MeterCanvasWnd::OnDestroy>(),
                                }};
    return &map;
}

void W_MeterCanvasWnd::OnMouseMove(UINT, CPoint) {
    SetCursor(LoadAppCursor(390));
    Default();
}

// The layer's frame drawing is replaced by the window's own frame; a window too narrow for a client
// area is painted whole from here.
void W_MeterCanvasWnd::OnNcPaint() {
    RECT r{};
    GetWindowRect(&r);
    if (r.right - r.left <= 6) m_Owner.Paint();
    CWindowDC dc(this);
    m_Owner.PaintFrame(dc, RECT{0, 0, r.right - r.left, r.bottom - r.top});
}

void W_MeterCanvasWnd::OnDestroy() {
    Default();
    m_Owner.ReleasePaintResources();
}
