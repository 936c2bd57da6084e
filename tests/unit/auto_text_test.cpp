// The auto-text file: line ends, comments, headers, short lines, and where
// the file is read from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "storage/data_locations.h"
#include "test_files.h"
#include "ui/dialogs/auto_text_rules.h"
#include "util/text.h"

namespace {

struct Lists {
    std::vector<std::string> texts, files;
};

void collect(void* context, AutoTextList list, const char* entry) {
    Lists* lists = static_cast<Lists*>(context);
    (list == AutoTextTexts ? lists->texts : lists->files).push_back(entry);
}

Lists parse(const std::string& bytes) {
    Lists lists;
    AutoTextReader reader;
    feedAutoText(reader, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), collect,
                 &lists);
    return lists;
}

using Entries = std::vector<std::string>;

TEST(AutoText, LineEnds) {
    EXPECT_EQ(parse("Wake up\r\nTea time\r\n").texts, (Entries{"Wake up", "Tea time"}));
    EXPECT_EQ(parse("Wake up\nTea time\n").texts, Entries{}) << "line feeds alone end nothing";
    EXPECT_EQ(parse("Wake up\rTea time").texts, Entries{"Wake up"}) << "no final CR: dropped";
    EXPECT_EQ(parse("Wa\nke\r").texts, Entries{"Wake"}) << "a line feed inside a line is dropped";
    EXPECT_EQ(parse(std::string("ab\0c\r\0\0\0\r", 9)).texts, Entries{"abc"})
        << "zero bytes are no text: no entry cut short, none made of them";
}

// The sample installed beside the program: each line without a comment or
// section mark is an entry of the section above it. Its line ends must be
// carriage return and line feed; a checkout that made them line feeds alone
// would ship a file that gives no entry at all.
TEST(AutoText, TheShippedSampleGivesEveryEntryLineToItsList) {
    const auto bytes = readFileBytes(std::string(TOCKWISE_SOURCE_DIR) + "/packaging/TokAuto.txt");
    ASSERT_TRUE(bytes);
    Lists expected;
    Entries* section = &expected.texts;
    size_t start = 0;
    for (size_t end; (end = bytes->find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = bytes->substr(start, end - start);
        if (line.find('#') != std::string::npos) continue;
        if (line.rfind("*Texts", 0) == 0) section = &expected.texts;
        if (line.rfind("*Files", 0) == 0) section = &expected.files;
        if (line.find('*') == std::string::npos) section->push_back(line);
    }
    EXPECT_EQ(start, bytes->size()) << "the last line ends with CR LF";
    const Lists l = parse(*bytes);
    EXPECT_FALSE(l.texts.empty());
    EXPECT_FALSE(l.files.empty());
    EXPECT_EQ(l.texts, expected.texts);
    EXPECT_EQ(l.files, expected.files);
}

TEST(AutoText, HeadersSelectByTheirFirstThreeLetters) {
    const Lists l = parse("Before\r*Files\rC:\\a.wav\r*TEXT\rText again\r*Other\rStill text\r");
    EXPECT_EQ(l.texts, (Entries{"Before", "Text again", "Still text"}));
    EXPECT_EQ(l.files, Entries{"C:\\a.wav"});
    EXPECT_EQ(parse("* Files\rC:\\b.wav\r").texts, Entries{"C:\\b.wav"})
        << "with a space the first three characters are \" Fi\"";
    EXPECT_EQ(parse("Fil*es\rC:\\c.wav\r").files, Entries{"C:\\c.wav"})
        << "the * may stand anywhere";
}

TEST(AutoText, CommentsShortLinesAndMarksInsideEntries) {
    const Lists l = parse("# note\rab\rabc\rPay # rent\rLunch*break\rafter header\r");
    // "Lunch*break" is a header ("lun", no list) and "after header" an entry.
    EXPECT_EQ(l.texts, (Entries{"abc", "after header"}));
    // A line with both marks is a header whose comment flag skips the next line.
    EXPECT_EQ(parse("#*files\rskipped\rkept one\r").files, Entries{"kept one"});
}

TEST(AutoText, LongLinesAreCut) {
    const Lists l = parse(std::string(700, 'x') + "\r");
    ASSERT_EQ(l.texts.size(), 1u);
    EXPECT_EQ(l.texts[0].size(), kAutoTextLineMax);
}

TEST(AutoText, TheDataDirectoryComesBeforeTheProgramDirectory) {
    resetFakePlatform();
    TempDirectory data("autotext-data"), program("autotext-program");
    ASSERT_TRUE(data.ok() && program.ok());
    copyText(data.program().c_str(), dataLocations.dataDirectory);
    copyText(program.program().c_str(), dataLocations.programDirectory);

    Lists lists;
    EXPECT_FALSE(loadAutoText(collect, &lists)) << "no file anywhere: empty lists";

    ASSERT_TRUE(writeFileBytes(program.host() + kAutoTextFileName, "From program\r"));
    EXPECT_TRUE(loadAutoText(collect, &lists));
    EXPECT_EQ(lists.texts, Entries{"From program"});

    ASSERT_TRUE(writeFileBytes(data.host() + kAutoTextFileName, "From data\r"));
    lists = {};
    EXPECT_TRUE(loadAutoText(collect, &lists));
    EXPECT_EQ(lists.texts, Entries{"From data"});
    dataLocations.dataDirectory[0] = dataLocations.programDirectory[0] = '\0';
}

}  // namespace
