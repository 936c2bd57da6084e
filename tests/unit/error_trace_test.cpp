/*
 * Exercises the shared trace buffer that recordError adds to: digits land in call order, a full
 * buffer drops further codes, and two threads recording at once lose none.
 */
#include "util/error_trace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

TEST(ErrorTrace, AppendsCodesWithoutSeparatorsAndStopsAt599) {
    clearErrorTrace();
    EXPECT_STREQ(errorTrace.codes, "");
    recordError(0);
    recordError(2);
    recordError(1);
    EXPECT_STREQ(errorTrace.codes, "021");

    for (int i = 0; i < 1000; ++i) recordError(1);
    EXPECT_EQ(std::strlen(errorTrace.codes), 599u);  // the terminator still fits in the 600 bytes
    EXPECT_EQ(std::string(errorTrace.codes, 3), "021");
    clearErrorTrace();
}

TEST(ErrorTrace, CodesFromTwoThreadsAreAllKept) {
    clearErrorTrace();
    std::thread a([] {
        for (int i = 0; i < 200; ++i) recordError(1);
    });
    std::thread b([] {
        for (int i = 0; i < 200; ++i) recordError(2);
    });
    a.join();
    b.join();
    std::string trace = errorTrace.codes;
    // 400 codes stay below the 599 limit, so a shortfall here means a lost update, not a full
    // buffer.
    ASSERT_EQ(trace.size(), 400u);
    size_t ones = 0;
    for (char c : trace) ones += c == '1';
    EXPECT_EQ(ones, 200u);
    clearErrorTrace();
}
