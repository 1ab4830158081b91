// The control window's satellite windows whose own behaviour is built with their subsystems: the
// clock window and the module layout window (created hidden here), and the analog meter window.
#pragma once

#include "controlwnd/clock_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/module_table.h"
#include "platform/wnd.h"

// One TEQ-8000 meter window: the records it is handed and a child window of the control window at
// the rectangle they give.
class W_AnalogMeterWnd : public AnalogMeterWindow {
  public:
    W_AnalogMeterWnd(CWnd* parent, int link, int id, int sid, int index);
    ~W_AnalogMeterWnd() override;

    void InitWindow() override;
    void MoveToMeterInfo() override;
    int RescaleMeterInfo(int refWidth, int refHeight, BOOL send) override;
    void ShowWindow(bool show) override;
    void DestroyWindow() override;
    // Repaints the frame after the selection changed.
    void RedrawFrame();

    // Label item fields (big-endian) and meter item fields of item i.
    int LabelX() const { return Word(m_LabelInfo.data() + 2); }
    int LabelY() const { return Word(m_LabelInfo.data() + 4); }
    int LabelW() const { return Word(m_LabelInfo.data() + 6); }
    int FontSize() const { return m_LabelInfo[9]; }
    int MeterX(int i) const { return Word(Meter(i) + 2); }
    int MeterY(int i) const { return Word(Meter(i) + 4); }
    int MeterW(int i) const { return Word(Meter(i) + 6); }
    int MeterH(int i) const { return Word(Meter(i) + 8); }
    // The meter count of this window in the header, at least 1, at most the buffer.
    int MeterCount() const;
    // The rectangle in output pixels (left, top, right, bottom).
    RECT OutputRect() const;

    CWnd m_Wnd;
    int m_nLink, m_nID, m_nSid, m_nIndex;
    DWORD m_MainBIOS = 0;
    BYTE m_bSelected = 0;

  private:
    static int Word(const BYTE* p) { return (p[0] << 8) | p[1]; }
    static void SetWord(BYTE* p, int v) {
        p[0] = static_cast<BYTE>((v >> 8) & 0xFF);
        p[1] = static_cast<BYTE>(v & 0xFF);
    }
    const BYTE* Meter(int i) const { return m_MeterInfo.data() + i * kTEQMeterSize; }
    BYTE* Meter(int i) { return m_MeterInfo.data() + i * kTEQMeterSize; }
    CWnd* m_pParent;
};

// Label band heights by the label's font size index 0..4 (indexes beyond take the last).
int MeterLabelHeight(int fontSize);
