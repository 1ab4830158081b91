// Clock and module layout windows as the control window creates them.
#include "controlwnd/satellite_windows.h"

#include "controlwnd/contract_calls.h"

W_ClockWnd* G_pClockWnd[kLinkSlots][kModuleIDs][kOutputs] = {};

W_ClockWnd::W_ClockWnd(CWnd* parent, int link, int id, int output)
    : m_nLink(link), m_nID(id), m_nOutput(output) {
    // Without WS_VISIBLE in the style, the window stays hidden until something shows it.
    Create("", WS_CHILD | WS_BORDER, RECT{0, 0, 112, 40}, parent, 0);
}

W_ModuleLayoutWnd::W_ModuleLayoutWnd(CWnd*, int link) : m_nLink(link) {
    // The parent argument is ignored and nullptr passed on, so this popup has no owner window.
    Create("Module Layout", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER, RECT{0, 0, 240, 160}, nullptr, 0);
}

void W_ModuleLayoutWnd::SetLink(int link) {
    m_nLink = link;
    RecordContractCall("ModuleLayoutSetLink", link);
}

// Records the call only; unlike SetLink it leaves m_nLink unchanged, even for another link.
void W_ModuleLayoutWnd::SelectModule(int link, int id) {
    RecordContractCall("ModuleLayoutSelectModule", link, id);
}
