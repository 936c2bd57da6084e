/*
 * Checks how Windows version facts become a readable system name and a numeric code. Small
 * builders fill a VersionFacts for the NT and 9x families, and describeSystemFrom turns it into
 * text in the caller's buffer and returns the code. A table pins down exact pairs, and further
 * tests cover later NT versions, buffer limits and unterminated input. Only the last test goes
 * through describeSystem, which takes its facts from the shared fake platform, so that test resets
 * the fake before and after.
 */
#include "util/system_description.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_platform.h"
#include "platform/system_info.h"

namespace {

VersionFacts nt(uint32_t major, uint32_t minor, uint8_t productType = 0, uint16_t suite = 0,
                const char* servicePack = "", uint32_t build = 0) {
    VersionFacts f;
    f.platformId = 2;
    f.major = major;
    f.minor = minor;
    f.build = build;
    // Product type 0 stands for a system without the extended information, so nt(5, 1) expects
    // plain "Windows XP" while nt(5, 1, kWorkstation) expects "Windows XP Professional".
    f.extended = productType != 0;
    f.productType = productType;
    f.suiteMask = suite;
    // Copies at most size - 1 characters, so the field's last byte is never written here; a longer
    // text is cut.
    std::strncpy(f.servicePack, servicePack, sizeof f.servicePack - 1);
    return f;
}

// The major version comes last because nearly every 9x row uses 4; nine(10, "", 5) overrides it to
// get "Unknown 9x OS". The extended fields are not touched.
VersionFacts nine(uint32_t minor, const char* servicePack = "", uint32_t major = 4) {
    VersionFacts f;
    f.platformId = 1;
    f.major = major;
    f.minor = minor;
    std::strncpy(f.servicePack, servicePack, sizeof f.servicePack - 1);
    return f;
}

// Takes the facts by value, so the caller's copy is unchanged. With both flags set on 5.1 the
// tablet name wins (code 22, not 21); on 5.2 neither flag shows.
VersionFacts withMetrics(VersionFacts f, bool tablet, bool media) {
    f.tabletPc = tablet;
    f.mediaCenter = media;
    return f;
}

constexpr uint8_t kWorkstation = 1, kDomainController = 2, kServer = 3;
// A bit in the suite mask: together with kWorkstation it turns "Professional" into "Home Edition".
constexpr uint16_t kPersonal = 0x200;

}  // namespace

// Each row is one set of facts with its exact text and code; every "Unknown" text goes with code
// 0. The rows for builds 21999 and 22000 sit on either side of the step from Windows 10 (28) to
// Windows 11 (29).
TEST(DescribeSystem, Table) {
    VersionFacts basic95 = nine(0);
    VersionFacts win32s;
    win32s.platformId = 0;
    win32s.major = 3;
    win32s.minor = 1;
    struct Case {
        VersionFacts facts;
        const char* text;
        int code;
    } cases[] = {
        // Without the extended information nothing is appended but the service pack.
        {nt(3, 1), "Windows NT 3.1", 8},
        {nt(3, 50), "Windows NT 3.5", 9},
        {nt(3, 51), "Windows NT 3.51", 10},
        {nt(3, 2), "Unknown NT OS", 0},
        {nt(4, 0, 0, 0, "Service Pack 6"), "Windows NT 4.0, Service Pack 6", 13},
        {nt(4, 0, kWorkstation, 0, "Service Pack 6"),
         "Windows NT 4.0 Workstation 4.0, Service Pack 6", 13},
        {nt(4, 0, kServer), "Windows NT 4.0 Server", 13},
        {nt(5, 0, kWorkstation), "Windows 2000 Professional", 16},
        {nt(5, 0, kServer, 0, "Service Pack 4"), "Windows 2000 Server, Service Pack 4", 16},
        {nt(5, 0, kDomainController), "Windows 2000", 16},  // neither workstation nor server
        {nt(5, 1, kWorkstation, 0, "Service Pack 2"), "Windows XP Professional, Service Pack 2",
         19},
        {nt(5, 1, kWorkstation, kPersonal), "Windows XP Home Edition", 19},
        {nt(5, 1), "Windows XP", 19},
        {withMetrics(nt(5, 1, kWorkstation), true, true),
         "Windows XP Tablet PC Edition Professional", 22},
        {withMetrics(nt(5, 1, kWorkstation), false, true),
         "Windows XP Media Center Edition Professional", 21},
        {withMetrics(nt(5, 2), true, true), "Windows Server 2003 family", 23},
        {nt(5, 2, kServer, 0, "Service Pack 1"),
         "Windows Server 2003 family Server, Service Pack 1", 23},
        {nt(5, 3), "Unknown Window 2000", 0},
        {nt(6, 0, kWorkstation, 0, "Service Pack 2"), "Windows Vista Professional, Service Pack 2",
         24},
        {nt(6, 0, kWorkstation, kPersonal), "Windows Vista Home Edition", 24},
        // Systems after Vista get their own names; all codes stay at 16 or more.
        {nt(6, 1, kWorkstation, 0, "Service Pack 1"), "Windows 7 Professional, Service Pack 1", 25},
        {nt(6, 2, kWorkstation), "Windows 8 Professional", 26},
        {nt(6, 3, kWorkstation), "Windows 8.1 Professional", 27},
        {nt(6, 4), "Windows NT 6.4", 30},
        {nt(10, 0, kWorkstation, 0, "", 19045), "Windows 10 Professional", 28},
        {nt(10, 0, kWorkstation, kPersonal, "", 21999), "Windows 10 Home Edition", 28},
        {nt(10, 0, kWorkstation, 0, "", 22000), "Windows 11 Professional", 29},
        {nt(10, 0, kServer, 0, "", 20348), "Windows 10 Server", 28},
        {nt(10, 1), "Windows NT 10.1", 30},
        {nt(11, 0, kWorkstation), "Windows NT 11.0 Professional", 30},
        {nt(2, 0), "Unknown NT OS", 0},
        // 9x: the service pack's second character names the release.
        {basic95, "Windows 95", 11},
        {nine(0, " C"), "Windows 95 OSR2", 12},
        {nine(0, " B"), "Windows 95 B", 11},
        {nine(10), "Windows 98", 14},
        {nine(10, " A "), "Windows 98 SE", 15},
        {nine(10, "A"), "Windows 98A", 14},  // 'A' first, not second: appended as it is
        {nine(90), "Windows Me", 17},
        {nine(90, " "), "Windows Me ", 17},
        {nine(20), "Unknown 9x OS", 0},
        {nine(10, "", 5), "Unknown 9x OS", 0},
        {win32s, "Unknown OS", 0},
    };
    for (const Case& c : cases) {
        char text[200];
        // Filling with 'x' makes a missing terminator show up as a text mismatch instead of being
        // hidden by zeros already in the buffer.
        std::memset(text, 'x', sizeof text);
        int code = describeSystemFrom(c.facts, text, sizeof text);
        EXPECT_STREQ(text, c.text)
            << c.facts.platformId << " " << c.facts.major << "." << c.facts.minor;
        // Prints the expected text, since rows can share the same version numbers and differ only
        // in product type, suite or build.
        EXPECT_EQ(code, c.code) << c.text;
    }
}

