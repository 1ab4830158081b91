// Return Group Index to Default and One Module Per Group: the rebuild of a link's whole group table,
// with the purge of the modules' preset files, the Module.sys and Software.inf rewrites and the upload.
#pragma once

#include "controlwnd/control_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

// What one run keeps while it goes. The run's links are the current one and every other online link
// the group table names; each member is worked on its own link (`link` is that of the member in hand,
// `home` the current link's).
struct trestructure {
    W_ControlWnd& wnd;
    mutable int link;
    bool onePerGroup; // One Module Per Group; else every output into group 1
    int home = 0;
    int links[kLinkSlots] = {}; // the run's links in link order
    int linkCount = 0;
    BYTE oldGroup[kLinkSlots][kModuleIDs][kOutputs] = {};
    int walked = 0;    // member entries walked, entries without a module included
    int nonDetect = 0; // walked members that are not detect-capable ZOL-8000s
    int cascadeIn = 0; // walked ZOL-8000 members from 0x20110425 with the cascade-in bit set
    bool detectWalked = false;
    int chosenMode = -1; // the output mode value a resolution question chose; -1 none asked
    int firstMode = 0;   // output mode index of group 1's first member at the start

    CZOL_Net& Net() const { return G_ZOLNet[link]; }
    tmodule& Module(int id) const { return G_Module[link][id]; }
    DWORD Bios(int id) const { return G_ZOLNet[link].m_BIOSver[id]; }
    BYTE OldGroup(int id, int sid) const { return oldGroup[link][id][sid]; }
    // The link member e is reached on; the current link when its entry names none.
    int MemberLink(const tgroupmember& e) const;
};

// For its lifetime the run works on member e's own link.
class tmemberlink {
  public:
    tmemberlink(const trestructure& r, const tgroupmember& e) : r_(r), saved_(r.link) {
        r.link = r.MemberLink(e);
    }
    tmemberlink(const trestructure& r, int link) : r_(r), saved_(r.link) { r.link = link; }
    ~tmemberlink() { r_.link = saved_; }
    tmemberlink(const tmemberlink&) = delete;
    tmemberlink& operator=(const tmemberlink&) = delete;

  private:
    const trestructure& r_;
    int saved_;
};

// Output s of module id takes a place in the new table: firmware after 0x20080101 every sub-unit below
// the count, older firmware while the presence mask has its bit.
bool OutputPresent(const trestructure& r, int id, int s);

// Steps of the run (group_restructure_walk.cpp, group_restructure_table.cpp).
// The Software.inf image cleared, with the found count and IDs.
void ClearSoftwareInfImage(const trestructure& r);
// The old groups walked: preset files purged, Module.sys rebuilt, Software.inf and System.agi deleted.
void WalkOldGroups(trestructure& r);
// The table rebuilt from the found modules, the cascade series, the Software.inf copies and the upload.
void RebuildGroupTable(trestructure& r);
