#pragma once
// The version facts of the running system.
#include <cstddef>

#include "util/system_description.h"

// GetVersionExA (extended form, falling back to the basic one) and GetSystemMetrics.
bool platformQueryVersion(VersionFacts* facts);

// The description and system code of the running system; "Unknown OS" and 0
// when the query fails.
inline int describeSystem(char* text, size_t size) {
    VersionFacts facts;
    if (!platformQueryVersion(&facts)) facts = VersionFacts{};  // no platform: "Unknown OS"
    return describeSystemFrom(facts, text, size);
}
