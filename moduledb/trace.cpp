/*
 * Builds one line from a message and an optional byte dump and sends it to the trace viewer's
 * window; without that window it returns at once.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "ctrl_zol/outside_window.h"
#include "ctrl_zol/trace.h"
#include "moduledb/helpers.h"

void TraceDataEx(int code, const char* text, char kind, const BYTE* bytes, int count) {
    if (!ctrl_zol::OutsideWindowExists(ctrl_zol::kTraceViewerTitle)) return;
    // The bounded length keeps the read within the limit even when the text has no terminator
    // there.
    std::string line = text ? std::string(text, strnlen(text, ctrl_zol::kTraceTextMax)) : std::string();
    if (bytes) {
        line += '\t';
        // The length is tested before an item is added, so the last one may pass the limit and is
        // cut after the loop. Byte 0xFF appears as "ff " for kind 2 and as "[ -1 ]" for kinds
        // other than 1 and 2.
        for (int i = 0; i < count && line.size() < ctrl_zol::kTraceTextMax; ++i) {
            char item[16];
            if (kind == 1)
                std::snprintf(item, sizeof item, "%c", static_cast<char>(bytes[i]));
            else if (kind == 2)
                std::snprintf(item, sizeof item, "%x ", static_cast<unsigned>(bytes[i]));
            else
                std::snprintf(item, sizeof item, "[ %d ]", static_cast<signed char>(bytes[i]));
            line += item;
        }
    }
    if (line.size() > ctrl_zol::kTraceTextMax) line.resize(ctrl_zol::kTraceTextMax);
    uint8_t block[ctrl_zol::kTraceBlockSize];
    ctrl_zol::BuildTraceBlock(block, line.c_str(), 0, nullptr, 0);
    ctrl_zol::SendCopyData(ctrl_zol::kTraceViewerTitle, static_cast<uint32_t>(code), block, sizeof block);
}
