#include "util/error_trace.h"

#include <atomic>
#include <cstddef>

char errorTrace[600];

namespace {
// Codes come from the UI thread and the notification threads; one lock-free
// cursor keeps two failures from claiming the same byte.
std::atomic<size_t> traceLength{0};
}  // namespace

void recordError(int code) {
    if (code < 0 || code > 9) return;  // every known code is one digit
    size_t at = traceLength.fetch_add(1);
    if (at >= sizeof errorTrace - 1) {
        traceLength.store(sizeof errorTrace - 1);
        return;
    }
    errorTrace[at] = static_cast<char>('0' + code);
    errorTrace[at + 1] = 0;
}

void clearErrorTrace() {
    traceLength.store(0);
    errorTrace[0] = 0;
}
