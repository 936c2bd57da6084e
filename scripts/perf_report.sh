#!/usr/bin/env bash
# perf_report.sh WIN64_DIR NATIVE_DIR SCRATCH: the performance report of the
# test command, from the optimised Windows build, under the Wine server and
# display the caller has running (DISPLAY, WINEPREFIX set). Reported, never
# failing: every figure is printed, none is judged (the goals are in
# docs/performance.md). Takes about a minute and a half.
#   start-up  Tockwise.exe against the minimal window program, 0 and 65,535 alarms
#   idle      CPU of a hidden ("/q") run with 10,000 alarms and of the minimal program
#   UI thread the window's work at 65,535 alarms (win_tests.exe --measure-window)
set -uo pipefail

win=$(cd "$1" && pwd) native=$(cd "$2" && pwd) scratch=$3
maker="$native/schedule_bench"
if [[ ! -x "$maker" || ! -x "$win/startup_measure.exe" || ! -x "$win/idle_window.exe" ]]; then
    echo "performance report skipped: $maker or the measuring programs are missing"
    exit 0
fi

# windows_path HOSTPATH: the path as the program sees it (drive Z: is /).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# data_dir COUNT: a folder with Tockwise.exe beside data files of COUNT alarms.
data_dir() {
    local dir="$scratch/perf-$1"
    mkdir -p "$dir"
    cp "$win/Tockwise.exe" "$dir/"
    "$maker" --make-data "$dir/" "$(windows_path "$dir")\\" "$1" >/dev/null || return 1
    echo "$dir"
}

# cpu_us PID: CPU time of every thread of the process so far, in microseconds.
cpu_us() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s / 1000 }'; }

echo "--- start-up: CreateProcess to the main window, against a minimal window program"
for count in 0 65535; do
    dir=$(data_dir "$count") || { echo "could not write the data files"; continue; }
    printf '%6d alarms: ' "$count"
    timeout 120 wine "$win/startup_measure.exe" 12 "$(windows_path "$win/idle_window.exe")" \
        "$(windows_path "$dir/Tockwise.exe")" </dev/null 2>&1 | tail -1
done

echo "--- idle: CPU over 20 s, hidden (\"/q\") with 10,000 alarms, against the minimal program"
if dir=$(data_dir 10000); then
    wine "$dir/Tockwise.exe" /q </dev/null >/dev/null 2>&1 &
    program=$!
    wine "$win/idle_window.exe" </dev/null >/dev/null 2>&1 &
    baseline=$!
    sleep 5
    p0=$(cpu_us "$program") b0=$(cpu_us "$baseline")
    sleep 20
    p1=$(cpu_us "$program") b1=$(cpu_us "$baseline")
    kill "$program" "$baseline" 2>/dev/null
    wait "$program" "$baseline" 2>/dev/null
    awk -v p=$((p1 - p0)) -v b=$((b1 - b0)) 'BEGIN {
        printf "Tockwise.exe %.2f ms, minimal program %.2f ms", p / 1000, b / 1000
        if (b > 0) printf ", ratio %.2fx", p / b
        printf "\n" }'
fi

echo "--- UI thread at 65,535 alarms (the column sort: the UI thread's part, and the time until its rows show beside a copy of the same file, plain and flushed)"
(cd "$win" && timeout 300 wine ./win_tests.exe --measure-window 65535 5 </dev/null 2>/dev/null |
    sed -n '/alarms, ms on the UI thread/,$p')
exit 0
