// The program's busy cursor (resource 186) while it exists; the cursor before it comes back on every
// way out.
#pragma once

#include "firmware/update_bios.h"
#include "platform/input.h"

class BusyCursor {
  public:
    BusyCursor() : m_previous(SetCursor(LoadAppCursor(D_UpdataBIOS::kBusyCursor))) {}
    ~BusyCursor() { SetCursor(m_previous); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    HCURSOR m_previous;
};
