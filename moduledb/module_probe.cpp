// The state probe of an 8000-series module with its time-out in milliseconds.
#include "moduledb/module_probe.h"

#include <algorithm>

namespace {

constexpr int kPollMs = 10;
constexpr int kReads = 2; // the read and the re-ask after a silent one

} // namespace

int ProbePolls(int timeoutMs) {
    // A read ends after one poll more than its idle limit.
    return std::max(timeoutMs / (kReads * kPollMs) - 1, 0);
}

bool ProbeZOL8000Module(CZOL_Net& net, int id, unsigned char* kind, int timeoutMs) {
    return net.NewCheckZOL8000Module(id, kind, 0, ProbePolls(timeoutMs));
}
