/*
 * Blocking IPv4 sockets with time-outs, on Winsock functions looked up at run time. socketsStart
 * checks that the whole function table was found; the other calls use its pointers unchecked, so
 * it must succeed before any of them. A SocketHandle is really a pointer to a heap Connection,
 * created by socketConnect and owned by the caller until socketClose. Addresses and ports are
 * swapped to network order on the way into Winsock and back on the way out.
 */
#include "platform/socket.h"

#include <windows.h>
#include <winsock2.h>

#include <cstring>
#include <new>

#include "platform/win32/system_library.h"

namespace {

// Winsock is loaded by the first time synchronisation, not at start-up.
struct Winsock {
    // decltype takes only the type of each function, so naming it here creates no link-time
    // import.
    decltype(&::WSAStartup) startup;
    decltype(&::WSACleanup) cleanup;
    decltype(&::WSAGetLastError) lastError;
    decltype(&::socket) socket;
    decltype(&::closesocket) closesocket;
    decltype(&::connect) connect;
    decltype(&::ioctlsocket) ioctlsocket;
    decltype(&::select) select;
    decltype(&::getsockopt) getsockopt;
    decltype(&::getpeername) getpeername;
    decltype(&::send) send;
    decltype(&::recvfrom) recvfrom;
    decltype(&::inet_addr) inet_addr;
    decltype(&::gethostbyname) gethostbyname;
    bool complete;
};

// Function is deduced from the table's pointer type, so the looked-up address gets the right
// signature. Once one look-up fails, complete stays false whatever the later ones give.
template <typename Function>
void load(Function*& function, const char* name, bool& complete) {
    function = systemFunction<Function>(SystemLibrary::Ws2_32, name);
    complete = complete && function;
}

const Winsock& winsock() {
    // Filled once, on first use, even when several threads arrive together. A failed load is kept
    // too and is not tried again.
    static const Winsock table = [] {
        Winsock w{};
        w.complete = true;
        load(w.startup, "WSAStartup", w.complete);
        load(w.cleanup, "WSACleanup", w.complete);
        load(w.lastError, "WSAGetLastError", w.complete);
        load(w.socket, "socket", w.complete);
        load(w.closesocket, "closesocket", w.complete);
        load(w.connect, "connect", w.complete);
        load(w.ioctlsocket, "ioctlsocket", w.complete);
        load(w.select, "select", w.complete);
        load(w.getsockopt, "getsockopt", w.complete);
        load(w.getpeername, "getpeername", w.complete);
        load(w.send, "send", w.complete);
        load(w.recvfrom, "recvfrom", w.complete);
        load(w.inet_addr, "inet_addr", w.complete);
        load(w.gethostbyname, "gethostbyname", w.complete);
        return w;
    }();
    return table;
}

// Network byte order on Windows, which is little-endian on every processor
// it runs on (htonl and its kin are functions of the Winsock DLL).
uint32_t networkLong(uint32_t value) { return __builtin_bswap32(value); }
// Swapping is its own inverse, so the same helpers serve both directions: port 123 (0x007B)
// becomes 0x7B00 and back.
uint16_t networkShort(uint16_t value) { return __builtin_bswap16(value); }

// FD_ISSET calls into the Winsock DLL; the set is a plain array.
bool isInSet(SOCKET s, const fd_set& set) {
    for (u_int i = 0; i < set.fd_count && i < FD_SETSIZE; ++i)
        if (set.fd_array[i] == s) return true;
    return false;
}

sockaddr_in endpoint(uint32_t address, uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = networkLong(address);
    to.sin_port = networkShort(port);
    return to;
}

// 2500 ms gives 2 s and 500000 microseconds; the microsecond part stays below one million.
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

// Valid only for a handle that is not kNoSocket and has not been closed; callers test the first
// themselves.
Connection* connectionOf(SocketHandle handle) { return reinterpret_cast<Connection*>(handle); }

// connect, bounded: a stream connection to a host that drops our packets
// would otherwise wait for the system's own retries (about 21 s).
bool connectWithin(SOCKET s, const sockaddr_in& to, uint32_t timeoutMs) {
    const Winsock& ws = winsock();
    u_long nonBlocking = 1;
    // Non-blocking mode makes connect return at once, so that select can do the waiting with a
    // limit. After a failure the socket may stay in this mode; the caller closes it.
    if (ws.ioctlsocket(s, FIONBIO, &nonBlocking) != 0) return false;
    int result = ws.connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (result != 0) {
        // This error means that the attempt is under way; any other one is final.
        if (ws.lastError() != WSAEWOULDBLOCK) return false;
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval limit = span(timeoutMs);
        // Windows ignores the first argument. A result of 0 is the time-out, and a refused
        // connection shows up in the failed set, so only a writable socket goes on.
        if (ws.select(0, nullptr, &writable, &failed, &limit) != 1 || !isInSet(s, writable))
            return false;
        // Collects any error still pending on the socket before the connection counts as made.
        int error = 0;
        int length = sizeof error;
        if (ws.getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 ||
            error != 0)
            return false;
    }
    // Back to blocking mode, which the later send and recvfrom calls rely on.
    u_long blocking = 0;
    return ws.ioctlsocket(s, FIONBIO, &blocking) == 0;
}

}  // namespace

