// The time server reply parsers and the arithmetic applied to what they
// accept. The first byte picks the parser; a reply's originate field is
// taken from the input itself half of the time, so the later checks and the
// offset arithmetic are reached too.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "actions/time_sync.h"

namespace {

uint64_t big64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

void check(bool condition) {
    if (!condition) abort();
}

void fuzzSntp(const uint8_t* data, size_t size, bool echoOwnOriginate) {
    uint64_t sent = size >= 32 && echoOwnOriginate ? big64(data + 24) : 0xEB00000012345678ULL;
    SntpTimes times{};
    if (!parseSntpReply(data, size, sent, &times)) return;
    check(size >= kSntpPacketSize);
    check((data[0] & 7) == 4 && data[1] >= 1 && data[1] <= 15);
    check(times.transmit != 0 && big64(data + 24) == sent);

    uint64_t received = size >= 56 ? big64(data + 48) : sent;
    int64_t sum = sntpOffsetSum(sent, times.receive, times.transmit, received);
    uint64_t seconds = resolveEra(static_cast<uint32_t>(times.transmit >> 32));
    check(seconds >= 0x80000000ULL && seconds < 0x180000000ULL);
    TimeValue now = kNtpEpoch + (sent >> 32) * kTimeSecond;
    if (!offsetTooLarge(sum)) {
        TimeValue moved = offsetServerTime(now, sum);
        // Half of at most 1,500,000 s, plus rounding.
        uint64_t distance = moved > now ? moved - now : now - moved;
        check(distance <= 750'000ULL * kTimeSecond + 1);
    }
    TimeValue absolute = absoluteServerTime(seconds, static_cast<uint32_t>(received));
    CivilTime civil{};
    check(timeToCivil(absolute, &civil));
    inSyncRange(seconds, sent, received);
}

void fuzzTime(const uint8_t* data, size_t size) {
    uint32_t seconds = 0;
    if (!parseTimeReply(data, size, &seconds)) return;
    check(size == 4 && seconds != 0);
    CivilTime civil{};
    check(timeToCivil(absoluteServerTime(resolveEra(seconds), 0), &civil));
    check(civil.year >= 1968 && civil.year <= 2104);
}

void fuzzEntry(const uint8_t* data, size_t size) {
    std::string entry(reinterpret_cast<const char*>(data), size);
    entry = entry.c_str();  // up to the first zero, as a settings field is read
    for (size_t hostSize : {size_t(32), size_t(4), size_t(1)}) {
        char host[32];
        std::memset(host, 0x55, sizeof host);
        uint16_t port = 0;
        if (!parseServerEntry(entry.c_str(), host, hostSize, &port, 123)) continue;
        size_t length = strnlen(host, hostSize);
        check(length > 0 && length < hostSize && port != 0);
        check(entry.compare(0, length, host) == 0);
        for (size_t i = hostSize; i < sizeof host; ++i) check(host[i] == 0x55);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    switch (data[0] % 4) {
        case 0:
            fuzzSntp(data + 1, size - 1, true);
            break;
        case 1:
            fuzzSntp(data + 1, size - 1, false);
            break;
        case 2:
            fuzzTime(data + 1, size - 1);
            break;
        default:
            fuzzEntry(data + 1, size - 1);
            break;
    }
    return 0;
}
