/*
 * Turns the version numbers a system reports into one line of text and a numeric code. The
 * platform id picks one of two lookups; the name found there is copied to the caller's buffer
 * first, and the edition and service pack are then appended. Text that does not fit is cut at the
 * buffer's end, which leaves the code unchanged. An unknown platform gives a fixed text and code
 * 0.
 */
#include "util/system_description.h"

#include "util/text.h"

namespace {

constexpr uint32_t kPlatform9x = 1;
constexpr uint32_t kPlatformNt = 2;
constexpr uint8_t kWorkstation = 1;
constexpr uint8_t kServer = 3;
constexpr uint16_t kSuitePersonal = 0x200;
constexpr uint32_t kFirstWindows11Build = 22000;

// A name with its system code. text is either a literal or the scratch buffer passed to ntSystem,
// so it must not be used after that buffer is gone.
struct Named {
    const char* text;
    int code;
};

// NT 6.1 and later were all "Windows Vista" once; they get their own names
// and codes (25 and up), all above 16 like every NT system from 2000 on.
Named ntSystem(const VersionFacts& f, char* scratch, size_t scratchSize) {
    switch (f.major) {
        case 3:
            if (f.minor == 1) return {"Windows NT 3.1", 8};
            if (f.minor == 50) return {"Windows NT 3.5", 9};
            if (f.minor == 51) return {"Windows NT 3.51", 10};
            break;
        case 4:
            if (f.minor == 0) return {"Windows NT 4.0", 13};
            break;
        case 5:
            if (f.minor == 0) return {"Windows 2000", 16};
            if (f.minor == 1) {
                if (f.tabletPc) return {"Windows XP Tablet PC Edition", 22};
                if (f.mediaCenter) return {"Windows XP Media Center Edition", 21};
                return {"Windows XP", 19};
            }
            if (f.minor == 2) return {"Windows Server 2003 family", 23};
            return {"Unknown Window 2000", 0};
        case 6:
            if (f.minor == 0) return {"Windows Vista", 24};
            if (f.minor == 1) return {"Windows 7", 25};
            if (f.minor == 2) return {"Windows 8", 26};
            if (f.minor == 3) return {"Windows 8.1", 27};
            break;
        case 10:
            if (f.minor == 0) {
                // Windows 10 and 11 both report version 10.0 and only the build tells them apart:
                // 19045 gives code 28, 22000 gives 29.
                if (f.build >= kFirstWindows11Build) return {"Windows 11", 29};
                return {"Windows 10", 28};
            }
            break;
        default:
            break;
    }
    // An unmatched 6.x or later is named here: 10.1 becomes "Windows NT 10.1" with code 30. An
    // unmatched 3.x or 4.x falls through to code 0.
    if (f.major >= 6) {
        // A newer system than this table knows: name it by its version.
        char number[12];
        copyText("Windows NT ", scratch, scratchSize);
        formatDecimal(static_cast<int32_t>(f.major), number, sizeof number);
        appendText(scratch, scratchSize, number);
        appendText(scratch, scratchSize, ".");
        formatDecimal(static_cast<int32_t>(f.minor), number, sizeof number);
        appendText(scratch, scratchSize, number);
        return {scratch, 30};
    }
    return {"Unknown NT OS", 0};
}

Named ninetyFiveSystem(const VersionFacts& f) {
    if (f.major == 4 && f.minor == 90) return {"Windows Me", 17};
    if (f.major == 4 && f.minor == 10) return {"Windows 98", 14};
    if (f.major == 4 && f.minor == 0) return {"Windows 95", 11};
    return {"Unknown 9x OS", 0};
}

}  // namespace

int describeSystemFrom(const VersionFacts& facts, char* text, size_t size) {
    // With no room even for the terminator, text is not touched and the code is 0 whatever the
    // system is.
    if (size == 0) return 0;
    // The service-pack text comes from the system: read it only within its
    // field, even when the field is full and unterminated.
    char servicePack[sizeof facts.servicePack];
    copyText(facts.servicePack, servicePack, sizeof servicePack);

    if (facts.platformId == kPlatformNt) {
        char scratch[32];
        Named system = ntSystem(facts, scratch, sizeof scratch);
        copyText(system.text, text, size);
        // Without the extended form the product type and suite mask were not obtained, so no
        // edition is added. Type 2 matches neither branch and adds nothing; type 1 on Windows XP
        // with suite bit 0x200 gives "Windows XP Home Edition".
        if (facts.extended) {
            if (facts.productType == kWorkstation) {
                appendText(text, size, " ");
                if (facts.major == 4) {
                    appendText(text, size, "Workstation 4.0");
                } else if (facts.suiteMask & kSuitePersonal) {
                    appendText(text, size, "Home Edition");
                } else {
                    appendText(text, size, "Professional");
                }
            } else if (facts.productType == kServer) {
                appendText(text, size, " ");
                appendText(text, size, "Server");
            }
        }
        if (servicePack[0]) {
            appendText(text, size, ", ");
            appendText(text, size, servicePack);
        }
        return system.code;
    }
    if (facts.platformId == kPlatform9x) {
        Named system = ninetyFiveSystem(facts);
        int code = system.code;
        copyText(system.text, text, size);
        if (servicePack[0]) {
            // The second character of the 9x service-pack text names the release.
            if (servicePack[1] == 'A') {
                appendText(text, size, " SE");
                code = 15;
            } else if (servicePack[1] == 'C') {
                appendText(text, size, " OSR2");
                code = 12;
            } else {
                appendText(text, size, servicePack);
            }
        }
        return code;
    }
    copyText("Unknown OS", text, size);
    return 0;
}
