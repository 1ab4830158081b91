// Named faults of an emulated board, each a way a real installation misbehaves: a board that falls silent,
// answers late, refuses, talks garbage, announces a read longer than the PC takes, drops its data link,
// or whose watchdog stops.
#pragma once

#include "zolemu/emulator.h"

#include <memory>
#include <optional>

namespace zolemu {

struct FaultOptions {
    int silentAfter = -1;        // answers this many frames, then none (frames are still recorded)
    int lateMs = 0;              // every answer comes this much later
    bool refuseAcks = false;     // every acknowledgement carries the status 0xFF (refused)
    bool garbage = false;        // every answer is replaced by as many bytes that are no reply
    bool longLength = false;     // a file read announces 0xFFFF bytes in its length word
    int dropAfter = -1;          // the data link is closed after the answer to every this-many-th frame
    int watchdogStopsAfter = -1; // the automatic keep-alive stops after this many (see Emulator)

    bool Any() const;
};

// A frame handler that answers as `next` does (or with the default acknowledgement `ack` where `next`
// leaves the frame) and then applies the faults.
Emulator::Handler WithFaults(const FaultOptions& faults, Emulator::Handler next, std::vector<uint8_t> ack);

} // namespace zolemu
