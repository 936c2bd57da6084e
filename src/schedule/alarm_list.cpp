// The list rows. Views 0, 1 and 4 take their rows from one bulk read of
// the alarms in use (the clock tick's refresh from the scan's own), views 0
// and 4 with one sort instead of one full pass per row; view 2 is one pass.
#include "schedule/alarm_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/locale.h"
#include "schedule/alarm_snapshot.h"
#include "schedule/scheduler_state.h"
#include "schedule/window_state.h"
#include "storage/alarm_record.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "util/text.h"
#include "util/user_interface.h"

namespace {

constexpr uint32_t kSortFields[kAlarmColumns] = {0,
                                                 FieldAction,
                                                 FieldTimeLow,
                                                 FieldTimeHigh,
                                                 FieldAlarmText,
                                                 FieldRepeatType,
                                                 FieldEnabled,
                                                 FieldTarget};

// An alarm of the next rows: its place among the alarms in use, and where
// its slot's bytes are kept.
struct Candidate {
    TimeValue time;
    int32_t slot;
    int32_t ordinal;
    size_t buffer;
    bool hasBytes;
};

// The locale's texts already made in one fill: alarms share days and times
// of day, and each text is a system call (about a microsecond under Wine,
// twice a row). Direct-mapped: a key that meets another's entry replaces it.
class FormatCache {
  public:
    explicit FormatCache(size_t entries) : entries_(entries) {}

    // The text of key, made by format(out, size) when it is not held.
    template <typename Format>
    void text(uint32_t key, char* out, size_t size, Format format) {
        Entry& e = entries_[key % entries_.size()];
        if (e.held && e.key == key) {
            copyText(e.text, out, size);
            return;
        }
        format(out, size);
        e.held = std::strlen(out) < sizeof e.text;  // a longer one is made each time
        if (e.held) {
            e.key = key;
            copyText(out, e.text, sizeof e.text);
        }
    }

  private:
    struct Entry {
        uint32_t key = 0;
        bool held = false;
        char text[64] = {};
    };
    std::vector<Entry> entries_;
};

// timeToCivil refuses a time whose top bit is set.
bool civilTimeExists(TimeValue time) { return (time >> 63) == 0; }

// What every row of one fill shares: the field places, now, today and
// tomorrow, the texts made so far.
struct RowMaker {
    FieldPlace action = fieldPlace(FieldAction), type = fieldPlace(FieldRepeatType),
               enabled = fieldPlace(FieldEnabled), text = fieldPlace(FieldAlarmText),
               target = fieldPlace(FieldTarget);
    TimeValue now = localNowValue();
    // Day numbers (days since 1601); no day has the numbers left for none.
    uint64_t todayNumber = UINT64_MAX, tomorrowNumber = UINT64_MAX - 1;
    int view = static_cast<int>(settings.currentView);
    FormatCache times{4096}, dates{512};

    RowMaker() {
        if (civilTimeExists(now)) todayNumber = now / kTimeDay;
        if (civilTimeExists(now + kTimeDay)) tomorrowNumber = (now + kTimeDay) / kTimeDay;
    }

    // Columns 2 and 3. Their texts depend on the time of day and on the day
    // alone, so a time is broken down into its calendar parts (ten 64-bit
    // divisions) only when a text is made: 65,535 rows share a few days.
    // Keyed as the texts are made: the second of the day; the day number
    // plus one, 0 for a time with no calendar date (made as such).
    void timeAndDate(TimeValue time, char* timeText, char* dateText) {
        if (!civilTimeExists(time)) {
            const CivilTime none{};
            times.text(0, timeText, kAlarmColumnSize,
                       [&](char* out, size_t size) { platformFormatUserTime(none, out, size); });
            dates.text(0, dateText, kAlarmColumnSize,
                       [&](char* out, size_t size) { platformFormatShortDate(none, out, size); });
            return;
        }
        CivilTime c{};
        bool broken = false;
        const auto civil = [&]() -> const CivilTime& {
            if (!broken) broken = timeToCivil(time, &c);
            return c;
        };
        const uint64_t day = time / kTimeDay;
        times.text(static_cast<uint32_t>(time % kTimeDay / kTimeSecond), timeText, kAlarmColumnSize,
                   [&](char* out, size_t size) { platformFormatUserTime(civil(), out, size); });
        if (day == todayNumber)
            copyText("Today", dateText, kAlarmColumnSize);
        else if (day == tomorrowNumber)
            copyText("Tomorrow", dateText, kAlarmColumnSize);
        else
            dates.text(
                static_cast<uint32_t>(day + 1), dateText, kAlarmColumnSize,
                [&](char* out, size_t size) { platformFormatShortDate(civil(), out, size); });
    }

