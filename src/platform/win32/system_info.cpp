/*
 * Fills a VersionFacts with the Windows version, product type, suite mask, service pack text and
 * two feature flags. GetVersionExA answers first and decides whether the query succeeds at all. On
 * the NT platform ntdll's figures then overwrite that answer, so a missing or failing
 * RtlGetVersion just leaves the earlier one in place.
 */
#include "platform/system_info.h"

#include <windows.h>

#include <cstring>

namespace {

// ntdll's own version query: unlike GetVersionExA it is not capped at 6.2
// for programs whose manifest does not list the newer systems.
using RtlGetVersionProc = LONG(WINAPI*)(OSVERSIONINFOEXW*);

// When this returns false, info may be untouched or only cleared, so its members must not be used.
bool queryTrueVersion(OSVERSIONINFOEXW* info) {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (!ntdll) return false;
    FARPROC proc = GetProcAddress(ntdll, "RtlGetVersion");
    if (!proc) return false;
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionProc>(reinterpret_cast<void (*)()>(proc));
    std::memset(info, 0, sizeof *info);
    // The size tells the call that it was given the extended structure, so it must be set after
    // the clearing.
    info->dwOSVersionInfoSize = sizeof *info;
    return rtlGetVersion(info) == 0;  // STATUS_SUCCESS
}

}  // namespace

// False only when both forms of GetVersionExA fail; facts then holds its defaults, not values from
// an earlier query.
bool platformQueryVersion(VersionFacts* facts) {
    *facts = VersionFacts{};
    OSVERSIONINFOEXA extended;
    std::memset(&extended, 0, sizeof extended);
    extended.dwOSVersionInfoSize = sizeof extended;
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) {
        facts->extended = true;
        facts->productType = extended.wProductType;
        facts->suiteMask = extended.wSuiteMask;
    } else {
        // Systems before NT 4.0 SP6 refuse the extended structure.
        std::memset(&extended, 0, sizeof extended);
        // The shorter size asks for the basic structure, which has no product type or suite mask,
        // so facts->extended stays false here.
        extended.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) return false;
    }
    facts->platformId = extended.dwPlatformId;
    facts->major = extended.dwMajorVersion;
    facts->minor = extended.dwMinorVersion;
    facts->build = extended.dwBuildNumber;
    static_assert(sizeof facts->servicePack >= sizeof extended.szCSDVersion);
    std::memcpy(facts->servicePack, extended.szCSDVersion, sizeof extended.szCSDVersion);
    facts->servicePack[sizeof facts->servicePack - 1] = 0;

    if (facts->platformId == VER_PLATFORM_WIN32_NT) {
        OSVERSIONINFOEXW actual;
        if (queryTrueVersion(&actual)) {
            facts->major = actual.dwMajorVersion;
            facts->minor = actual.dwMinorVersion;
            facts->build = actual.dwBuildNumber;
            facts->extended = true;
            facts->productType = actual.wProductType;
            facts->suiteMask = actual.wSuiteMask;
            // Kept from GetVersionExA when the text does not convert whole.
            char servicePack[sizeof facts->servicePack] = {};
            // The length -1 converts through the terminating null and counts it: an empty text
            // gives 1 and is copied, while 0 means failure.
            int converted = WideCharToMultiByte(CP_ACP, 0, actual.szCSDVersion, -1, servicePack,
                                                sizeof servicePack, nullptr, nullptr);
            if (converted > 0) std::memcpy(facts->servicePack, servicePack, sizeof servicePack);
        }
    }

    facts->tabletPc = GetSystemMetrics(SM_TABLETPC) != 0;
    facts->mediaCenter = GetSystemMetrics(SM_MEDIACENTER) != 0;
    return true;
}
