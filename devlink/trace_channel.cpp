/*
 * Packs text and optional bytes into a fixed-size block and sends it to the trace viewer's window.
 * The time and counter lines go through TraceLinef, which formats into a local buffer and calls
 * TraceData, and that builds the block and passes it to SendCopyData. Without a viewer window,
 * nothing is formatted or sent and the result is 0.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "ctrl_zol/outside_window.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/trace.h"

namespace ctrl_zol {

// The block starts with the text length in four bytes, low byte first. Text "AB" with the single
// byte 5 in mode 0 becomes "AB", a line break, three spaces and "[ 5 ]", so the length is 11.
int BuildTraceBlock(uint8_t (&block)[kTraceBlockSize], const char* text, char mode,
                    const unsigned char* bytes, int count) {
    std::memset(block, 0, sizeof block);
    char* out = reinterpret_cast<char*>(block + 4);
    std::size_t len = text ? strnlen(text, kTraceTextMax) : 0;
    if (len) std::memcpy(out, text, len);
    auto append = [&](const char* piece) {
        std::size_t n = std::strlen(piece);
        // A piece that does not fit is cut to the room left, so len never passes kTraceTextMax.
        if (n > kTraceTextMax - len) n = kTraceTextMax - len;
        std::memcpy(out + len, piece, n);
        len += n;
    };
    if (bytes) {
        append("\n   ");
        for (int i = 0; i < count && len < kTraceTextMax; ++i) {
            char item[16];
            // Mode 0 shows bytes as signed decimals, other modes as hexadecimal: 0xFF gives -1 or
            // ff.
            if (mode == 0)
                std::snprintf(item, sizeof item, "[ %d ]", static_cast<signed char>(bytes[i]));
            else
                std::snprintf(item, sizeof item, "[ %x ]", static_cast<unsigned>(bytes[i]));
            append(item);
        }
    }
    const auto stored = static_cast<uint32_t>(len);
    for (int i = 0; i < 4; ++i)
        block[i] = static_cast<uint8_t>(stored >> (8 * i));
    return static_cast<int>(len);
}

int TraceLinef(const char* format, ...) {
    if (!OutsideWindowExists(kTraceViewerTitle)) return 0;
    char text[kTraceTextMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return TraceData(0, text, 0, nullptr, 0);
}

// The format must take exactly three integers: hour, minute and second.
int TraceTimeLine(const char* format) {
    const port::TimeOfDay t = port::LocalTimeOfDay();
    return TraceLinef(format, t.h, t.m, t.s);
}

int TraceCounterLine(const std::string& command, const char* event, int rule, const char* counter, int value,
                     const char* tail) {
    const port::TimeOfDay t = port::LocalTimeOfDay();
    // The rule is the number of '=' signs and must not be negative, since it is converted to an
    // unsigned size.
    return TraceLinef("%s %s %d:%d:%d %s %s:%d%s", command.c_str(), event, t.h, t.m, t.s,
                      std::string(static_cast<std::size_t>(rule), '=').c_str(), counter, value, tail);
}

} // namespace ctrl_zol

int TraceData(int code, const char* text, char mode, const unsigned char* bytes, int count) {
    using namespace ctrl_zol;
    if (!OutsideWindowExists(kTraceViewerTitle)) return 0;
    uint8_t block[kTraceBlockSize];
    BuildTraceBlock(block, text, mode, bytes, count);
    return SendCopyData(kTraceViewerTitle, static_cast<uint32_t>(code), block, sizeof block);
}
