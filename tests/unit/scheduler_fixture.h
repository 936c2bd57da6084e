#pragma once
// The simulated scheduler over a fresh database: the common ground of the
// tests that start the program at a moment and let simulated time run.
#include <gtest/gtest.h>

#include <vector>

#include "fake_scheduler.h"
#include "schedule/resume_point.h"
#include "schedule/scheduler_state.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "util/user_interface.h"

class SchedulerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSchedulerSim();
        ASSERT_TRUE(openSimDatabase(dir));
    }
    void TearDown() override { closeFile(recordFile.file); }

    // The program starts at `now`; the previous run ended at lastScan.
    void start(TimeValue now, TimeValue lastScan) {
        setFakeTime(now);
        settings.lastScanTime = lastScan;
        resumeAtLastRun();
        scheduler.state = StartingUp;
        uiSetTimer(RescanTimer, 2000);
    }
    // Started a while ago and caught up: normal operation from `now`.
    void running(TimeValue now) {
        start(now, now);
        runUntil(now + 2100 * 10'000);
        ASSERT_EQ(scheduler.state, Normal);
    }
    // A case of a table on a simulation and a database of its own, in caseDir.
    void startCase(const TempDirectory& caseDir) {
        closeFile(recordFile.file);
        resetSchedulerSim();
        ASSERT_TRUE(openSimDatabase(caseDir));
    }
    // Slots handed over, in order.
    std::vector<int32_t> handed() const {
        std::vector<int32_t> slots;
        for (const HandOver& h : sim.handOvers) slots.push_back(h.slot);
        return slots;
    }

    TempDirectory dir{"tockwise-scan"};
};
