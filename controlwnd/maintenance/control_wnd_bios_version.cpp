// Command 32813 "Read BIOS Version": the version line of every found module, then the list of them.
#include <algorithm>
#include <cstring>
#include <optional>

#include "controlwnd/bios_version_line.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/mcu_rate_guard.h"
#include "ctrl_zol/czol_net.h"
#include "engineering/display_bios_version.h"
#include "moduledb/preset/latest_preset.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "optionpanel/option_panel.h"
#include "platform/input.h"
#include "startup/detection_state.h"

namespace {

// The reads of one module on its link object.
class LinkReads : public BIOSVersionReads {
  public:
    LinkReads(int link, int id) : m_net(G_ZOLNet[link]), m_link(link), m_id(id) {}
    int Version(int subID, unsigned char* reply) override {
        // Clearing the full reply size first keeps text from an earlier read out of the result, so
        // the caller's buffer must hold kReplySize bytes.
        std::memset(reply, 0, kReplySize);
        return m_net.PLOX_Get_BIOSVersion(m_id, subID, reply);
    }
    int Read(int bank, int chip, unsigned address, unsigned length, char* buffer) override {
        std::memset(buffer, 0, kReplySize);
        // The buffer holds kReplySize bytes, so a longer request is cut to that.
        length = std::min<unsigned>(length, kReplySize);
        return m_net.RUV_8000_Parameter(m_id, bank, 1, static_cast<char>(chip), address, length, buffer, 0) ==
               1;
    }
    // The optional guard holds the rate state between the two calls. If the call with false never
    // comes, the guard is still destroyed together with this reader.
    void MCURate(bool mcu) override {
        if (mcu)
            m_rate.emplace(m_link);
        else
            m_rate.reset();
    }

  private:
    CZOL_Net& m_net;
    int m_link, m_id;
    std::optional<MCURateGuard> m_rate;
};

} // namespace

void W_ControlWnd::OnReadBIOSVersion() {
    if (m_pOption) m_pOption->DisablePanel();
    SetCursor(LoadAppCursor(186));
    for (int link = 1; link <= G_LinkScanCount && link < kLinkSlots; ++link) {
        for (int i = 0; i < G_FoundCount[link] && i < kModuleIDs; ++i) {
            const int id = G_FoundID[link][i];
            if (id < 0 || id >= kModuleIDs) continue;
            CZOL_Net& net = G_ZOLNet[link];
            // One offline link ends the whole command: the list is not shown, and the panel is
            // refreshed here because the normal exit is skipped.
            if (!net.IsOnline()) {
                if (m_pOption) m_pOption->RefreshPanel();
                return;
            }
            LinkReads reads(link, id);
            unsigned char cb[BIOSVersionReads::kReplySize] = {};
            // The result is not tested; a reply left zeroed makes the composed line empty.
            reads.Version(0, cb);
            tmodule& m = G_Module[link][id];
            unsigned long date = 0;
            net.GetBIOSver(id, &date);
            BIOSVersionModule v;
            v.style = m.I_Style;
            v.subType = m.B_SubType;
            v.mbStyle = m.MBStyle;
            v.ub = m.BoardOptions(0)[kSlotBoard] == 1;
            v.subIds = m.B_SubIdCount;
            v.date = static_cast<uint32_t>(date);
            v.productMode = G_ProductMode;
            // Two link modes count as serial, which makes the type-20 line switch the MCU rate
            // around its query.
            v.serial = net.m_LinkMode == kLinkSerial || net.m_LinkMode == 3;
            // The line is stored in the module table before the list dialog opens.
            m.B_BIOSText = ComposeBIOSVersionLine(v, cb, reads);
        }
    }
    D_DisplayBIOSVersion list(nullptr);
    list.DoModal();
    if (m_pOption) m_pOption->RefreshPanel();
}
