#pragma once
// A fresh alarm database and data directory in a scratch folder, with the
// fakes reset: the common ground of the alarm-execution tests.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fake_os_actions.h"
#include "fake_platform.h"
#include "platform/clock.h"
#include "program_state.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "util/error_trace.h"
#include "util/text.h"

// Tests name only the fields they care about ({.action = ..., .target = ...});
// the rest keep the defaults below.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

struct TestAlarm {
    uint32_t action = ActionWindowOnly;
    uint32_t repeatType = RepeatJustOnce;
    uint32_t flags = 0;
    uint32_t repeatSound = 0;
    uint32_t warnOrCutoff = 0;
    uint32_t repeatInterval = 0;
    uint32_t repeatUnit = 0;
    std::string text = "Tea";
    std::string target;
    std::string parameters;
};

class AlarmFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        ASSERT_TRUE(tmp.ok());
        copyText(tmp.program().c_str(), dataDirectory);
        copyText((tmp.program() + "sTokAlm.dat").c_str(), currentDatabasePath);
        ASSERT_TRUE(createAlarmSchema());
    }
    void TearDown() override { closeFile(recordFile.file); }

    // A new alarm slot holding a.
    int32_t addTestAlarm(const TestAlarm& a) {
        int32_t slot = allocateRecord();
        EXPECT_GE(slot, 0);
        writeNewAlarmDefaults(slot, localNowValue());
        writeNumber(slot, FieldAction, a.action);
        writeNumber(slot, FieldRepeatType, a.repeatType);
        writeNumber(slot, FieldFlags, a.flags);
        writeNumber(slot, FieldRepeatSound, a.repeatSound);
        writeNumber(slot, FieldWarnOrCutoff, a.warnOrCutoff);
        writeNumber(slot, FieldRepeatInterval, a.repeatInterval);
        writeNumber(slot, FieldRepeatUnit, a.repeatUnit);
        writeText(slot, FieldAlarmText, a.text.c_str());
        writeText(slot, FieldTarget, a.target.c_str());
        writeText(slot, FieldRunParameters, a.parameters.c_str());
        return slot;
    }

    // The messages of the event log, without their stamps.
    std::vector<std::string> logMessages() const {
        std::vector<std::string> out;
        auto bytes = readFileBytes(tmp.host() + "dLog.txt");
        if (!bytes) return out;
        std::istringstream in(*bytes);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            size_t mark = line.find(" : ");
            if (mark != std::string::npos) out.push_back(line.substr(mark + 3));
        }
        return out;
    }

    TempDirectory tmp{"tockwise-actions"};
};
