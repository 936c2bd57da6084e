// BSD sockets for the native build, which runs only the tests. Rule of the
// house: tests talk to nothing but this machine, so names other than
// "localhost" are never looked up and only loopback addresses are connected.
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool isLoopback(uint32_t address) { return (address >> 24) == 127; }

sockaddr_in endpoint(uint32_t address, uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    return to;
}

// The time-out travels in the handle's upper bits: a descriptor fits in 32.
SocketHandle handleOf(int fd, uint32_t timeoutMs) {
    // Descriptor 5 with 2000 ms becomes 2000 * 2^32 + 5.
    return static_cast<SocketHandle>((static_cast<uint64_t>(timeoutMs) << 32) |
                                     static_cast<uint32_t>(fd));
}
int descriptorOf(SocketHandle handle) { return static_cast<int>(handle & 0xFFFFFFFF); }
uint32_t timeoutOf(SocketHandle handle) { return static_cast<uint32_t>(handle >> 32); }

bool waitFor(int fd, short events, uint32_t timeoutMs) {
    pollfd p{fd, events, 0};
    int result;
    do {
        result = ::poll(&p, 1, static_cast<int>(timeoutMs));
    } while (result < 0 && errno == EINTR);
    return result == 1;  // errors too: the call that follows reports them
}

bool connectWithin(int fd, const sockaddr_in& to, uint32_t timeoutMs) {
    int flags = ::fcntl(fd, F_GETFL);
    // A blocking connect would not keep to timeoutMs, so the socket is non-blocking until the
    // connection stands. The failure returns leave it so, as socketConnect then closes it.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        if (errno != EINPROGRESS || !waitFor(fd, POLLOUT, timeoutMs)) return false;
        // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return false;
    }
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

}  // namespace

bool socketsStart() { return true; }

void socketsStop() {}

bool socketResolve(const char* name, uint32_t* address) {
    if (std::strcmp(name, "localhost") == 0) {
        *address = INADDR_LOOPBACK;
        return true;
    }
    in_addr dotted{};
    if (::inet_aton(name, &dotted) == 0) return false;
    *address = ntohl(dotted.s_addr);
    return true;
}

SocketHandle socketConnect(SocketKind kind, uint32_t address, uint16_t port, uint32_t timeoutMs) {
    // A larger time-out would turn negative as poll's int, and poll takes that as waiting without
    // end.
    if (!isLoopback(address) || timeoutMs > 0x7FFFFFFF) return kNoSocket;
    int fd = kind == SocketKind::Stream ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP)
                                        : ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kNoSocket;
    sockaddr_in to = endpoint(address, port);
    // For a datagram socket connect sends nothing; it fixes the peer, so socketSend needs no
    // address.
    bool connected = kind == SocketKind::Stream
                         ? connectWithin(fd, to, timeoutMs)
                         : ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    if (!connected) {
        ::close(fd);
        return kNoSocket;
    }
    return handleOf(fd, timeoutMs);
}

int socketSend(SocketHandle handle, const void* data, size_t size) {
    if (handle == kNoSocket) return -1;
    // Without MSG_NOSIGNAL, sending on a stream the peer has closed would raise SIGPIPE, which
    // ends the process by default.
    ssize_t sent = ::send(descriptorOf(handle), data, size, MSG_NOSIGNAL);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int socketReceive(SocketHandle handle, void* buffer, size_t size, uint32_t* fromAddress,
                  uint16_t* fromPort) {
    if (handle == kNoSocket) return -1;
    int fd = descriptorOf(handle);
    // A time-out gives -1 like an error, while 0 from a stream means the peer has finished
    // sending.
    if (!waitFor(fd, POLLIN, timeoutOf(handle))) return -1;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    ssize_t received =
        ::recvfrom(fd, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (received < 0) return -1;
    // On a stream recvfrom may leave the sender unfilled, so the connected peer is asked for
    // instead.
    if (fromLength < sizeof from || from.sin_family != AF_INET) {
        fromLength = sizeof from;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&from), &fromLength) != 0) return -1;
    }
    if (fromAddress) *fromAddress = ntohl(from.sin_addr.s_addr);
    if (fromPort) *fromPort = ntohs(from.sin_port);
    return static_cast<int>(received);
}

void socketClose(SocketHandle handle) {
    if (handle != kNoSocket) ::close(descriptorOf(handle));
}
