// The meter window's life cycle: creation, first placement, showing, removal and command routing.
#include <cstring>

#include "audio/analog_meter_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "platform/input.h"

// Creates, places, shows and destroys one meter window and passes its messages on to the object
// that owns it. The owner holds the canvas window as a member and the canvas refers back to it, so
// input, size, timer and menu messages end in the owner's methods. The constructor leaves the
// window hidden at a provisional size; InitWindow must run before painting, since it reads the
// module dates, creates the fonts' description and sets the first real position.
W_AnalogMeterWnd::W_AnalogMeterWnd(CWnd* parent, int link, int id, int sid, int index)
    : m_Wnd(*this), m_nLink(link), m_nID(id), m_nSid(sid), m_nIndex(index), m_pParent(parent) {
    m_Wnd.CreateEx(0, nullptr, "", WS_CHILD | WS_CLIPSIBLINGS | WS_THICKFRAME, RECT{0, 0, 200, 100}, parent,
                   0);
    m_Wnd.ShowWindow(SW_HIDE);
}

// The window is destroyed here, while the members still exist, because WM_DESTROY calls back into
// the owner to release its font.
W_AnalogMeterWnd::~W_AnalogMeterWnd() {
    DestroyWindow();
}

void W_AnalogMeterWnd::InitWindow() {
    m_MainBIOS = ModuleBIOSDate(m_nLink, m_nID);
    m_OSDBIOS = ModuleOSDDate(m_nLink, m_nID);
    m_bSelected = 0;
    // Frees the font of an earlier call, so that InitWindow can run again and create a new one.
    ReleasePaintResources();
    // Paint copies this description and changes just the height for the label; the identification
    // font keeps the 12 set here.
    m_LabelFontDesc = LOGFONT{};
    std::strcpy(m_LabelFontDesc.lfFaceName, "Arial");
    m_LabelFontDesc.lfHeight = 12;
    m_IDFont.CreateFontIndirect(&m_LabelFontDesc);
    // A window with an analog first meter loses its sizing border. SWP_FRAMECHANGED makes Windows
    // recompute the client area, and the placement follows with the final style.
    if (AnalogMeter0()) m_Wnd.ModifyStyle(WS_THICKFRAME, 0, SWP_FRAMECHANGED);
    PlaceOnCanvas(OutputRect(true));
}

