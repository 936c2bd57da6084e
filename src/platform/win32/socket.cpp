#include "platform/socket.h"

#include <windows.h>
#include <winsock2.h>

#include <cstring>
#include <new>

namespace {

sockaddr_in endpoint(uint32_t address, uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    return to;
}

timeval span(uint32_t milliseconds) {
    timeval t;
    t.tv_sec = static_cast<long>(milliseconds / 1000);
    t.tv_usec = static_cast<long>(milliseconds % 1000 * 1000);
    return t;
}

// A socket's receive time-out lives beside it; Winsock has nowhere to keep it.
struct Connection {
    SOCKET socket;
    uint32_t timeoutMs;
};

Connection* connectionOf(SocketHandle handle) { return reinterpret_cast<Connection*>(handle); }

// connect, bounded: a stream connection to a host that drops our packets
// would otherwise wait for the system's own retries (about 21 s).
bool connectWithin(SOCKET s, const sockaddr_in& to, uint32_t timeoutMs) {
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) return false;
    int result = connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (result != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval limit = span(timeoutMs);
        if (select(0, nullptr, &writable, &failed, &limit) != 1 || !FD_ISSET(s, &writable))
            return false;
        int error = 0;
        int length = sizeof error;
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 ||
            error != 0)
            return false;
    }
    u_long blocking = 0;
    return ioctlsocket(s, FIONBIO, &blocking) == 0;
}

}  // namespace

bool socketsStart() {
    WSADATA data;
    return WSAStartup(0x0101, &data) == 0;
}

void socketsStop() { WSACleanup(); }

bool socketResolve(const char* name, uint32_t* address) {
    unsigned long dotted = inet_addr(name);
    if (dotted != INADDR_NONE) {
        *address = ntohl(dotted);
        return true;
    }
    // gethostbyname keeps its result per thread, so concurrent callers are safe.
    hostent* host = gethostbyname(name);
    if (!host || host->h_addrtype != AF_INET || host->h_length != 4 || !host->h_addr_list[0])
        return false;
    uint32_t first;
    std::memcpy(&first, host->h_addr_list[0], sizeof first);
    *address = ntohl(first);
    return true;
}

SocketHandle socketConnect(SocketKind kind, uint32_t address, uint16_t port, uint32_t timeoutMs) {
    SOCKET s = kind == SocketKind::Stream ? socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)
                                          : socket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) return kNoSocket;
    sockaddr_in to = endpoint(address, port);
    bool connected = kind == SocketKind::Stream
                         ? connectWithin(s, to, timeoutMs)
                         : connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    if (!connected) {
        closesocket(s);
        return kNoSocket;
    }
    Connection* c = new (std::nothrow) Connection{s, timeoutMs};
    if (!c) {
        closesocket(s);
        return kNoSocket;
    }
    return reinterpret_cast<SocketHandle>(c);
}

int socketSend(SocketHandle handle, const void* data, size_t size) {
    if (handle == kNoSocket) return -1;
    int sent = send(connectionOf(handle)->socket, static_cast<const char*>(data),
                    static_cast<int>(size), 0);
    return sent == SOCKET_ERROR ? -1 : sent;
}

int socketReceive(SocketHandle handle, void* buffer, size_t size, uint32_t* fromAddress,
                  uint16_t* fromPort) {
    if (handle == kNoSocket) return -1;
    Connection* c = connectionOf(handle);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(c->socket, &readable);
    timeval limit = span(c->timeoutMs);
    if (select(0, &readable, nullptr, nullptr, &limit) != 1) return -1;
    sockaddr_in from{};
    int fromLength = sizeof from;
    int received = recvfrom(c->socket, static_cast<char*>(buffer), static_cast<int>(size), 0,
                            reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (received == SOCKET_ERROR) return -1;
    // A stream socket leaves the sender empty; it is the connected peer.
    if (fromLength < static_cast<int>(sizeof from) || from.sin_family != AF_INET) {
        fromLength = sizeof from;
        if (getpeername(c->socket, reinterpret_cast<sockaddr*>(&from), &fromLength) != 0) return -1;
    }
    if (fromAddress) *fromAddress = ntohl(from.sin_addr.s_addr);
    if (fromPort) *fromPort = ntohs(from.sin_port);
    return received;
}

void socketClose(SocketHandle handle) {
    if (handle == kNoSocket) return;
    Connection* c = connectionOf(handle);
    closesocket(c->socket);
    delete c;
}
