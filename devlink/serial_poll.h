// The polled reads of the serial links: sleep, take what has come of the bytes still missing, append.
#pragma once

#include <functional>

namespace ctrl_zol {

// How a poll that brings some of the bytes counts towards the idle limit: it restarts the count at 0
// (CCOM: only empty polls count) or at 1 (CZOL_Net's serial reads).
enum class DataPoll { ResetsIdle, CountsAsIdle };

// Reads `length` bytes into `buffer`: each poll sleeps `periodMs`, then `read` (buffer, count) takes up to
// the count still missing and returns how many it took. Stops when all came or when the idle count
// exceeds `idleLimit`; returns the count held (0 at once for no buffer or no length).
int PollRead(const std::function<int(unsigned char*, int)>& read, unsigned char* buffer, int length,
             int periodMs, int idleLimit, DataPoll dataPoll);

} // namespace ctrl_zol