void W_AnalogMeterWnd::ShowWindow(bool show) {
    if (m_Wnd.GetSafeHwnd()) m_Wnd.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void W_AnalogMeterWnd::DestroyWindow() {
    if (m_Wnd.GetSafeHwnd()) m_Wnd.DestroyWindow();
    // Also covers the case where no window exists and so no WM_DESTROY has released the font.
    ReleasePaintResources();
}

void W_AnalogMeterWnd::ReleasePaintResources() {
    m_IDFont.DeleteObject();
}

// Repaints at once: UpdateWindow sends WM_PAINT without waiting for the message queue, and the
// direct call draws the frame after the content.
void W_AnalogMeterWnd::RedrawFrame() {
    m_Wnd.InvalidateRect(nullptr, TRUE);
    m_Wnd.UpdateWindow();
    if (m_Wnd.m_hWnd) m_Wnd.OnNcPaint();
}

// The map is built on the first call and chained to the base class map. A new popup command needs
// an entry here and a case in OnCommand; with one of them missing it has no effect here.
const MessageMap* W_MeterCanvasWnd::GetMessageMap() const {
    static const MessageMap map{CWnd::GetMessageMap(),
                                {
                                    OnMessage<WM_PAINT, &W_MeterCanvasWnd::OnPaint>(),
                                    OnMessage<WM_NCPAINT, &W_MeterCanvasWnd::OnNcPaint>(),
                                    OnMessage<WM_MOUSEMOVE, &W_MeterCanvasWnd::OnMouseMove>(),
                                    OnMessage<WM_CONTEXTMENU, &W_MeterCanvasWnd::OnContextMenu>(),
                                    OnMessage<WM_INITMENUPOPUP, &W_MeterCanvasWnd::OnInitMenuPopup>(),
                                    OnMessage<WM_DESTROY, &W_MeterCanvasWnd::OnDestroy>(),
                                    OnMessage<WM_LBUTTONDOWN, &W_MeterCanvasWnd::OnLButtonDown>(),
                                    OnMessage<WM_NCLBUTTONDOWN, &W_MeterCanvasWnd::OnNcLButtonDown>(),
                                    OnMessage<WM_NCMOUSEMOVE, &W_MeterCanvasWnd::OnNcMouseMove>(),
                                    OnMessage<WM_SIZE, &W_MeterCanvasWnd::OnSize>(),
                                    OnMessage<WM_TIMER, &W_MeterCanvasWnd::OnTimer>(),
                                    OnCommandRange<&W_MeterCanvasWnd::OnCommand>(33130, 33130),
                                    OnCommandRange<&W_MeterCanvasWnd::OnCommand>(33133, 33133),
                                    OnCommandRange<&W_MeterCanvasWnd::OnCommand>(33134, 33134),
                                    OnCommandRange<&W_MeterCanvasWnd::OnCommand>(33136, 33136),
                                    OnCommandRange<&W_MeterCanvasWnd::OnCommand>(33138, 33138),
                                    OnCommandRange<&W_MeterCanvasWnd::OnCommand>(33139, 33139),
                                    OnCommandRange<&W_MeterCanvasWnd::OnCommand>(33143, 33143),
                                    OnCommandRange<&W_MeterCanvasWnd::OnCommand>(33144, 33144),
                                    OnCommandRange<&W_MeterCanvasWnd::OnCommand>(33317, 33317),
                                    OnCommandRange<&W_MeterCanvasWnd::OnCommand>(33318, 33318),
                                }};
    return &map;
}

void W_MeterCanvasWnd::OnLButtonDown(UINT flags, CPoint point) {
    m_Owner.OnLButtonDown(flags, point);
}

void W_MeterCanvasWnd::OnNcLButtonDown(UINT hit, CPoint point) {
    m_Owner.OnNcLButtonDown(hit, point);
}

void W_MeterCanvasWnd::OnNcMouseMove(UINT hit, CPoint point) {
    m_Owner.OnNcMouseMove(hit, point);
}

void W_MeterCanvasWnd::OnSize(UINT, int, int) {
    // The default handling comes first, then the owner reacts to the new size.
    Default();
    m_Owner.OnSize();
}

void W_MeterCanvasWnd::OnTimer(UINT_PTR id) {
    // Other timer ids go just to the default handling.
    if (id == W_AnalogMeterWnd::kResizeTimer) m_Owner.OnResizeTimer();
    Default();
}

// The popup's commands; the size items come through OnCmdMsg.
void W_MeterCanvasWnd::OnCommand(UINT id) {
    switch (id) {
    case 33130:
        return m_Owner.OnSetLabel();
    case 33133:
        return m_Owner.OnEnableLabel();
    case 33134:
        return m_Owner.OnEnableAlarm();
    case 33136:
        return m_Owner.OnReadVolume();
    case 33138:
        return m_Owner.OnMakeSameHeight();
    case 33139:
        return m_Owner.OnAlignTop();
    case 33143:
        return m_Owner.OnSpaceEvenly();
    case 33144:
        return m_Owner.OnArrangeByTeqGroup();
    case 33317:
        return m_Owner.OnLeftScale();
    case 33318:
        return m_Owner.OnRightScale();
    default:
        return;
    }
}

// Sets the cursor again on each move over the client area, before the default handling.
void W_MeterCanvasWnd::OnMouseMove(UINT, CPoint) {
    SetCursor(LoadAppCursor(390));
    Default();
}

// The layer's frame drawing is replaced by the window's own frame; a window too narrow for a client
// area is painted whole from here.
void W_MeterCanvasWnd::OnNcPaint() {
    RECT r{};
    GetWindowRect(&r);
    // With a width of 6 or less there may be no client area to bring a WM_PAINT, so the content is
    // drawn from here, before the frame.
    if (r.right - r.left <= 6) m_Owner.Paint();
    CWindowDC dc(this);
    // A window DC has its origin at the window's corner, so the rectangle starts at 0, 0 and not
    // at the negative offsets Paint uses.
    m_Owner.PaintFrame(dc, RECT{0, 0, r.right - r.left, r.bottom - r.top});
}

// Releases the font even when the window is destroyed from outside, for example together with its
// parent.
void W_MeterCanvasWnd::OnDestroy() {
    Default();
    m_Owner.ReleasePaintResources();
}
