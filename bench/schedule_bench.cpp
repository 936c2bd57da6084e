// Scheduler cost against the floor of reading every alarm once:
//  - nextOccurrence of an every-second alarm a day and 30 years behind:
//    the same constant time (division, not stepping);
//  - with 65,535 alarms in use, one scanAlarms and one fillAlarmList for
//    view 0 (500 rows) against one bulk read of the whole record area, and
//    one fillAlarmList for view 1 (every alarm a row).
// The ratios are printed after the runs, from the fastest repetition of each
// (--benchmark_repetitions=N); the "ratio" counters of the paired runs time
// the operation and the floor in turn, which holds up best on a busy machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data_files.h"
#include "fake_platform.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "program_state.h"
#include "schedule/alarm_list.h"
#include "schedule/alarm_scan.h"
#include "schedule/next_occurrence.h"
#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"

namespace {

constexpr uint32_t kAlarms = 65535;

void BM_NextOccurrenceEverySecond(benchmark::State& state) {
    const TimeValue now = localNowValue();
    const TimeValue behind = static_cast<TimeValue>(state.range(0)) * kTimeDay + 1234567;
    const RepeatRule rule{RepeatEvery, 1, UnitSeconds, 0};
    for (auto _ : state) {
        TimeValue next;
        benchmark::DoNotOptimize(nextOccurrence(rule, now - behind, now, Normal, &next));
        benchmark::DoNotOptimize(next);
    }
}
BENCHMARK(BM_NextOccurrenceEverySecond)->Arg(1)->Arg(30 * 365);

// The floor: the record area read once, 1 MiB at a time, as the engine reads.
void bulkReadAllSlots() {
    static std::unique_ptr<uint8_t[]> buffer(new uint8_t[1 << 20]);
    const uint64_t begin = recordFile.recordAreaOffset;
    const uint64_t end = begin + uint64_t{recordFile.capacity} * recordFile.recordSize;
    for (uint64_t at = begin; at < end; at += 1 << 20) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(1 << 20, end - at));
        benchmark::DoNotOptimize(fileRead(recordFile.file, at, buffer.get(), n));
    }
    benchmark::ClobberMemory();
}

void BM_BulkReadAllSlots(benchmark::State& state) {
    for (auto _ : state) bulkReadAllSlots();
}

void scanOnce() {
    scheduler.state = Normal;
    settings.lastScanTime = localNowValue();
    benchmark::DoNotOptimize(scanAlarms());
}

void fillOnce() {
    settings.currentView = 0;
    int rows = 0;
    fillAlarmList([](void* count, int, const AlarmRow&) { ++*static_cast<int*>(count); }, &rows);
    if (rows != kMaxNextAlarmRows) std::abort();
}

// View All: a row for every alarm, each kept as the window keeps its rows
// (its texts end to end), so that the texts are made and read.
void fillAllOnce() {
    settings.currentView = 1;
    static std::vector<char> texts;
    texts.clear();
    fillAlarmList(
        [](void*, int, const AlarmRow& row) {
            for (const char* text : row.text)
                texts.insert(texts.end(), text, text + std::strlen(text) + 1);
        },
        nullptr);
    if (texts.size() < kAlarms * 8u) std::abort();
}

// The operation and the floor in turn, so that the ratio holds while the
// machine's speed drifts: "ratio" is the operation's time over the floor's.
template <void (*Operation)()>
void pairedWithTheFloor(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double operation = 0, floor = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Operation();
        const auto t1 = Clock::now();
        bulkReadAllSlots();
        const auto t2 = Clock::now();
        operation += std::chrono::duration<double>(t1 - t0).count();
        floor += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = floor > 0 ? operation / floor : 0;
}
void BM_ScanVsBulkRead(benchmark::State& state) { pairedWithTheFloor<scanOnce>(state); }
void BM_FillView0VsBulkRead(benchmark::State& state) { pairedWithTheFloor<fillOnce>(state); }

void BM_ScanAlarms(benchmark::State& state) {
    for (auto _ : state) scanOnce();
}

void BM_FillAlarmListView0(benchmark::State& state) {
    for (auto _ : state) fillOnce();
}

void BM_FillAlarmListView1(benchmark::State& state) {
    for (auto _ : state) fillAllOnce();
}

