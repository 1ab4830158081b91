/*
 * Runs one send at a time per link and keeps only the newest request that arrives meanwhile. A
 * call that finds its link busy leaves its request and returns at once; the running call sends it
 * before freeing the link. Nothing here locks, so calls must come from one thread, re-entering
 * through a running send.
 */
#include "output/pan_send_gate.h"

#include <array>
#include <utility>

#include "moduledb/tables/globals.h"

namespace {

struct Gate {
    bool busy = false;
    std::function<void()> waiting;
};

std::array<Gate, kLinkSlots>& Gates() {
    static std::array<Gate, kLinkSlots> gates;
    return gates;
}

} // namespace

void SendOnePerLink(int link, std::function<void()> send) {
    if (link < 0 || link >= kLinkSlots) return;
    Gate& gate = Gates()[static_cast<std::size_t>(link)];
    if (gate.busy) {
        gate.waiting = std::move(send);
        return;
    }
    gate.busy = true;
    send();
    while (gate.waiting) {
        // Taken out and cleared before the call, so a request arriving during next() is kept for
        // another round.
        std::function<void()> next = std::move(gate.waiting);
        gate.waiting = nullptr;
        next();
    }
    gate.busy = false;
}