    // addAlarmRow: number is the slot (view 2) or the ordinal.
    void make(int32_t slot, const uint8_t* bytes, int32_t number, TimeValue time, AlarmRow* row) {
        // Every column is written or left empty; the bytes past each text
        // are never read, so the 2.4 KB row is not cleared whole.
        row->slot = slot;
        for (char* column : row->text) column[0] = 0;
        formatDecimal(number, row->text[0], kAlarmColumnSize);
        const uint32_t a = numberAt(slot, bytes, action);
        copyText(actionShortName(a), row->text[1], kAlarmColumnSize);
        timeAndDate(time, row->text[2], row->text[3]);
        textAt(slot, bytes, text, row->text[4], kAlarmColumnSize);
        copyText(repeatShortName(numberAt(slot, bytes, type)), row->text[5], kAlarmColumnSize);
        const char* status = numberAt(slot, bytes, enabled) == 0 ? "Off"
                             : view == ViewAll && time < now     ? "Past"
                                                                 : "On";
        copyText(status, row->text[6], kAlarmColumnSize);
        if (actionInfo(a).has(ListShowsTarget))
            textAt(slot, bytes, target, row->text[7], kAlarmColumnSize);
    }
};

void explanatoryRow(AlarmRowSink sink, void* context, const char* text) {
    AlarmRow row;
    copyText(text, row.text[4], kAlarmColumnSize);
    sink(context, 0, row);
}

// Views 0 and 4: the first rows of the alarms due after now, in time order,
// ties in slot order. The earliest ones are kept with their slots' bytes as
// the snapshot's one bulk read passes them, so no row reads the file again.
class NextAlarms {
  public:
    explicit NextAlarms(TimeValue now) : now_(now), slotBytes_(recordFile.recordSize) {}

    // An alarm in use, the ordinal-th in slot order.
    void offer(const AlarmEntry& e, const uint8_t* bytes, int32_t ordinal) {
        if (e.enabled != 1 || e.time <= now_ || e.time >= kNoAlarmTime) return;
        Candidate c{e.time, e.slot, ordinal, 0, bytes != nullptr};
        if (kept_.size() < kMaxNextAlarmRows) {
            c.buffer = kept_.size();
        } else {
            // A max-heap: its top is the latest kept, the one a new earlier alarm displaces.
            if (!earlier(c, kept_.front())) return;
            std::pop_heap(kept_.begin(), kept_.end(), earlier);
            c.buffer = kept_.back().buffer;
            kept_.pop_back();
        }
        if (bytes) {
            if (pool_.size() < (c.buffer + 1) * slotBytes_)
                pool_.resize((c.buffer + 1) * slotBytes_);
            std::memcpy(pool_.data() + c.buffer * slotBytes_, bytes, slotBytes_);
        }
        kept_.push_back(c);
        std::push_heap(kept_.begin(), kept_.end(), earlier);
    }

    // The kept alarms, earliest first.
    size_t count() const { return kept_.size(); }
    const Candidate& at(size_t i) const { return kept_[i]; }
    const uint8_t* bytesOf(const Candidate& c) const {
        return c.hasBytes ? pool_.data() + c.buffer * slotBytes_ : nullptr;
    }

    void sort() { std::sort_heap(kept_.begin(), kept_.end(), earlier); }

  private:
    static bool earlier(const Candidate& x, const Candidate& y) {
        return x.time != y.time ? x.time < y.time : x.slot < y.slot;
    }