BENCHMARK(BM_BulkReadAllSlots)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanAlarms)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillAlarmListView0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillAlarmListView1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanVsBulkRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillView0VsBulkRead)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        // The fastest repetition: this machine is shared, and noise only adds.
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            auto [it, added] = times.emplace(run.benchmark_name(), run.GetAdjustedRealTime());
            if (!added && run.GetAdjustedRealTime() < it->second)
                it->second = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// 65,535 enabled alarms of every repeat type over the coming month.
bool makeDatabase(const TempDirectory& scratch) {
    std::mt19937 random(7);
    const TimeValue now = localNowValue();
    std::vector<AlarmSpec> alarms(kAlarms);
    for (AlarmSpec& a : alarms) {
        a.repeatType = random() % 5;
        a.time = now + kTimeMinute + random() % (30 * 86400) * kTimeSecond;
        a.repeatInterval = 1 + random() % 10;
        a.repeatUnit = random() % 7;
        a.weekDays[random() % 7] = 1;
        a.text = "alarm " + std::to_string(random());
        a.action = random() % 18;
    }
    std::snprintf(dataLocations.dataDirectory, sizeof dataLocations.dataDirectory, "%s",
                  scratch.program().c_str());
    return openAlarmDatabase(scratch.host() + "sTokAlm.dat", alarms, kAlarms);
}

}  // namespace

// "--make-data HOSTDIR WINDIR COUNT": only writes the data files of a
// later run (settings with their defaults, WINDIR the folder as the program
// sees it) and a database of COUNT alarms over the coming month, for the
// idle measurement of the program under Wine.
int makeDataOnly(const std::string& hostDir, const char* windowsDir, int count) {
    // The files are for a real run: the fake clock gets the real local time.
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    CivilTime real{static_cast<uint16_t>(local.tm_year + 1900),
                   static_cast<uint16_t>(local.tm_mon + 1),
                   0,
                   static_cast<uint16_t>(local.tm_mday),
                   static_cast<uint16_t>(local.tm_hour),
                   static_cast<uint16_t>(local.tm_min),
                   static_cast<uint16_t>(local.tm_sec),
                   0};
    TimeValue realNow = 0;
    civilToTime(real, &realNow);
    setFakeTime(realNow);
    std::mt19937 random(11);
    const TimeValue now = localNowValue();
    std::vector<AlarmSpec> alarms(static_cast<size_t>(count));
    for (AlarmSpec& a : alarms) {
        a.repeatType = RepeatEvery;
        a.time = now + kTimeHour + random() % (30 * 86400) * kTimeSecond;
        a.repeatInterval = 1 + random() % 10;
        a.repeatUnit = UnitDays;
        a.action = ActionWindowOnly;
        a.text = "alarm " + std::to_string(random());
    }
    std::snprintf(dataLocations.dataDirectory, sizeof dataLocations.dataDirectory, "%s",
                  windowsDir);
    applyDefaults();
    return makeAlarmDatabase(hostDir + "sTokAlm.dat", alarms) &&
                   makeSettingsFile(hostDir + "dTokAlm.dat", settings)
               ? 0
               : 1;
}

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--make-data")
        return makeDataOnly(argv[2], argv[3], std::atoi(argv[4]));
    benchmark::Initialize(&argc, argv);
    resetProgramState();
    settings.alarmsEnabled = 1;
    TempDirectory scratch("schedule-bench");
    if (!scratch.ok() || !makeDatabase(scratch)) {
        std::fprintf(stderr, "cannot make the benchmark database\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Ratios only: the goals are in docs/performance.md.
    auto ratio = [&](const char* what, const char* base, const char* unit) {
        auto a = reporter.times.find(what), b = reporter.times.find(base);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) return;
        std::printf("%-42s %6.2fx %s\n", what, a->second / b->second, unit);
    };
    std::printf("\n");
    ratio("BM_NextOccurrenceEverySecond/10950", "BM_NextOccurrenceEverySecond/1",
          "one a day behind");
    ratio("BM_ScanAlarms/real_time", "BM_BulkReadAllSlots/real_time", "one bulk read");
    ratio("BM_FillAlarmListView0/real_time", "BM_BulkReadAllSlots/real_time", "one bulk read");
    closeFile(recordFile.file);
    benchmark::Shutdown();
    return 0;
}
