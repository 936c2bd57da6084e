/*
 * Keeps failure codes as a zero-terminated run of digits in one shared buffer; appending, clearing
 * and copying each hold its lock, so no copy catches a digit without its terminator.
 */
#include "util/error_trace.h"

#include <cstring>

ErrorTrace errorTrace;

void recordError(int code) {
    if (code < 0 || code > 9) return;  // every known code is one digit
    std::lock_guard<std::mutex> hold(errorTrace.lock);
    size_t length = strnlen(errorTrace.codes, sizeof errorTrace.codes);
    // A full trace drops new codes, so the earliest failures are the ones kept.
    if (length >= sizeof errorTrace.codes - 1) return;  // 599 codes and the terminator
    errorTrace.codes[length] = static_cast<char>('0' + code);
    errorTrace.codes[length + 1] = 0;
}

void clearErrorTrace() {
    std::lock_guard<std::mutex> hold(errorTrace.lock);
    errorTrace.codes[0] = 0;
}

void copyErrorTrace(char* out, size_t size) {
    if (size == 0) return;
    std::lock_guard<std::mutex> hold(errorTrace.lock);
    size_t length = strnlen(errorTrace.codes, sizeof errorTrace.codes);
    if (length > size - 1) length = size - 1;
    std::memcpy(out, errorTrace.codes, length);
    out[length] = 0;
}
