// IPv4 socket address of the TCP and UDP sockets.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace ctrl_zol::port {

// `address` (dotted quad) and `port` into `out`; false when `address` is not an IPv4 address.
inline bool MakeAddress(const std::string& address, int port, sockaddr_in& out) {
    out = {};
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<uint16_t>(port));
    return inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1;
}

} // namespace ctrl_zol::port