bool socketsStart() {
    // With an entry missing, startup itself could be null, so this test comes first.
    if (!winsock().complete) return false;
    WSADATA data;
    return winsock().startup(0x0101, &data) == 0;
}

// Only after a socketsStart that succeeded, so the table is complete.
void socketsStop() { winsock().cleanup(); }

bool socketResolve(const char* name, uint32_t* address) {
    const Winsock& ws = winsock();
    unsigned long dotted = ws.inet_addr(name);
    // INADDR_NONE means that the text is not a dotted address, so it is looked up as a name. That
    // look-up has no time-out here.
    if (dotted != INADDR_NONE) {
        *address = networkLong(static_cast<uint32_t>(dotted));
        return true;
    }
    // gethostbyname keeps its result per thread, so concurrent callers are safe.
    hostent* host = ws.gethostbyname(name);
    if (!host || host->h_addrtype != AF_INET || host->h_length != 4 || !host->h_addr_list[0])
        return false;
    uint32_t first;
    // Copied rather than cast, because the list holds plain char pointers with no promise of
    // alignment.
    std::memcpy(&first, host->h_addr_list[0], sizeof first);
    *address = networkLong(first);
    return true;
}

SocketHandle socketConnect(SocketKind kind, uint32_t address, uint16_t port, uint32_t timeoutMs) {
    const Winsock& ws = winsock();
    SOCKET s = kind == SocketKind::Stream ? ws.socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)
                                          : ws.socket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) return kNoSocket;
    sockaddr_in to = endpoint(address, port);
    // Connecting a UDP socket only records the peer and exchanges no packets, so it needs no time
    // limit.
    bool connected = kind == SocketKind::Stream
                         ? connectWithin(s, to, timeoutMs)
                         : ws.connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    if (!connected) {
        ws.closesocket(s);
        return kNoSocket;
    }
    // From here the Connection owns the socket. If allocation fails nothing else would close it,
    // hence the explicit close below.
    Connection* c = new (std::nothrow) Connection{s, timeoutMs};
    if (!c) {
        ws.closesocket(s);
        return kNoSocket;
    }
    return reinterpret_cast<SocketHandle>(c);
}

int socketSend(SocketHandle handle, const void* data, size_t size) {
    if (handle == kNoSocket) return -1;
    int sent = winsock().send(connectionOf(handle)->socket, static_cast<const char*>(data),
                              static_cast<int>(size), 0);
    return sent == SOCKET_ERROR ? -1 : sent;
}

int socketReceive(SocketHandle handle, void* buffer, size_t size, uint32_t* fromAddress,
                  uint16_t* fromPort) {
    if (handle == kNoSocket) return -1;
    const Winsock& ws = winsock();
    Connection* c = connectionOf(handle);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(c->socket, &readable);
    timeval limit = span(c->timeoutMs);
    // Both a time-out (0) and an error (SOCKET_ERROR) end here as -1. The limit applies afresh to
    // each call, not to a whole reply read in several pieces.
    if (ws.select(0, &readable, nullptr, nullptr, &limit) != 1) return -1;
    sockaddr_in from{};
    int fromLength = sizeof from;
    // A datagram larger than the buffer is reported as an error, so it yields -1 rather than a cut
    // packet.
    int received = ws.recvfrom(c->socket, static_cast<char*>(buffer), static_cast<int>(size), 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (received == SOCKET_ERROR) return -1;
    // A stream socket leaves the sender empty; it is the connected peer.
    if (fromLength < static_cast<int>(sizeof from) || from.sin_family != AF_INET) {
        // Reset because recvfrom may have changed it, and getpeername reads it as the room
        // available.
        fromLength = sizeof from;
        if (ws.getpeername(c->socket, reinterpret_cast<sockaddr*>(&from), &fromLength) != 0)
            return -1;
    }
    if (fromAddress) *fromAddress = networkLong(from.sin_addr.s_addr);
    if (fromPort) *fromPort = networkShort(from.sin_port);
    return received;
}

void socketClose(SocketHandle handle) {
    if (handle == kNoSocket) return;
    Connection* c = connectionOf(handle);
    // Close the socket before freeing the record that holds it; the handle dangles afterwards and
    // must not be used again.
    winsock().closesocket(c->socket);
    delete c;
}
