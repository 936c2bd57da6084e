#pragma once
// SNTP packets for the time-sync tests of both builds: big-endian fields and
// a server's reply to a given request.
#include <cstdint>
#include <string>

inline std::string big64(uint64_t v) {
    std::string s(8, '\0');
    for (int i = 7; i >= 0; --i, v >>= 8) s[i] = static_cast<char>(v & 0xFF);
    return s;
}

inline uint64_t readBig64(const std::string& s, size_t at) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

// A 32.32 timestamp of whole seconds.
inline uint64_t seconds32(int64_t s) { return static_cast<uint64_t>(s) << 32; }

// The reply to request: version 4 with the given mode and stratum, originate
// = the request's transmit time, then T2 and T3.
inline std::string sntpReply(const std::string& request, uint64_t t2, uint64_t t3, int mode = 4,
                             int stratum = 2) {
    std::string r(48, '\0');
    r[0] = static_cast<char>(0x20 | mode);
    r[1] = static_cast<char>(stratum);
    r.replace(24, 8, request.substr(40, 8));
    r.replace(32, 8, big64(t2));
    r.replace(40, 8, big64(t3));
    return r;
}

// An honest server that many seconds ahead, with no delay on the wire.
inline std::string replyAhead(const std::string& request, int64_t seconds, int stratum = 2) {
    uint64_t t = readBig64(request, 40) + seconds32(seconds);
    return sntpReply(request, t, t, 4, stratum);
}
