// The library's outlets: the trace channel to the outside viewer, and the private messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ctrl_zol/private_messages.h"
#include "ctrl_zol/win_types.h"

namespace ctrl_zol {

constexpr const char* kTraceViewerTitle = "TRACE  DATA  COMMAND";
constexpr std::size_t kTraceTextMax = 5000;
constexpr std::size_t kTraceBlockSize = 4 + kTraceTextMax; // {int32 length, 5000 chars}

constexpr UINT kMbIconHand = 0x10; // message box flags: hand icon

// Fills the trace block: the text, then for `bytes` "\n   " and "[ %d ]" (mode 0) or "[ %x ]"
// (mode 1) per byte, kept within 5000 characters; returns the length stored in the block.
int BuildTraceBlock(uint8_t (&block)[kTraceBlockSize], const char* text, char mode,
                    const unsigned char* bytes, int count);

// printf-style line to the trace channel; formats nothing when no viewer is there.
int TraceLinef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Line to the trace channel with the local hour, minute and second as the format's three arguments.
int TraceTimeLine(const char* format);

// The counter trace of a failed wait: "<command> <event> h:m:s <rule of `rule` '='> <counter>:<value><tail>".
int TraceCounterLine(const std::string& command, const char* event, int rule, const char* counter, int value,
                     const char* tail = "");

} // namespace ctrl_zol

// Writes one line (and an optional byte dump) to the trace viewer; its answer, 0 when none is there.
int TraceData(int code, const char* text, char mode, const unsigned char* bytes, int count);
