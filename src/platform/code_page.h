#pragma once
// Text between UTF-8 (calendar files) and the program's code page, in which
// every stored text is kept. Windows: MultiByteToWideChar and
// WideCharToMultiByte with CP_ACP.
#include <string>
#include <string_view>

// Characters the code page has no form for become '?'.
std::string platformToUtf8(std::string_view text);
std::string platformFromUtf8(std::string_view text);