// Sweeps combinations with no named release, such as 6.100 or 12.9, as well as real ones. 16 is
// the Windows 2000 code in the table, so a lower result would rank a newer system below it.
TEST(DescribeSystem, EveryNtSixOrLaterCountsAsWin2000OrLater) {
    for (uint32_t major = 6; major <= 12; ++major) {
        for (uint32_t minor : {0u, 1u, 2u, 3u, 4u, 9u, 100u}) {
            for (uint32_t build : {0u, 9200u, 22000u, 30000u}) {
                char text[100];
                int code = describeSystemFrom(nt(major, minor, kWorkstation, 0, "", build), text,
                                              sizeof text);
                EXPECT_GE(code, 16) << major << "." << minor << " " << text;
                EXPECT_EQ(std::string(text).find("Unknown"), std::string::npos) << text;
            }
        }
    }
}

TEST(DescribeSystem, CutsToTheBufferAndReadsServicePackOnlyInItsField) {
    VersionFacts f = nt(5, 1, kWorkstation);
    // With every byte set to 'S', the expected text holds size - 1 of them: the last byte of the
    // field is not taken as text.
    std::memset(f.servicePack, 'S', sizeof f.servicePack);  // no terminator
    char text[300];
    EXPECT_EQ(describeSystemFrom(f, text, sizeof text), 19);
    EXPECT_EQ(std::string(text),
              "Windows XP Professional, " + std::string(sizeof f.servicePack - 1, 'S'));

    char small[8];
    std::memset(small, 'x', sizeof small);
    char after = small[7];
    // Passes 6 although the array has 8 bytes: five characters and the terminator fit, giving
    // "Windo", and the two bytes behind must keep their 'x'. The code is still 19, so cutting the
    // text does not affect it.
    EXPECT_EQ(describeSystemFrom(nt(5, 1, kWorkstation, 0, "Service Pack 3"), small, 6), 19);
    EXPECT_STREQ(small, "Windo");
    EXPECT_EQ(small[6], 'x');
    EXPECT_EQ(small[7], after);
}

TEST(DescribeSystem, UsesThePlatformQuery) {
    resetFakePlatform();
    fake.version = nt(5, 1, kWorkstation, 0, "Service Pack 3");
    char text[100];
    EXPECT_EQ(describeSystem(text, sizeof text), 19);
    EXPECT_STREQ(text, "Windows XP Professional, Service Pack 3");

    // fake.version still holds the XP facts, so "Unknown OS" and 0 show that a failed query is not
    // answered from them.
    fake.versionAvailable = false;
    EXPECT_EQ(describeSystem(text, sizeof text), 0);
    EXPECT_STREQ(text, "Unknown OS");
    // The fake is shared state; without this reset the failing query would carry over into
    // whatever runs next in the process.
    resetFakePlatform();
}
