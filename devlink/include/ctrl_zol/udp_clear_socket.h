// The board-side session release before a reconnect: "RIP" and the board's four address bytes by UDP.
#pragma once

namespace ctrl_zol {
constexpr int kReleasePort = 60528;
}

// Sends the release datagram twice to the address (first octet in the high byte) on port 60528;
// true when the datagrams went out (after a pause of 1 s).
bool UDP_Clear_Socket(unsigned long address);
