#include "schedule/resume_point.h"

#include <gtest/gtest.h>

#include "program_state.h"
#include "schedule/scheduler_state.h"
#include "storage/settings.h"

namespace {

TEST(ResumePoint, OnlyAHeldBackAlarmOutsideNormalOperationMovesTheScanTime) {
    struct Case {
        int state;
        uint64_t resumeFrom;
        uint64_t kept;
    };
    // A zero resume time (no exclusion zone episode in this run) is never
    // kept: it would replay every past alarm at the next start.
    const Case cases[] = {
        {Normal, 500, 1000},    {Deferring, 500, 500},  {Resuming, 500, 500},
        {CatchingUp, 500, 500}, {StartingUp, 500, 500}, {RefugeeCheck, 500, 500},
        {StartingUp, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " resume " << c.resumeFrom);
        resetProgramState();
        settings.lastScanTime = 1000;
        scheduler.state = c.state;
        scheduler.resumeFromTime = c.resumeFrom;
        keepResumePointForNextStart();
        EXPECT_EQ(settings.lastScanTime, c.kept);
    }
    resetProgramState();
}

}  // namespace
