/*
 * Walks a module's file listing one entry at a time, and repeats a failed file write once, after a
 * wait for style 17.
 */
#include "moduledb/mirror/module_listing.h"

#include <cstring>

#include "ctrl_zol/port/clock.h"
#include "moduledb/module_probe.h"
#include "moduledb/tables/globals.h"
#include "transfer_support.h"

namespace {

constexpr int kStepLimit = 1000;

} // namespace

ListingEnd WalkModuleListing(int link, int id, int sid,
                             const std::function<bool(const std::string&)>& visit) {
    CZOL_Net& net = G_ZOLNet[link];
    const auto s = static_cast<unsigned char>(sid);
    // Request 4 starts the listing, 5 steps to an entry and 6 fetches its name, so they must run
    // in this order.
    if (net.PLOX_ReadWriteFile(id, 4, nullptr, nullptr, nullptr, s) == 0) return ListingEnd::Empty;
    for (int step = 0; step < kStepLimit; ++step) {
        const int r = net.PLOX_ReadWriteFile(id, 5, nullptr, nullptr, nullptr, s);
        // A step result of 1 means more entries follow and 2 marks the last one, which is still
        // visited before Complete is returned.
        if (r != 1 && r != 2) return ListingEnd::Failed;
        char buffer[128] = {};
        int len = 0;
        std::string name;
        // If the name cannot be fetched, visit receives an empty string.
        if (net.PLOX_ReadWriteFile(id, 6, nullptr, buffer, &len, s) != 0)
            name.assign(buffer, strnlen(buffer, kListedNameField));
        if (!visit(name)) return ListingEnd::Stopped;
        if (r == 2) return ListingEnd::Complete;
    }
    return ListingEnd::Failed;
}

// Gives up silently after 20 rounds, so returning does not prove that the module answered.
void WaitForZOL8000Module(int link, int id) {
    for (int round = 0; round < 20; ++round) {
        unsigned char kind = 0;
        if (ProbeZOL8000Module(G_ZOLNet[link], id, &kind, 1500) &&
            (G_SimulationMode != 0 || G_Module[link][id].B_SubType == (kind & 0x7F)))
            return;
        ctrl_zol::port::SleepMs(500);
    }
}

bool WriteModuleFileRepeated(int link, int id, const std::string& name, const std::vector<BYTE>& data,
                             int sid) {
    if (transfer::WriteModuleFile(link, id, name, data, sid)) return true;
    if (G_Module[link][id].I_Style == 17) WaitForZOL8000Module(link, id);
    return transfer::WriteModuleFile(link, id, name, data, sid);
}
