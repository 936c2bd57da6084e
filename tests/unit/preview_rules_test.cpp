// The Preview side panel: bold days of the month, at most five lines for the
// selected day in time order, and what each mode leaves out.
#include "ui/presentation/preview_rules.h"

#include <gtest/gtest.h>

#include "storage/alarm_record.h"

namespace {

TimeValue at(uint16_t day, uint16_t hour, uint16_t month = 12) {
    TimeValue t = 0;
    civilToTime({2026, month, 0, day, hour, 0, 0, 0}, &t);
    return t;
}

AlarmEntry alarm(int32_t slot, TimeValue time, uint32_t flags = 0, uint32_t enabled = 1) {
    AlarmEntry e;
    e.slot = slot;
    e.time = time;
    e.flags = static_cast<uint8_t>(flags);
    e.enabled = static_cast<uint8_t>(enabled);
    return e;
}

const CivilTime kSelected{2026, 12, 0, 24, 9, 0, 0, 0};

TEST(PreviewMonth, BoldDaysStopAtTheFirstAlarmOutsideTheMonth) {
    AlarmSnapshot s;
    // Slots 2 and 4 are in January; slot 3 is off.
    s.alarms = {alarm(0, at(31, 8)), alarm(1, at(3, 8)), alarm(2, at(11, 8, 1)),
                alarm(3, at(10, 8), 0, 0), alarm(4, at(5, 8, 1))};
    const PreviewMonth m = previewMonth(s, kSelected, 2, 0);
    EXPECT_EQ(m.shownMonthMask, (1u << 30) | (1u << 2));
}

TEST(PreviewMonth, FiveLinesInTimeOrderTiesBySlot) {
    AlarmSnapshot s;
    for (int32_t slot = 0; slot < 7; ++slot) s.alarms.push_back(alarm(slot, at(24, 20 - slot)));
    s.alarms.push_back(alarm(7, at(24, 14)));  // the same time as slot 6, later slot
    const PreviewMonth m = previewMonth(s, kSelected, 2, 0);
    ASSERT_EQ(m.lines.size(), 5u);
    const int32_t expected[] = {6, 7, 5, 4, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m.lines[i].slot, expected[i]) << i;
    EXPECT_EQ(m.shownMonthMask, 1u << 23);
}

TEST(PreviewMonth, ModesChooseTheLines) {
    AlarmSnapshot s;
    s.alarms = {alarm(0, at(24, 7), AlarmFlags::Casual), alarm(1, at(24, 8)),
                alarm(2, at(24, 12), AlarmFlags::Casual)};
    auto slots = [&](uint32_t mode, TimeValue lastScan) {
        std::vector<int32_t> out;
        for (const PreviewLine& l : previewMonth(s, kSelected, mode, lastScan).lines)
            out.push_back(l.slot);
        return out;
    };
    EXPECT_EQ(slots(2, 0), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(slots(1, 0), (std::vector<int32_t>{1})) << "Important Only leaves out Casual";
    EXPECT_EQ(slots(0, at(24, 8)), (std::vector<int32_t>{2})) << "only alarms after the last scan";
}

}  // namespace
