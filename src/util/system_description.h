#pragma once
// The one-line description of the operating system shown under "Diagnostics"
// and the system code start-up reads (16 or more: Windows 2000, Me or later).
#include <cstddef>

#include "platform/system_info.h"

// Writes the description into text (cut to size) and returns the system code,
// 0 for an unrecognised system.
int describeSystemFrom(const VersionFacts& facts, char* text, size_t size);
// The same for the running system; "Unknown OS" and 0 when the query fails.
int describeSystem(char* text, size_t size);
