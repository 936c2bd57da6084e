/*
 * Checks the rules behind the options dialog that need no window: the auto-start command, the slot
 * in which a template is edited, and the tables that tie controls to settings. The table tests
 * walk every row of every page, first for clashes between rows and then by writing values through
 * each row. Program state is global, so the tests that touch it reset it first.
 */
#include "ui/options/options_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data_files.h"
#include "program_state.h"
#include "storage/record_file.h"
#include "test_files.h"
#include "util/error_trace.h"

TEST(AutoStartCommand, QuotesTheProgramPathAndAsksToStartHidden) {
    char command[700];
    ASSERT_TRUE(autoStartCommand("C:\\Program Files\\Tockwise\\", command, sizeof command));
    EXPECT_STREQ(command, "\"C:\\Program Files\\Tockwise\\Tockwise.exe\" /q");

    // A path that does not fit whole is never written cut.
    std::strcpy(command, "unchanged");
    // The folder has 594 characters and the whole command would have 611, which fits the 700 byte
    // buffer. The refusal therefore comes from a limit inside autoStartCommand, not from the size
    // passed in.
    const std::string deep = "C:\\" + std::string(590, 'd') + "\\";
    EXPECT_FALSE(autoStartCommand(deep.c_str(), command, sizeof command));
    EXPECT_STREQ(command, "unchanged");
    // Quotes, path and switch need 29 characters and a terminator, so 20 bytes are too few and the
    // buffer must keep its old text.
    EXPECT_FALSE(autoStartCommand("C:\\Tockwise\\", command, 20));
    EXPECT_STREQ(command, "unchanged");
}

