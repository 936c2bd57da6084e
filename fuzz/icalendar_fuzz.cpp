// Any bytes as a calendar file: the import either fails with a message and
// no alarms, or every alarm it gives has texts within their fields and a time
// a time value can hold; and what it gives exports and reads back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "schedule/icalendar.h"
#include "storage/alarm_record.h"

namespace {
bool localFromUtc(TimeValue utc, TimeValue* local) {
    *local = utc + kTimeHour;
    return utc < (TimeValue{1} << 62);
}
std::string same(std::string_view text) { return std::string(text); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CalendarContext context;
    context.localNow = 134'423'000'000'000'000;  // December 2026
    context.utcNow = context.localNow - kTimeHour;
    context.localFromUtc = localFromUtc;
    context.toUtf8 = same;
    context.fromUtf8 = same;
    const CalendarImport r =
        importCalendar(std::string_view(reinterpret_cast<const char*>(data), size), context);
    if (!r.ok) {
        if (!r.alarms.empty() || r.error.empty()) std::abort();
        return 0;
    }
    for (const AlarmValues& a : r.alarms) {
        if (a.text.size() > kAlarmTextMaxLength || a.target.size() > kTargetMaxLength ||
            a.parameters.size() > kRunParametersMaxLength)
            std::abort();
        CivilTime c;
        if (!timeToCivil(a.time, &c)) std::abort();
    }
    size_t skipped = 0;
    const CalendarImport back =
        importCalendar(exportCalendar(r.alarms, context, &skipped), context);
    if (!back.ok || back.alarms.size() + skipped != r.alarms.size()) std::abort();
    if (skipped == 0 && back.alarms != r.alarms) std::abort();
    return 0;
}
