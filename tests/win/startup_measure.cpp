// "startup_measure PAIRS BASELINE PROGRAM [ARGUMENTS]": the start-up of
// Tockwise.exe (PROGRAM) against the minimal window program (BASELINE, shown
// with "/show"), measured as the time from CreateProcess until the process's
// main window ("AlarmBox", "IdleWindow") exists, and until it is visible. The two are started in
// turn, pair by pair, and each pair's ratio is taken, so a ratio holds while the machine's speed
// drifts; the medians are printed. A benchmark, never a test: nothing passes or fails.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kProgramClass = "AlarmBox";
constexpr const char* kBaselineClass = "IdleWindow";

// The process's top-level window of the class, or null.
HWND windowOf(DWORD process, const char* windowClass) {
    for (HWND window = FindWindowExA(nullptr, nullptr, windowClass, nullptr); window;
         window = FindWindowExA(nullptr, window, windowClass, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process) return window;
    }
    return nullptr;
}

double millisecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

struct StartTimes {
    double exists = -1, visible = -1;
};

// Starts the command line, waits up to 20 s for its window of the class to
// exist and to be shown (unless it stays hidden), then ends the process.
StartTimes timeStart(std::string commandLine, const char* windowClass, bool expectVisible) {
    StartTimes times;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION run{};
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &run))
        return times;
    HWND window = nullptr;
    while (millisecondsSince(start) < 20000) {
        if (!window && (window = windowOf(run.dwProcessId, windowClass)))
            times.exists = millisecondsSince(start);
        if (window && IsWindowVisible(window)) {
            times.visible = millisecondsSince(start);
            break;
        }
        if (window && !expectVisible) break;
        Sleep(1);
    }
    TerminateProcess(run.hProcess, 0);
    WaitForSingleObject(run.hProcess, 10000);
    CloseHandle(run.hThread);
    CloseHandle(run.hProcess);
    return times;
}

double median(std::vector<double> values) {
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }),
                 values.end());
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::printf("usage: startup_measure PAIRS BASELINE PROGRAM [ARGUMENTS]\n");
        return 2;
    }
    const int pairs = std::max(1, std::atoi(argv[1]));
    const std::string baseline = std::string("\"") + argv[2] + "\" /show";
    std::string program = std::string("\"") + argv[3] + "\"";
    bool quiet = false;
    for (int i = 4; i < argc; ++i) {
        program += std::string(" ") + argv[i];
        quiet = quiet || lstrcmpiA(argv[i], "/q") == 0;
    }
    // One start of each first: the files come into the cache.
    timeStart(baseline, kBaselineClass, true);
    timeStart(program, kProgramClass, !quiet);
    std::vector<double> programExists, programVisible, baseExists, baseVisible, existsRatio,
        visibleRatio;
    for (int i = 0; i < pairs; ++i) {
        const StartTimes p = timeStart(program, kProgramClass, !quiet),
                         b = timeStart(baseline, kBaselineClass, true);
        programExists.push_back(p.exists);
        programVisible.push_back(p.visible);
        baseExists.push_back(b.exists);
        baseVisible.push_back(b.visible);
        if (p.exists > 0 && b.exists > 0) existsRatio.push_back(p.exists / b.exists);
        if (p.visible > 0 && b.visible > 0) visibleRatio.push_back(p.visible / b.visible);
    }
    std::printf("start-up, median of %d pairs: window exists %.1f ms (baseline %.1f), ratio %.2fx",
                pairs, median(programExists), median(baseExists), median(existsRatio));
    if (!quiet)
        std::printf("; visible %.1f ms (baseline %.1f), ratio %.2fx", median(programVisible),
                    median(baseVisible), median(visibleRatio));
    std::printf("\n");
    return 0;
}
