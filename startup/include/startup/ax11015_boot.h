// The boot service for the AX11015 network controller of the module boards: the DHCP offer that
// gives its boot loader an address and the boot file, and the firmware block transfer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"

constexpr int kDhcpServerPort = 67;
constexpr int kDhcpClientPort = 68;
constexpr int kDhcpOfferSize = 304;
constexpr int kAckTimeoutMs = 7000;
constexpr std::size_t kMaxPCAddresses = 10;

// What the offer answers: the transaction id and client hardware address of the boot loader's
// request.
struct BootRequest {
    DWORD transactionId = 0;
    BYTE clientHardware[16] = {};
};

// Reads a BOOTP/DHCP request (op 1, Ethernet); false when the datagram is not one.
bool ParseBootRequest(const BYTE* bytes, int count, BootRequest* out);

// The 304-byte offer. Addresses in host order (first octet in the high byte); the board gets the
// PC's first three octets and hostByte; board kind 1 boots "KV-HYD2x2v-CB.bin", others
// "KV-Ostrell4x1v-CB.bin".
void BuildDHCPOffer(DWORD pcAddress, BYTE hostByte, BYTE boardKind, const BootRequest& request,
                    BYTE (&out)[kDhcpOfferSize]);

// Broadcasts the offer from pcAddress port 67 to 255.255.255.255 port 68, on the interface that
// holds pcAddress. 0 when the socket cannot be opened, set up or bound (port 67 needs the
// privilege to bind it; the trace says why) or the send fails.
BOOL SendDHCPOffer(DWORD pcAddress, BYTE hostByte, BYTE boardKind, const BootRequest& request);

// One firmware packet (opcode 3, block number, data: built by the caller) to the board's port.
BOOL SendAX11015Packet(int udpSocket, const BYTE* packet, int length, DWORD pcAddress, BYTE hostByte,
                       int port);

// Waits up to timeoutMs for the board's 4-byte acknowledgement of `block` (bytes 2-3, big-endian)
// from its address and port; 1 when it came. Datagrams of another length, sender or block number are
// dropped and the wait goes on.
BOOL RevAX11015Ack(int udpSocket, WORD block, DWORD pcAddress, BYTE hostByte, int port,
                   int timeoutMs = kAckTimeoutMs);

// The name of the interface that holds the address (host order), empty when none does.
std::string InterfaceOf(DWORD address);

// The IPv4 addresses (host order) of the interfaces that are up, 127.0.0.0/8 left out, at most 10, in
// the order the system lists them.
std::vector<DWORD> PCAddresses();
