// Small POSIX helpers of the emulator: loopback listeners, socket options, pseudo-terminals.
#pragma once

#include <random>
#include <string>

namespace zolemu {

// A non-blocking listening TCP socket on a 127.0.0.0/8 address, or -1 with errno set. With
// onLoopbackDevice another single address is taken too, bound to the loopback device.
int ListenTcp(const std::string& address, int port, bool onLoopbackDevice = false);
// A random 127.x.y.z other than 127.0.0.x (which people use by hand).
std::string RandomLoopbackAddress(std::mt19937& rng);
// Accepts one connection as a non-blocking socket with TCP_NODELAY, or -1.
int AcceptTcp(int listener);
// Closes a socket so that the peer sees a reset instead of an orderly end.
void CloseWithReset(int fd);
// The master side of a new pseudo-terminal in raw mode, non-blocking; -1 on failure.
int OpenPtyMaster(std::string& slavePath);
// An eventfd used to wake a poll() loop.
int MakeWakeFd();
void Wake(int fd);
void DrainWake(int fd);

} // namespace zolemu
