// The control-board, chip and network-chip loaders that are not here yet: each says so in the trace
// and reports a failure, so the Update button shows that loader's error box.
#include <string>

#include "firmware/update_bios.h"
#include "moduledb/helpers.h"

namespace {

BOOL NotBuilt(const char* loader) {
    const std::string text = std::string(loader) + ": this loader is not built yet";
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
    return FALSE;
}

} // namespace

BOOL D_UpdataBIOS::Upload_8668() {
    return NotBuilt("Upload_8668");
}
