/*
 * Converts text between the system's ANSI code page and UTF-8. Windows has no direct conversion,
 * so both directions go through UTF-16: wide decodes the bytes, then narrow encodes the result.
 */
#include "platform/code_page.h"

#include <windows.h>

#include <climits>

namespace {

std::wstring wide(std::string_view text, UINT codePage) {
    if (text.empty() || text.size() > INT_MAX) return {};
    // The first call only measures. With an explicit length no terminator is counted or written.
    const int n =
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    // A failed measurement leaves an empty string, the same result as for empty input or input too
    // long for an int.
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& text, UINT codePage) {
    if (text.empty() || text.size() > INT_MAX) return {};
    // UTF-8 takes no default character; the code page replaces what it lacks with '?'.
    const char* fallback = codePage == CP_UTF8 ? nullptr : "?";
    const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, fallback, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                            fallback, nullptr);
    return out;
}

}  // namespace

// In code page 1252, for example, the single byte E9 becomes the two bytes C3 A9.
std::string platformToUtf8(std::string_view text) { return narrow(wide(text, CP_ACP), CP_UTF8); }

std::string platformFromUtf8(std::string_view text) { return narrow(wide(text, CP_UTF8), CP_ACP); }
