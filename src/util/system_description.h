#pragma once
// The one-line description of the operating system shown under "Diagnostics"
// and the system code start-up reads (16 or more: Windows 2000, Me or later).
#include <cstddef>
#include <cstdint>

// What the version query reports about the operating system
// (platformQueryVersion, platform/system_info.h).
struct VersionFacts {
    uint32_t platformId = 0;  // 1 9x, 2 NT
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    bool extended = false;    // the extended form (product type, suite mask) was obtained
    uint8_t productType = 0;  // 1 workstation, 2 domain controller, 3 server
    uint16_t suiteMask = 0;
    char servicePack[128] = {};
    bool tabletPc = false;     // SM_TABLETPC
    bool mediaCenter = false;  // SM_MEDIACENTER
};

// Writes the description into text (cut to size) and returns the system code,
// 0 for an unrecognised system.
int describeSystemFrom(const VersionFacts& facts, char* text, size_t size);
