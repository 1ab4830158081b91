// The command log of one link: the trace line of every command the link object sends.
#pragma once

#include "platform/dialog.h"
#include "startup/startup_trace.h"

class D_CommandStates : public CDialog {
  public:
    static constexpr UINT IDD = 292;
    static constexpr int kMaxRows = 2000;
    D_CommandStates(CWnd* parent, int link);

    BOOL Create() { return CDialog::Create(IDD, nullptr); }
    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

    int m_nLink;
    int m_nRows = 0;             // rows since the list was last emptied
    CListCtrl* m_List = nullptr; // 1322

  private:
    // kMsgNetTraceLine (network links) and kMsgComTraceLine (serial links): wParam is a const std::string*
    // that the queued message owns for the duration of the call.
    LRESULT OnAppendLine(WPARAM wParam, LPARAM lParam);
    void OnSize(UINT type, int cx, int cy);
};

// The log windows by link index; null when a link has none.
extern D_CommandStates* G_pCommandStates[15];

// Registers a window as a link's trace window on its link object (null: no more lines).
using TraceWindowSetter = void (*)(int link, HWND wnd);

// Creates the log window of a link, or, when it has one, disconnects the link from it and
// destroys it. Lines already queued to a destroyed window are dropped, so no pause is needed.
// The setter defaults to the link objects of G_ZOLNet.
void ToggleCommandStates(int link, TraceWindowSetter setTraceWindow = &SetLinkTraceWindow);
// Shutdown: every log window that exists.
void DestroyAllCommandStates(TraceWindowSetter setTraceWindow = &SetLinkTraceWindow);
