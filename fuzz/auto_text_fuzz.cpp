// Any bytes as an auto-text file: every entry handed out must be 3 to 599
// characters of line text, free of the marks and line ends the reader consumes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui/dialogs/auto_text_rules.h"

namespace {
void check(void*, AutoTextList list, const char* entry) {
    const size_t n = std::strlen(entry);
    if (n < 3 || n > kAutoTextLineMax) std::abort();
    if (list != AutoTextTexts && list != AutoTextFiles) std::abort();
    if (std::strpbrk(entry, "#*\r\n")) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AutoTextReader reader;
    // In two pieces, as the file reader feeds chunks.
    const size_t half = size / 2;
    feedAutoText(reader, data, half, check, nullptr);
    feedAutoText(reader, data + half, size - half, check, nullptr);
    return 0;
}
