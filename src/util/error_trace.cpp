#include "util/error_trace.h"

#include <cstring>
#include <mutex>

char errorTrace[600];

namespace {
// Codes come from the UI thread and the notification threads.
std::mutex traceLock;
}  // namespace

void recordError(int code) {
    if (code < 0 || code > 9) return;  // every known code is one digit
    std::lock_guard<std::mutex> hold(traceLock);
    size_t length = strnlen(errorTrace, sizeof errorTrace);
    if (length >= sizeof errorTrace - 1) return;  // 599 codes and the terminator
    errorTrace[length] = static_cast<char>('0' + code);
    errorTrace[length + 1] = 0;
}

void clearErrorTrace() {
    std::lock_guard<std::mutex> hold(traceLock);
    errorTrace[0] = 0;
}

void copyErrorTrace(char* out, size_t size) {
    if (size == 0) return;
    std::lock_guard<std::mutex> hold(traceLock);
    size_t length = strnlen(errorTrace, sizeof errorTrace);
    if (length > size - 1) length = size - 1;
    std::memcpy(out, errorTrace, length);
    out[length] = 0;
}
