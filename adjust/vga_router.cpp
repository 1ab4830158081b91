// The VGA Router panel: its fade level send.
#include "adjust/vga_router.h"

#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

namespace {

constexpr UINT kRouterTemplate = 213;

} // namespace

D_VGARouter::D_VGARouter(CWnd* parent, int link, int moduleId)
    : CDialog(kRouterTemplate, parent), m_Link(link), m_ModuleID(moduleId) {}

void D_VGARouter::SendFadeLevel() {
    if (m_Link < 1 || m_Link >= kLinkSlots || m_ModuleID < 0 || m_ModuleID >= kModuleIDs) return;
    G_ZOLNet[m_Link].PLOX_Ali_FadeLevel(m_ModuleID, char(G_Module[m_Link][m_ModuleID].I_FadeLevel));
}
