#include "program_state.h"

#include <gtest/gtest.h>

#include "actions/notification.h"
#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
#include "ui/presentation/view_paint_rules.h"

namespace {

// What one test leaves in the held slots and counters must not reach the
// next: a slot left held would open the editor on it or keep "/r" waiting.
TEST(ProgramState, ResetLeavesNoHeldSlotOrCounterOfTheLastTest) {
    currentSlot = 3;
    notificationEditSlot = 2;
    scheduler.dueRecord = 4;
    uptimeSeconds = UptimeCounter{.lastReading = 500, .wraps = 1};

    resetProgramState();

    EXPECT_TRUE(currentSlot.gone());
    EXPECT_TRUE(notificationEditSlot.gone());
    EXPECT_TRUE(scheduler.dueRecord.gone());
    EXPECT_EQ(uptimeSeconds.lastReading, 0u);
    EXPECT_EQ(uptimeSeconds.wraps, 0u);
}

}  // namespace
