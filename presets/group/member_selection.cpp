/*
 * Points the selection in G_V at one module for as long as the object lives. On the current link
 * the panel makes the selection and it stays; for another link the old selection is saved and the
 * destructor restores it.
 */
#include "presets/group/member_selection.h"

#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"

MemberSelection::MemberSelection(D_Option* panel, int link, int id, int sid) {
    if (link == G_V.G_nCom) {
        if (panel) {
            panel->SelectModuleID(id + 1);
            panel->SelectSubID(sid, 1);
        }
        return;
    }
    m_restore = true;
    m_link = G_V.G_nCom;
    m_id = G_V.G_nID;
    m_sid = G_V.G_nSID;
    G_V.G_nCom = link;
    G_V.G_nID = id;
    G_V.G_nSID = sid;
}

MemberSelection::~MemberSelection() {
    if (!m_restore) return;
    G_V.G_nCom = m_link;
    G_V.G_nID = m_id;
    G_V.G_nSID = m_sid;
}
