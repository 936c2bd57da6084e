#include "actions/random_draw.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "actions/maths_test.h"
#include "alarm_fixture.h"
#include "platform/directory.h"

namespace {

class RandomDrawTest : public AlarmFixture {};

TEST_F(RandomDrawTest, SystemSourceGivesOneToNMinusOneAndKeepsTheValueAsState) {
    struct Case {
        uint32_t n, bytes, expected;
    };
    const Case cases[] = {
        {9, 0, 1},  // 0 comes out as 1
        {9, 8, 8},       {9, 9, 1},     {9, 17, 8}, {9, 0xFFFFFFFF, 3}, {1, 12345, 1},
        {999, 998, 998}, {999, 999, 1}, {0, 5, 1},  // n = 0 is taken as 1, never a division by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        SCOPED_TRACE(c.bytes);
        fakeOs.randomValues = {c.bytes};
        EXPECT_EQ(randomDraw(c.n), c.expected);
        EXPECT_EQ(settings.wallpaperSeed, c.n ? c.bytes % c.n : 0u);
    }
}

// A dialog's maths question or the wallpaper thread draws while the UI
// thread saves the settings: the seed is written and the record read under
// the settings' lock (the sanitizer run of the test command checks it), and
// each save holds a seed that was drawn.
TEST_F(RandomDrawTest, DrawsOnAnotherThreadWhileTheSettingsAreSaved) {
    std::atomic<bool> drawing{true};
    std::thread drawer([&] {
        for (uint32_t i = 0; drawing; ++i) {
            fakeOs.randomValues = {i % 7};
            randomDraw(7);
        }
    });
    for (int i = 0; i < 50; ++i) saveSettings(false);
    drawing = false;
    drawer.join();
    auto saved = readFileBytes(tmp.host() + "dTokAlm.dat");
    ASSERT_TRUE(saved.has_value());
    uint32_t seed;
    std::memcpy(&seed, saved->data() + 8 + offsetof(Settings, wallpaperSeed), sizeof seed);
    EXPECT_LT(seed, 7u);
}

TEST_F(RandomDrawTest, FallbackFollowsTheTickGeneratorAndStaysWithinOneToN) {
    fakeOs.randomAvailable = false;
    fake.ticks = 1000;
    settings.wallpaperSeed = 0;
    // State 0: (1000 * 1000) & 0xFFFF = 16960; (16960 * 9) >> 12 = 37, less 9s = 10, less 9 = 1.
    EXPECT_EQ(randomDraw(9), 1u);
    EXPECT_EQ(settings.wallpaperSeed, 16960u);
    // ((16960^2) & 0xFFFF) >> 1 = 2048, + (1000 & 0xFF) = 2280; (2280 * 9) >> 12 = 5.
    EXPECT_EQ(randomDraw(9), 5u);
    EXPECT_EQ(settings.wallpaperSeed, 2280u);

    std::set<uint32_t> seen;
    for (int i = 0; i < 3000; ++i) {
        fake.ticks += 7919;
        uint32_t r = randomDraw(9);
        ASSERT_GE(r, 1u);
        ASSERT_LE(r, 9u);
        seen.insert(r);
        ASSERT_EQ(randomDraw(1), 1u);
    }
    EXPECT_EQ(seen.size(), 9u);  // 9 itself is reachable only here
}

TEST_F(RandomDrawTest, IndexIsUniformAndRejectsTheBiasedTail) {
    fakeOs.randomValues = {7, 3};
    EXPECT_EQ(randomIndex(5), 2u);
    EXPECT_EQ(randomIndex(5), 3u);
    // 0xFFFFFFFF lies past the last whole multiple of 10: drawn again.
    fakeOs.randomValues = {0xFFFFFFFF, 14};
    EXPECT_EQ(randomIndex(10), 4u);
    EXPECT_EQ(fakeOs.randomCalls, 4);

    fakeOs.randomAvailable = false;
    for (int i = 0; i < 200; ++i) {
        fake.ticks += 31;
        ASSERT_LT(randomIndex(3), 3u);
    }
}

TEST_F(RandomDrawTest, PickLeavesDotEntriesOutAndChoosesAmongEveryEntry) {
    const std::string folder = tmp.program() + "many";
    // More entries than the old fixed list held: the last listed one must be reachable.
    const int count = 10005;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(writeFileBytes(tmp.host() + "many/f" + std::to_string(i) + ".wav", ""));
    std::vector<std::string> listed;
    ASSERT_TRUE(platformListDirectory((folder + "/*.*").c_str(), &listed));
    std::erase_if(listed, [](const std::string& n) { return n == "." || n == ".."; });
    ASSERT_EQ(listed.size(), size_t(count));

    char path[600];
    copyText(folder.c_str(), path);
    fakeOs.randomValues = {count - 1};
    EXPECT_EQ(pickRandomFile(path, sizeof path, "/*.*"), size_t(count));
    EXPECT_EQ(std::string(path), folder + "\\" + listed.back());
}

TEST_F(RandomDrawTest, PickHonoursTheMaskAndLeavesThePathAloneWhenNothingMatches) {
    ASSERT_TRUE(writeFileBytes(tmp.host() + "walls/one.BMP", "BM"));
    ASSERT_TRUE(writeFileBytes(tmp.host() + "walls/two.wav", ""));
    const std::string folder = tmp.program() + "walls";
    char path[600];
    for (int i = 0; i < 5; ++i) {
        copyText(folder.c_str(), path);
        fakeOs.randomValues = {static_cast<uint32_t>(i)};
        EXPECT_EQ(pickRandomFile(path, sizeof path, "/*.bmp"), 1u);
        EXPECT_EQ(std::string(path), folder + "\\one.BMP");
    }

    // Only "." and ".." in an empty folder: nothing to choose.
    ASSERT_TRUE(writeFileBytes(tmp.host() + "empty/x", ""));
    std::filesystem::remove(tmp.host() + "empty/x");
    for (const std::string& f : {tmp.program() + "empty", tmp.program() + "missing"}) {
        copyText(f.c_str(), path);
        EXPECT_EQ(pickRandomFile(path, sizeof path, "/*.*"), 0u);
        EXPECT_EQ(std::string(path), f);
    }
}

TEST(MathsTest, QuestionsFollowTheLevelTable) {
    resetProgramState();
    struct Case {
        uint32_t level;
        std::vector<uint32_t> bytes;  // a, b, then the operation draw
        const char* text;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, {7, 5, 3}, "12 - 7", 5},  // r <= 5: the sum first
        {0, {7, 5, 6}, "7 + 5", 12},  // r >= 6
        {0, {9, 0, 0}, "2 - 1", 1},   // 9 mod 9 and 0 both come out as 1
        {1, {98, 40, 9}, "98 + 40", 138},
        {2, {998, 998, 5}, "1996 - 998", 998},
        {3, {12, 99}, "12 X 1", 12},  // 99 mod 99 comes out as 1; no operation draw
        {4, {998, 997}, "998 X 997", 995006},
        {7, {500, 2}, "500 X 2", 1000},  // any other level is "Hard"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fakeOs.randomValues = {c.bytes.begin(), c.bytes.end()};
        MathsQuestion q = makeMathsQuestion(c.level);
        EXPECT_STREQ(q.text, c.text);
        EXPECT_EQ(q.expected, c.expected);
        EXPECT_TRUE(fakeOs.randomValues.empty());
    }
}

TEST(MathsTest, OnlyTheExactDigitsAreRight) {
    EXPECT_EQ(mathsAnswerDifference("7", 7), 0);
    EXPECT_EQ(mathsAnswerDifference("8", 7), 1);
    EXPECT_NE(mathsAnswerDifference("7 ", 7), 0);  // the blank counts as a digit
    EXPECT_NE(mathsAnswerDifference("", 7), 0);
    EXPECT_NE(mathsAnswerDifference("-7", 7), 0);
    EXPECT_EQ(mathsAnswerDifference("995006", 995006), 0);
}

}  // namespace
