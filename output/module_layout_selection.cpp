/*
 * Passes a link and module id to the module layout window, and does nothing while that window is
 * absent.
 */
#include "output/module_layout_selection.h"

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "moduledb/tables/globals.h"

void SelectInModuleLayout(int link, int id) {
    if (G_ProductMode == 2 || G_ProductMode == 3) return;
    if (G_pControlWnd && G_pControlWnd->m_pModuleLayoutWnd)
        G_pControlWnd->m_pModuleLayoutWnd->SelectModule(link, id);
}
