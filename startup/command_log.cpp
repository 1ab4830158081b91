// The command log window.
#include "startup/command_log.h"

#include "ctrl_zol/private_messages.h"
#include "moduledb/tables/globals.h"
#include "startup/startup_trace.h"

// Shows the command trace of a link in its own window, one list row per traced line.
// ToggleCommandStates opens the window for a link or closes it again, and passes the window's
// handle to the trace source through the caller's setter. Lines then arrive as private messages,
// which OnAppendLine adds to the list. A slot in G_pCommandStates owns its window and is null
// while that is closed; slot 0 stays unused because links run from 1 to 14.
D_CommandStates* G_pCommandStates[15] = {};

D_CommandStates::D_CommandStates(CWnd* parent, int link) : CDialog(IDD, parent), m_nLink(link) {}

const MessageMap* D_CommandStates::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<&D_CommandStates::OnAppendLine>(ctrl_zol::kMsgNetTraceLine),
                                    OnMessage<&D_CommandStates::OnAppendLine>(ctrl_zol::kMsgComTraceLine),
                                    OnMessage<WM_SIZE, &D_CommandStates::OnSize>(),
                                }};
    return &map;
}

BOOL D_CommandStates::OnInitDialog() {
    CDialog::OnInitDialog();
    m_List = Control<CListCtrl>(1322);
    SetWindowText(m_nLink >= 1 && m_nLink < kLinkSlots ? G_LinkAddressText[m_nLink] : std::string());
    m_nRows = 0;
    m_List->InsertColumn(0, "States", 0, 800);
    RECT r;
    GetWindowRect(&r);
    MoveWindow(10, 10, r.Width() - 10, r.Height() - 10);
    return TRUE;
}

LRESULT D_CommandStates::OnAppendLine(WPARAM wParam, LPARAM) {
    const auto* line = reinterpret_cast<const std::string*>(wParam);
    if (!line || !m_List) return 1;
    m_List->InsertItem(m_nRows, *line);
    RECT row{};
    m_List->GetItemRect(1, &row);
    if (m_nRows > 10) m_List->Scroll({0, row.Height()});
    UpdateWindow();
    // The row that passes kMaxRows is still inserted, then the whole list is emptied and the count
    // restarts, so the list cannot grow without bound.
    if (++m_nRows > kMaxRows) {
        m_List->DeleteAllItems();
        m_nRows = 0;
    }
    return 1;
}

void D_CommandStates::OnSize(UINT, int cx, int cy) {
    if (m_List && m_List->GetSafeHwnd()) m_List->MoveWindow(0, 0, cx, cy);
}

void ToggleCommandStates(int link, TraceWindowSetter setTraceWindow) {
    if (link < 1 || link > 14) return;
    D_CommandStates*& entry = G_pCommandStates[link];
    if (!entry) {
        auto* wnd = new D_CommandStates(nullptr, link);
        if (!wnd->Create()) {
            delete wnd;
            return;
        }
        entry = wnd;
        if (setTraceWindow) setTraceWindow(link, wnd->GetSafeHwnd());
        RECT r;
        wnd->GetWindowRect(&r);
        wnd->MoveWindow(0, 100, r.Width(), r.Height() - 100);
        return;
    }
    // The handle is withdrawn before the window is destroyed, so the trace source is not left
    // holding a dead one.
    if (setTraceWindow) setTraceWindow(link, nullptr);
    entry->DestroyWindow();
    delete entry;
    entry = nullptr;
}

void DestroyAllCommandStates(TraceWindowSetter setTraceWindow) {
    // Toggling an empty slot would open a window, so closed links are skipped.
    for (int link = 1; link < 15; ++link)
        if (G_pCommandStates[link]) ToggleCommandStates(link, setTraceWindow);
}
