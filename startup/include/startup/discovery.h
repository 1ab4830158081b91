// UDP discovery of network modules and the ARP cache flush that precedes it.
#pragma once

#include <span>

#include "ctrl_zol/win_types.h"

constexpr int kDiscoveryPort = 60528;      // where the modules listen for the tag
constexpr int kDiscoveryReplyPort = 60102; // where the PC collects their replies
constexpr int kDiscoveryListenMs = 1500;
constexpr int kDiscoveryMaxReceives = 29;
constexpr int kDiscoveryMaxAddresses = 10;

// The UDP socket that receives the replies during a search; -1 outside a search.
extern int G_BroadcastSocket;

// Deletes the IPv4 neighbour (ARP) entries of the given addresses (host order; 0 stands for none), so
// that a module whose board changed is reached at its new hardware address. Entries whose hardware
// address begins with 0xCD and the entries of every other address stay. Without the privilege to
// change the table nothing changes.
void FreeIPTable(std::span<const DWORD> addresses);

// Sends the 7-byte tag "KORVANE" to 255.255.255.255 port 60528 from a socket of its own.
BOOL SendBroadcast();

// True when a reply datagram carries one of the module tags "KORVANE", "KOR8K" or "TEQ8K".
bool IsDiscoveryReply(const BYTE* bytes, int count);

enum DiscoveryResult {
    kDiscoveryDone = 0,       // linkIP[1..10] hold the addresses found (0 where none)
    kDiscoveryNoSocket = 1,   // the reply socket could not be opened or bound
    kDiscoverySendFailed = 2, // a discovery datagram could not be sent
};

// One search: flush of the addresses linkIP[1..10] holds already, reply socket on 60102, three discovery
// datagrams, then up to 29 datagrams within listenMs; source addresses of tagged replies go to linkIP[1..10]
// in arrival order (host order, first octet in the high byte), each once, at most ten.
DiscoveryResult DiscoverModules(DWORD* linkIP, int listenMs = kDiscoveryListenMs);
