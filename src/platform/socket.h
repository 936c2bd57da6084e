#pragma once
// IPv4 sockets for the time protocol clients. Windows: Winsock 1.1 calls
// (WSAStartup, socket, connect, send, recv, closesocket, gethostbyname).
// Addresses are IPv4 in host byte order; ports are host order too.
#include <cstddef>
#include <cstdint>

using SocketHandle = intptr_t;
constexpr SocketHandle kNoSocket = -1;

enum class SocketKind { Stream, Datagram };  // TCP, UDP

// The socket library, started and stopped once per use; true when started.
bool socketsStart();
void socketsStop();

// A dotted IPv4 address, or else the first address a name lookup gives.
bool socketResolve(const char* name, uint32_t* address);

// A socket connected to address:port (for UDP this fixes the peer). Both the
// connection and each later receive give up after timeoutMs, so a peer that
// never answers cannot hold the caller.
SocketHandle socketConnect(SocketKind kind, uint32_t address, uint16_t port, uint32_t timeoutMs);
// Bytes sent, or -1.
int socketSend(SocketHandle socket, const void* data, size_t size);
// Bytes received (0 when a stream was closed by the peer), or -1 on an error
// or when the time-out passed. fromAddress and fromPort, when given, receive
// the sender of the data.
int socketReceive(SocketHandle socket, void* buffer, size_t size, uint32_t* fromAddress,
                  uint16_t* fromPort);
void socketClose(SocketHandle socket);