TEST(TemplateSlot, ExistingTemplateOrANewSlotAfterGrowingTheFile) {
    resetProgramState();
    TempDirectory dir("tockwise-template");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(
        openAlarmDatabase(dir.host() + "sTokAlm.dat", {{}, {.status = StatusInstantTemplate}}));
    bool isNew = true;
    // The instant template is already in slot 1, so it is reused: the flag that began as true is
    // cleared and the file keeps its ten slots.
    EXPECT_EQ(templateSlotForEditing(StatusInstantTemplate, &isNew), 1);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(recordFile.capacity, 10u);

    int32_t slot = templateSlotForEditing(StatusNormalTemplate, &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(recordFile.capacity, 20u);  // grown although slots were free
    ASSERT_GE(slot, 0);
    EXPECT_EQ(getStatus(slot), StatusNormalTemplate);
    EXPECT_STREQ(errorTrace.codes, "");
    closeFile(recordFile.file);
}

TEST(TemplateSlot, NoSlotRecordsErrorZero) {
    resetProgramState();  // no database open: nothing can be allocated
    // Starting from true shows that the failing path writes the flag too, instead of leaving the
    // caller's value.
    bool isNew = true;
    EXPECT_EQ(templateSlotForEditing(StatusNormalTemplate, &isNew), -1);
    EXPECT_FALSE(isNew);
    EXPECT_STREQ(errorTrace.codes, "0");
}

namespace {
// A half-open byte range inside Settings: begin belongs to the field, end is the first byte after
// it.
struct FieldRange {
    size_t begin;
    size_t end;
};
// The id must belong to rows, since the result of the search is dereferenced at once.
const OptionRow& rowFor(std::span<const OptionRow> rows, int id) {
    return *std::find_if(rows.begin(), rows.end(),
                         [&](const OptionRow& row) { return row.id == id; });
}
}  // namespace

// Two rows on one control, or two rows over one field (a page left later
// would store its stale control over the other), are a slip of the tables.
TEST(OptionsPages, EachRowHasItsOwnControlAndFieldOfTheRightWidth) {
    // Fields and flags are gathered across all pages, because two pages must not share one either.
    // Control ids start afresh with each page.
    std::vector<FieldRange> fields;
    std::vector<bool ExtraSettings::*> flags;
    for (size_t page = 0; page < std::size(kOptionsPages); ++page) {
        std::vector<int> ids;
        for (const OptionRow& row : kOptionsPages[page]) {
            SCOPED_TRACE(testing::Message() << "page " << page << ", control " << row.id);
            EXPECT_EQ(std::count(ids.begin(), ids.end(), row.id), 0);
            ids.push_back(row.id);
            EXPECT_TRUE(row.tip && *row.tip);
            const OptionField& field = row.field;
            switch (row.kind) {
                case OptionKind::Check:
                    // A check box is tied either to a bool of extraSettings through a member
                    // pointer or to a four byte number in Settings.
                    EXPECT_TRUE(field.flag || field.width == sizeof(uint32_t));
                    break;
                case OptionKind::Choice:
                    EXPECT_EQ(field.width, sizeof(uint32_t));
                    EXPECT_GT(row.entries.count, 0u);
                    break;
                case OptionKind::DateTime:
                case OptionKind::TimeOfDay:
                    EXPECT_EQ(field.width, sizeof(TimeValue));
                    break;
                case OptionKind::Text:
                    EXPECT_GT(field.width, 1u);
                    break;
                case OptionKind::Command:
                    EXPECT_EQ(field.width, 0u);
                    EXPECT_FALSE(field.flag);
                    break;
            }
            if (field.flag) {
                EXPECT_EQ(field.width, 0u);
                EXPECT_EQ(std::count(flags.begin(), flags.end(), field.flag), 0);
                flags.push_back(field.flag);
            }
            // Rows without bytes in Settings, such as flags and commands, have no range to
            // compare.
            if (field.width == 0) continue;
            EXPECT_LE(field.offset + field.width, sizeof(Settings));
            // Ranges that merely touch are fine: bytes 8 to 12 and 12 to 16 share nothing, as the
            // end is exclusive.
            for (const FieldRange& other : fields)
                EXPECT_TRUE(field.offset >= other.end || field.offset + field.width <= other.begin)
                    << "overlaps the field at " << other.begin;
            fields.push_back({field.offset, field.offset + field.width});
        }
    }
}

// Each row reads and writes its own member of the packed record, whatever
// its alignment there, and the wake box its flag of extraSettings.
TEST(OptionsPages, RowsReadAndWriteTheirOwnMember) {
    resetProgramState();
    extraSettings.wakeForAlarms = false;
    for (const auto& page : kOptionsPages)
        for (const OptionRow& row : page) {
            if (row.kind == OptionKind::Command || row.kind == OptionKind::Text) continue;
            SCOPED_TRACE(testing::Message() << "control " << row.id);
            const Settings before = settings;
            // Eight different bytes reveal a wrong width or order: a four byte field must give
            // back 0x05060708, an eight byte one the whole value.
            const uint64_t value = row.kind == OptionKind::Check ? 1 : 0x0102030405060708ull;
            setOptionValue(row, value);
            const uint64_t expected =
                row.field.width == sizeof(uint32_t) ? value & 0xffffffffu : value;
            EXPECT_EQ(optionValue(row), expected);
            // Nothing but the row's own bytes changed.
            const auto* now = reinterpret_cast<const unsigned char*>(&settings);
            const auto* was = reinterpret_cast<const unsigned char*>(&before);
            // A flag row has width 0, so the two comparisons below cover the whole record and show
            // that Settings was not touched.
            const size_t end = row.field.offset + row.field.width;
            EXPECT_EQ(std::memcmp(now, was, row.field.offset), 0);
            EXPECT_EQ(std::memcmp(now + end, was + end, sizeof(Settings) - end), 0);
            setOptionValue(row, 0);
            EXPECT_EQ(optionValue(row), 0u);
        }
    // The loop would not notice a row that writes and reads the same wrong member, so a few rows
    // are also checked against members named here.
    extraSettings.wakeForAlarms = true;
    EXPECT_EQ(optionValue(rowFor(kMiscOptions, IDC_OPT_WAKE)), 1u);
    settings.preferredServer = 3;
    EXPECT_EQ(optionValue(rowFor(kTimeSyncOptions, IDC_OPT_PREFERRED_SERVER)), 3u);
    EXPECT_EQ(optionText(rowFor(kTimeSyncOptions, IDC_OPT_SERVER_FIRST + 2)),
              settings.timeServers[2]);
    EXPECT_EQ(optionText(rowFor(kFilesOptions, IDC_OPT_DATABASE_PATH)), settings.alarmDatabasePath);
}
