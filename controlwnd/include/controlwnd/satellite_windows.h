// The control window's satellite windows whose own behaviour is built with their subsystems: the
// clock window and the module layout window (created hidden here).
#pragma once

#include "audio/analog_meter_wnd.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/module_table.h"
#include "platform/wnd.h"

class W_ClockWnd : public CWnd {
  public:
    // A hidden child of the control window for the module's clock of that output.
    W_ClockWnd(CWnd* parent, int link, int id, int output);
    int m_nLink, m_nID, m_nOutput;
};

// Clock windows by link, module ID and output; start-up creates entry 0 of each module with a clock.
extern W_ClockWnd* G_pClockWnd[kLinkSlots][kModuleIDs][kOutputs];

class W_ModuleLayoutWnd : public CWnd {
  public:
    // The floating grid of a link's modules, created hidden.
    W_ModuleLayoutWnd(CWnd* parent, int link);
    void SetLink(int link);
    void SelectModule(int link, int id);
    int m_nLink;
};
