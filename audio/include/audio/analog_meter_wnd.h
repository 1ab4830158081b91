// One meter window of a TEQ-8000 output on the control window's canvas: its own header, label and
// meter records, placed by the old or the new layout rule, painted as a schematic of the meters.
#pragma once

#include <string>

#include "moduledb/preset/preset_host.h"
#include "moduledb/preset/teq_records.h"
#include "platform/dc.h"
#include "platform/wnd.h"

class W_AnalogMeterWnd;

// The platform window of a meter window; its messages go to the meter window.
class W_MeterCanvasWnd : public CWnd {
  public:
    explicit W_MeterCanvasWnd(W_AnalogMeterWnd& owner) : m_Owner(owner) {}
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  private:
    friend class W_AnalogMeterWnd;
    void OnPaint();
    void OnNcPaint();
    void OnMouseMove(UINT flags, CPoint point);
    void OnContextMenu(CWnd* wnd, CPoint point);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    void OnDestroy();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnNcLButtonDown(UINT hit, CPoint point);
    void OnNcMouseMove(UINT hit, CPoint point);
    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    void OnCommand(UINT id);
    W_AnalogMeterWnd& m_Owner;
};

class W_AnalogMeterWnd : public AnalogMeterWindow {
  public:
    W_AnalogMeterWnd(CWnd* parent, int link, int id, int sid, int index);
    ~W_AnalogMeterWnd() override;

    void InitWindow() override;
    void MoveToMeterInfo() override;
    int RescaleMeterInfo(int refWidth, int refHeight, BOOL send) override;
    void ShowWindow(bool show) override;
    void DestroyWindow() override;
    void EnableLabel(BOOL on) override;
    void SetLabelStyle(int fontSize, const BYTE fc[3], const BYTE bc[3]) override;
    void RedrawFrame() override;
    void BringToTop() override { m_Wnd.BringWindowToTop(); }
    // The arrow keys: moves the selected windows of the current group's TEQ members one step (0 left,
    // 1 up, 2 right, 3 down), each from window j of this window's output.
    void MoveSelectedMeters(int direction);

    // The mouse: Ctrl+click selects, a press drags this window (or, selected, the group's selected
    // windows); a top or bottom frame drag resizes the meters, ended by the polling timer.
    static constexpr UINT kResizeTimer = 3074;
    void OnLButtonDown(UINT flags, CPoint point);
    void OnNcLButtonDown(UINT hit, CPoint point);
    void OnNcMouseMove(UINT hit, CPoint point);
    void OnSize();
    void OnResizeTimer();

    // The commands of the popup menu.
    void SetMeterSize(int index);
    void OnSetLabel();
    void OnEnableLabel();
    void OnLeftScale() { ToggleScale(0x04); }
    void OnRightScale() { ToggleScale(0x08); }
    void OnEnableAlarm();
    void OnReadVolume();
    // The group commands over the selected windows of the current group's TEQ members.
    void OnMakeSameHeight();
    void OnAlignTop();
    void OnSpaceEvenly();
    void OnArrangeByTeqGroup();
    void SetSlot(int sid, int index) override {
        m_nSid = sid;
        m_nIndex = index;
    }

    // The records.
    teq::tteqheader& Header() { return TEQHeader(m_PresetHeader.data()); }
    const teq::tteqheader& Header() const { return TEQHeader(m_PresetHeader.data()); }
    teq::tlabel& Label() { return TEQLabel(m_LabelInfo.data()); }
    const teq::tlabel& Label() const { return TEQLabel(m_LabelInfo.data()); }
    teq::tmeter& Meter(int i) { return TEQMeter(m_MeterInfo.data() + i * kTEQMeterSize); }
    const teq::tmeter& Meter(int i) const { return TEQMeter(m_MeterInfo.data() + i * kTEQMeterSize); }

    int LabelX() const { return Label().X; }
    int LabelY() const { return Label().Y; }
    int LabelW() const { return Label().W; }
    int FontSize() const { return Label().FontSize; }
    int MeterX(int i) const { return Meter(i).X; }
    int MeterY(int i) const { return Meter(i).Y; }
    int MeterW(int i) const { return Meter(i).W; }
    int MeterH(int i) const { return Meter(i).H; }
    // This window's meter count in the header, bounded to 1..256.
    int MeterCount() const;
    // Main firmware from 0x20080102: label-led layout.
    bool NewLayout() const { return m_MainBIOS >= 0x20080102; }
    bool LabelShown() const { return (Label().control & 0x80) != 0; }
    bool AnalogMeter0() const { return (Meter(0).control & 7) == kMeterAnalog; }
    // Label strip height by the OSD firmware (LH), and by the newer table always (LH2); 0 when off.
    int LabelHeight() const;
    int LabelHeight2() const;
    // Meter box height of the label's height code.
    int BoxHeight() const;
    // The rectangle in output coordinates (left, top, right, bottom); initial: with LH2.
    RECT OutputRect(bool initial = false) const;

    W_MeterCanvasWnd m_Wnd;
    int m_nLink, m_nID, m_nSid, m_nIndex;
    DWORD m_MainBIOS = 0;
    DWORD m_OSDBIOS = 0;
    int m_bSizing = 0;
    int m_nHitCode = 0;
    RECT m_SizeStart{}; // the window rectangle (screen) at the frame press
    CMenu* m_pPopup = nullptr;

    tsize OutputSize() const;
    int SendMeters();
    int SendLabel();
    // Trace lines of the records: 41 asterisks, meters 0 and 1, the label.
    void TraceRecords() const;
    // Highlights the module in the module layout window (not in product modes 2 and 3).
    void HighlightModule() const;

  private:
    friend class W_MeterCanvasWnd;
    void ToggleScale(BYTE bit);
    void DragSingle(int dx, int dy);
    void DragGroup(int dx0, int dy);
    // The right end of the window in output pixels: its last meter, with the right scale under the
    // new rule.
    int RightEdge(bool oldRule) const;
    void PlaceOnCanvas(const RECT& r);
    void RescaleOld(double sx, double sy, int ow, int oh);
    void RescaleNew(double sx, double sy, int ow, int oh);
    void Paint();
    RECT WindowInClient() const;
    void PaintFrame(CDC& dc, const RECT& rc);
    void PaintIdentification(CDC& dc, const RECT& rc);
    void UpdateMenu(CMenu* popup);
    int SelectedWindowCount(bool* anyAnalog) const;
    void ReleasePaintResources();

    CWnd* m_pParent;
    LOGFONT m_LabelFontDesc{};
    CFont m_IDFont;
    std::string m_Text;
};

// Old-table label strip heights by the label's font size index 0..4 (indexes beyond are bounded).
int MeterLabelHeight(int fontSize);
