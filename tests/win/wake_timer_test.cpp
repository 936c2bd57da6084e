// The real wake timer: set through the scheduler's hook, read back from the
// system, cancelled.
#include "platform/wake_timer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/clock.h"
#include "platform/system_clock.h"
#include "schedule/wake_for_alarms.h"
#include "storage/extra_settings.h"

namespace {

TEST(WakeTimerWin, TheSystemTimerHoldsTheAlarmsMomentUntilCancelled) {
    extraSettings.wakeForAlarms = true;
    const TimeValue inAnHour = localNowValue() + kTimeHour;
    TimeValue utcNow = 0;
    ASSERT_TRUE(civilToTime(platformUtcTime(), &utcNow));
    followScheduleWithWakeTimer(true, inAnHour);
    TimeValue due = 0;
    ASSERT_TRUE(platformWakeTimerDue(&due));
    const int64_t offBy = static_cast<int64_t>(due) - static_cast<int64_t>(utcNow + kTimeHour);
    EXPECT_LT(offBy < 0 ? -offBy : offBy, static_cast<int64_t>(5 * kTimeSecond)) << offBy;

    cancelWakeTimer();
    EXPECT_FALSE(platformWakeTimerDue(&due));
    // Off: the scheduler's hook sets nothing.
    extraSettings.wakeForAlarms = false;
    followScheduleWithWakeTimer(true, inAnHour);
    EXPECT_FALSE(platformWakeTimerDue(&due));
}

}  // namespace
