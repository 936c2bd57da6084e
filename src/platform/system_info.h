#pragma once
// What the version query reports about the operating system.
#include <cstdint>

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

// GetVersionExA (extended form, falling back to the basic one) and GetSystemMetrics.
bool platformQueryVersion(VersionFacts* facts);
