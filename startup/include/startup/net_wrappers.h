// Thin wrappers over the socket interface for the quick IP check and the network-chip boot loader.
#pragma once

// A socket handle of the platform; -1 is no socket.
using NET_SOCKET = int;

// The quick check's socket while one is open, else -1.
extern NET_SOCKET G_PingSocket;

// A TCP stream socket (IPv4); -1 when none could be had.
NET_SOCKET NET_CreateSocket();
// 1 when closing succeeded, else 0.
int NET_CloseSocket(NET_SOCKET s);
// Bytes sent or -1.
int NET_Send(NET_SOCKET s, const void* data, int length);
// Bytes received, 0 at an orderly close, -1 on error or time-out.
int NET_Recv(NET_SOCKET s, void* buffer, int size);
// 1 when connected to the dotted IPv4 address and port, else 0.
int NET_Connect(NET_SOCKET s, const char* address, int port);
// As NET_Connect, but gives up after timeoutMs (the socket stays blocking afterwards).
int NET_ConnectWithin(NET_SOCKET s, const char* address, int port, int timeoutMs);