    TimeValue now_;
    size_t slotBytes_;
    std::vector<Candidate> kept_;
    std::vector<uint8_t> pool_;  // kMaxNextAlarmRows slots at most
};

// The rows of views 0, 1 and 4, which are alarms in use only, from a bulk
// read that hands each of them over with its slot's bytes, in slot order:
// view 1 makes its row at once, views 0 and 4 keep the earliest for the end.
class InUseRows {
  public:
    InUseRows(AlarmRowSink sink, void* context)
        : sink_(sink), context_(context), next_(maker_.now) {}

    static void keep(void* rows, const AlarmEntry& e, const uint8_t* bytes) {
        static_cast<InUseRows*>(rows)->take(e, bytes);
    }

    // The rows kept for the end; returns how many rows there are.
    int finish() {
        if (maker_.view != ViewAll) {
            next_.sort();
            for (size_t i = 0; i < next_.count(); ++i) {
                const Candidate& c = next_.at(i);
                maker_.make(c.slot, next_.bytesOf(c), c.ordinal, c.time, &row_);
                sink_(context_, rows_++, row_);
            }
        }
        return rows_;
    }

  private:
    void take(const AlarmEntry& e, const uint8_t* bytes) {
        ++ordinal_;
        if (maker_.view == ViewAll) {
            maker_.make(e.slot, bytes, ordinal_, e.time, &row_);
            sink_(context_, rows_++, row_);
        } else {
            next_.offer(e, bytes, ordinal_);
        }
    }

    AlarmRowSink sink_;
    void* context_;
    RowMaker maker_;
    NextAlarms next_;
    AlarmRow row_;
    int32_t ordinal_ = 0;
    int rows_ = 0;
};

bool fillsFromInUseAlarms(int view) {
    return view == ViewNextAlarms || view == ViewAll || view == ViewPreview;
}

// View 2: one pass in slot order.
int fillDeletedAlarms(AlarmRowSink sink, void* context) {
    RowMaker maker;
    const FieldPlace high = fieldPlace(FieldTimeHigh), low = fieldPlace(FieldTimeLow);
    int rows = 0;
    AlarmRow row;
    visitSlots(0, recordFile.capacity, [&](int32_t slot, uint16_t status, const uint8_t* bytes) {
        if (status != StatusDeleted) return false;
        const TimeValue time = makeTime(numberAt(slot, bytes, low), numberAt(slot, bytes, high));
        maker.make(slot, bytes, slot, time, &row);
        sink(context, rows++, row);
        return false;
    });
    return rows;
}

bool countdown(int32_t slot, char* out, size_t size, bool withText) {
    DatabaseHold hold = DatabaseHold::takeNow();
    if (!hold) {
        copyText("Alarms Being Modified", out, size);
        return false;
    }
    bool follows = false;
    if (settings.alarmsEnabled == 0) {
        copyText("Alarms Disabled", out, size);
    } else if (scheduler.alarmCount == 0 || !scheduler.alarmArmed) {
        copyText("No alarms set!", out, size);
    } else {
        const TimeValue target = slot == -1 ? scheduler.pauseEnd : readAlarmTime(slot);
        const TimeValue now = localNowValue();
        if (target > now) {
            const uint64_t seconds = (target - now) / kTimeSecond;
            if (seconds > 1) {
                formatDuration(seconds, settings.smallTimeMode != 0, out, size);
                appendText(out, size, " until ");
                if (scheduler.paused) {
                    appendText(out, size, "Alarms Resume");
                } else {
                    follows = true;
                    if (withText) {
                        char text[kAlarmTextWidth];
                        appendText(out, size, readText(slot, FieldAlarmText, text, sizeof text));
                    }
                }
            } else {
                copyText("Time has happened", out, size);
            }
        }
    }
    return follows;
}

}  // namespace

