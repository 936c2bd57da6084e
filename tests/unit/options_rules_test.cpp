#include "ui/options/options_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
    const std::string deep = "C:\\" + std::string(590, 'd') + "\\";
    EXPECT_FALSE(autoStartCommand(deep.c_str(), command, sizeof command));
    EXPECT_STREQ(command, "unchanged");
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
    EXPECT_EQ(templateSlotForEditing(StatusInstantTemplate, &isNew), 1);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(recordFile.capacity, 10u);

    int32_t slot = templateSlotForEditing(StatusNormalTemplate, &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(recordFile.capacity, 20u);  // grown although slots were free
    ASSERT_GE(slot, 0);
    EXPECT_EQ(getStatus(slot), StatusNormalTemplate);
    EXPECT_STREQ(errorTrace, "");
    closeFile(recordFile.file);
}

TEST(TemplateSlot, NoSlotRecordsErrorZero) {
    resetProgramState();  // no database open: nothing can be allocated
    bool isNew = true;
    EXPECT_EQ(templateSlotForEditing(StatusNormalTemplate, &isNew), -1);
    EXPECT_FALSE(isNew);
    EXPECT_STREQ(errorTrace, "0");
}
