// JRP_TRACE_DATA: one line to the outside trace viewer.
#include "ctrl_zol/outside_window.h"
#include "ctrl_zol/trace.h"
#include "moduledb/exported_helpers.h"

// Does nothing unless the viewer window exists. A null text is sent as an empty one, and the block
// has the same size for any text.
void JRP_TRACE_DATA(const char* text) {
    if (!ctrl_zol::OutsideWindowExists(ctrl_zol::kTraceViewerTitle)) return;
    std::uint8_t block[ctrl_zol::kTraceBlockSize];
    ctrl_zol::BuildTraceBlock(block, text ? text : "", 0, nullptr, 0);
    ctrl_zol::SendCopyData(ctrl_zol::kTraceViewerTitle, 0, block, sizeof block);
}