void fillAlarmList(AlarmRowSink sink, void* context) {
    const int view = static_cast<int>(settings.currentView);
    if (view == ViewLarge || view == ViewClock) return;
    if (recordFile.file == kNoFile) {
        explanatoryRow(sink, context, "Unable to open or create Database");
        return;
    }
    int rows = 0;
    if (fillsFromInUseAlarms(view)) {
        InUseRows fill(sink, context);
        AlarmSnapshot::scratch(1).read(InUseRows::keep, &fill);
        rows = fill.finish();
    } else if (view == ViewDeleted) {
        rows = fillDeletedAlarms(sink, context);
    } else {
        return;
    }
    if (rows == 0) explanatoryRow(sink, context, "No alarms set!");
}

bool alarmListRowsAreInUseAlarms() {
    return recordFile.file != kNoFile &&
           fillsFromInUseAlarms(static_cast<int>(settings.currentView));
}

bool fillAlarmListFrom(AlarmRowSink sink, void* context, const InUseAlarmsRead& read) {
    InUseRows fill(sink, context);
    if (!read(InUseRows::keep, &fill)) return false;
    if (fill.finish() == 0) explanatoryRow(sink, context, "No alarms set!");
    return true;
}

std::vector<AlarmRow> alarmListRows() {
    std::vector<AlarmRow> rows;
    fillAlarmList(
        [](void* context, int, const AlarmRow& row) {
            static_cast<std::vector<AlarmRow>*>(context)->push_back(row);
        },
        &rows);
    return rows;
}

uint32_t columnSortField(int column) {
    return column > 0 && column < kAlarmColumns ? kSortFields[column] : 0;
}

uint32_t beginListSort(int column) {
    const uint32_t field = columnSortField(column);
    if (settings.currentView != ViewAll || windowState.listSortRunning || field == 0) return 0;
    if (compactionHold.load() > 0) return 0;
    DatabaseHold hold = DatabaseHold::takeWithin3s();
    // Checked again under the flag: a dialog opens only with it held.
    if (!hold || compactionHold.load() > 0) return 0;
    uiKillTimer(AlarmTimer);
    hold.handOver();  // to runListSort
    return field;
}

namespace {

// The scheduler knows which of the alarms of its last moment it has run only
// as "those in this slot and below". A sort may put a moment's alarms in any
// order, so while some of them have run and an enabled one has still to
// (for a few seconds after an alarm, or until a pause ends), a sort could
// put that one below the others and it would never run.
bool lastMomentHalfRun() {
    const int32_t frontier = scheduler.lastExecutedRecord;
    if (frontier < 0) return false;
    AlarmSnapshot snapshot;
    snapshot.read();
    bool ran = false, toRun = false;
    for (const AlarmEntry& e : snapshot.alarms) {
        if (e.time != settings.lastScanTime) continue;
        if (e.slot <= frontier)
            ran = true;
        else if (e.enabled == 1)
            toRun = true;
    }
    return ran && toRun;
}

}  // namespace

bool runListSort(uint32_t field) {
    const bool sorts = !lastMomentHalfRun();
    if (sorts) sortByField(field);
    releaseDatabase();
    return sorts;
}

void endListSort() { uiSetTimer(RescanTimer, kSortRescanMs); }

bool sortAlarmList(int column) {
    const uint32_t field = beginListSort(column);
    if (field == 0) return false;
    const bool sorted = runListSort(field);
    endListSort();
    return sorted;
}

bool countdownText(int32_t slot, char* out, size_t size) {
    return countdown(slot, out, size, false);
}

void countdownLine(int32_t slot, char* out, size_t size) { countdown(slot, out, size, true); }

void formatDuration(uint64_t seconds, bool twoOnly, char* out, size_t size) {
    if (size) out[0] = 0;
    const uint64_t parts[4] = {seconds / 86400, seconds % 86400 / 3600, seconds % 3600 / 60,
                               seconds % 60};
    const char* const units[4] = {" Dys", " Hrs", " Mns", " Scs"};
    int written = 0;
    for (int i = 0; i < 4; ++i) {
        if (parts[i] == 0) continue;
        if (written) appendText(out, size, ", ");
        char number[24];
        std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(parts[i]));
        appendText(out, size, number);
        appendText(out, size, units[i]);
        if (++written == 2 && twoOnly) return;
    }
}
