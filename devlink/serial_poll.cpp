/*
 * Collects a reply in pieces, appending each behind the last until the length is reached or the
 * line stays quiet too long.
 */
#include "serial_poll.h"

#include "ctrl_zol/port/clock.h"

namespace ctrl_zol {

int PollRead(const std::function<int(unsigned char*, int)>& read, unsigned char* buffer, int length,
             int periodMs, int idleLimit, DataPoll dataPoll) {
    if (!buffer || length <= 0) return 0;
    int received = 0;
    int idle = 0;
    for (;;) {
        port::SleepMs(periodMs);
        const int got = read(buffer + received, length - received);
        if (got > 0) {
            received += got;
            if (received >= length) return length;
            idle = dataPoll == DataPoll::CountsAsIdle ? 1 : 0;
        } else {
            ++idle;
        }
        // The comparison is strict: with a limit of 1, two empty polls in a row end a read that
        // has received nothing.
        if (idle > idleLimit) return received;
    }
}

} // namespace ctrl_zol
