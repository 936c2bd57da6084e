// The test double of platform/code_page.h.
#include "platform/code_page.h"

// Latin-1 as the code page: each byte is the character of its number.
std::string platformToUtf8(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The upper two bits go into the first byte and the lower six into the second: 0xE9
            // becomes C3 A9.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string platformFromUtf8(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // The lead byte tells the length, so that a longer character yields one question mark and
        // not one per byte.
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // Only C2 and C3 lead to characters up to 0xFF: C3 A9 gives 0xC0 | 0x29 = 0xE9.
        if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size())
            out += static_cast<char>((c & 0x03) << 6 |
                                     (static_cast<unsigned char>(text[i + 1]) & 0x3F));
        else
            out += '?';
        // The loop adds the last one.
        i += length - 1;
    }
    return out;
}
