// Record file engine cost against a plain copy of the same file:
//  - a 65,535-slot alarm file (the capacity word's ceiling) with every other
//    slot deleted: compactFile (journal and flushes included) against
//    rewriting the same record area in place with one flush, and countRecords;
//  - 10,000 alarms (every fifth of 12,500 slots deleted): sortByField on the
//    300-byte text field 15.
// The ratios are printed after the runs, then what one run of each asks of
// the files (writes, flushes, files made and moved over the database);
// what they are read against is in docs/performance.md, the one place for
// the goals.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fake_file_seam.h"
#include "platform/file.h"
#include "storage/record_file.h"
#include "test_files.h"

namespace {

const uint16_t kAlarmTypes[25] = {2, 2,  2,  2,  2, 2, 2, 2, 2, 2, 2, 2, 2,
                                  2, 13, 13, 12, 2, 2, 2, 2, 2, 2, 2, 2};
constexpr uint32_t kBigCapacity = 65535;
constexpr uint32_t kSortCapacity = 12500;

std::string scratchDir;  // program form, ends in '\\'

std::string scratchPath(const std::string& name) { return scratchDir + name; }

// An alarm file of the given capacity; slot s is in use when inUse(s), else
// deleted; field 1 holds the slot number and field 15 a random text.
template <typename InUse>
void buildAlarmFile(const std::string& name, uint32_t capacity, InUse inUse, uint32_t seed) {
    std::string path = scratchPath(name);
    createFile(kNoFile, path.c_str(), 25);
    setHeaderWord(1);
    for (uint32_t f = 1; f <= 25; ++f) setFieldType(f, kAlarmTypes[f - 1]);
    finishLayout();
    const uint64_t area = recordFile.recordAreaOffset, rs = recordFile.recordSize;
    const FileHandle file = recordFile.file;
    std::mt19937 random(seed);
    std::vector<uint8_t> slots(capacity * rs, 0);
    for (uint32_t s = 0; s < capacity; ++s) {
        uint8_t* slot = &slots[s * rs];
        slot[0] = inUse(s) ? 10 : 5;
        std::memcpy(slot + 2, &s, 4);
        int length = 5 + static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) slot[58 + i] = static_cast<uint8_t>('a' + random() % 26);
    }
    fileWrite(file, area, slots.data(), slots.size());
    const uint8_t word[2] = {static_cast<uint8_t>(capacity), static_cast<uint8_t>(capacity >> 8)};
    fileWrite(file, kCapacityOffset, word, 2);
    closeFile(file);
}

void setUp(const TempDirectory& scratch) {
    if (!scratch.ok()) std::abort();
    scratchDir = scratch.program();
    buildAlarmFile(
        "big.dat", kBigCapacity, [](uint32_t s) { return s % 2 == 0; }, 1);
    buildAlarmFile(
        "sort.dat", kSortCapacity, [](uint32_t s) { return s % 5 != 4; }, 2);
}

void copyBench(benchmark::State& state, const char* name) {
    const std::string from = scratchPath(name), to = scratchPath("copy.dat");
    for (auto _ : state) benchmark::DoNotOptimize(fileCopy(from.c_str(), to.c_str(), true));
}

// Each timed run works on a fresh copy of the untouched file.
template <typename Operation>
void onFreshCopy(benchmark::State& state, const char* name, Operation operation) {
    const std::string from = scratchPath(name), work = scratchPath("work.dat");
    for (auto _ : state) {
        state.PauseTiming();
        fileCopy(from.c_str(), work.c_str(), true);
        openFile(kNoFile, work.c_str(), true);
        state.ResumeTiming();
        operation();
        state.PauseTiming();
        closeFile(recordFile.file);
        state.ResumeTiming();
    }
}

void BM_FileCopy65535(benchmark::State& state) { copyBench(state, "big.dat"); }
void BM_CompactFile65535(benchmark::State& state) {
    onFreshCopy(state, "big.dat", [] { benchmark::DoNotOptimize(compactFile()); });
}
// The floor of any compaction that changes the file in place: the bytes of
// the record area read and written back where they are, then flushed.
void BM_RewriteInPlace65535(benchmark::State& state) {
    onFreshCopy(state, "big.dat", [] {
        const FileHandle file = recordFile.file;
        const uint64_t begin = recordFile.recordAreaOffset;
        const uint64_t end = begin + uint64_t{recordFile.capacity} * recordFile.recordSize;
        std::vector<uint8_t> chunk(size_t{1} << 20);
        for (uint64_t at = begin; at < end; at += chunk.size()) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), end - at));
            fileRead(file, at, chunk.data(), n);
            fileWrite(file, at, chunk.data(), n);
        }
        benchmark::DoNotOptimize(fileFlush(file));
    });
}
void BM_CountRecords65535(benchmark::State& state) {
    const std::string path = scratchPath("big.dat");
    openFile(kNoFile, path.c_str(), false);
    for (auto _ : state) benchmark::DoNotOptimize(countRecords());
    closeFile(recordFile.file);
}
void BM_FileCopy10000(benchmark::State& state) { copyBench(state, "sort.dat"); }
void BM_SortByField10000(benchmark::State& state) {
    onFreshCopy(state, "sort.dat", [] { sortByField(15); });
}

BENCHMARK(BM_FileCopy65535)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompactFile65535)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RewriteInPlace65535)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountRecords65535)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileCopy10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortByField10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One more run of the operation on a fresh copy, the file calls counted.
template <typename Operation>
void countCalls(const char* what, const char* name, Operation operation) {
    const std::string from = scratchPath(name), work = scratchPath("work.dat");
    fileCopy(from.c_str(), work.c_str(), true);
    openFile(kNoFile, work.c_str(), true);
    resetFileSeam();
    fileSeam.logging = true;
    operation();
    closeFile(recordFile.file);
    std::map<SeamCall, int> calls;
    for (const SeamEvent& e : fileSeam.log) ++calls[e.call];
    std::printf("%-22s %4d writes, %d flushes, %d files made, %d moved over, %d deleted\n", what,
                calls[SeamCall::Write], calls[SeamCall::Flush], calls[SeamCall::Create],
                calls[SeamCall::Replace], calls[SeamCall::Delete]);
    resetFileSeam();
}

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Flushes reach the disk here: they are part of what a change costs.
    fileSeam.realFlush = true;
    TempDirectory scratch("rf-bench");
    setUp(scratch);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* what, const char* base, const char* against) {
        auto a = reporter.times.find(what), b = reporter.times.find(base);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) return;
        std::printf("%-34s %6.2fx %s\n", what, a->second / b->second, against);
    };
    std::printf("\n");
    ratio("BM_CompactFile65535/real_time", "BM_RewriteInPlace65535/real_time",
          "rewriting it in place");
    ratio("BM_CountRecords65535/real_time", "BM_FileCopy65535/real_time", "a copy");
    ratio("BM_SortByField10000/real_time", "BM_FileCopy10000/real_time", "a copy");
    std::printf("\n");
    countCalls("compactFile, 65,535", "big.dat", [] { compactFile(); });
    countCalls("sortByField, 10,000", "sort.dat", [] { sortByField(15); });
    benchmark::Shutdown();
    return 0;
}
