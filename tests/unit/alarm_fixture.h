#pragma once
// A fresh alarm database and data directory in a scratch folder, with the
// fakes reset: the common ground of the alarm-execution tests.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "data_files.h"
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

class AlarmFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        ASSERT_TRUE(tmp.ok());
        copyText(tmp.program().c_str(), dataLocations.dataDirectory);
        copyText((tmp.program() + "sTokAlm.dat").c_str(), dataLocations.databasePath);
        ASSERT_TRUE(createAlarmSchema());
    }
    void TearDown() override { closeFile(recordFile.file); }

    // A new alarm slot holding a; with no time given, it is due now.
    int32_t addTestAlarm(AlarmSpec a) {
        int32_t slot = allocateRecord();
        EXPECT_GE(slot, 0);
        if (a.time == 0) a.time = localNowValue();
        writeAlarm(slot, a);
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
