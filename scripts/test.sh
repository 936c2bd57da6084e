#!/usr/bin/env bash
# Builds everything and runs every test:
#   native  - unit tests (ctest), then a short benchmark run (reported only)
#   win64   - the Windows tests under Wine on a private Xvfb display
#   fuzz    - each fuzz target for a short time (clang, libFuzzer)
# Ends with one SUMMARY line; the exit status is non-zero on any failure.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/setup-deps.sh"
# shellcheck source=scripts/wine_env.sh
source "$root/scripts/wine_env.sh"

jobs=$(nproc)
fuzz_seconds=${TOCKWISE_FUZZ_SECONDS:-20}
failed=0
native_summary="native not run"
wine_summary="wine not run"
fuzz_summary="fuzz not run"

cleanup() {
    if [[ -n "${WINEPREFIX:-}" ]]; then wineserver -k 2>/dev/null || true; fi
    stop_private_display
    if [[ -n "${scratch:-}" ]]; then rm -rf "$scratch"; fi
}
trap cleanup EXIT
scratch=$(mktemp -d)

# "N% tests passed, F tests failed out of T" -> "P passed, F failed"
ctest_counts() {
    local line
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1 || true)
    if [[ -z "$line" ]]; then
        if grep -q 'No tests were found' "$1"; then echo "0 passed, 0 failed"; else echo "no result"; fi
        return
    fi
    local bad total
    bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
    echo "$((total - bad)) passed, $bad failed"
}

checks_failed=()
echo "=== layer check"
"$root/scripts/check_layers.sh" || checks_failed+=(layers)

# --- native -------------------------------------------------------------
echo "=== native build"
native="$root/build/native"
if cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Debug >"$scratch/native-configure.log" 2>&1 &&
    cmake --build "$native" -j"$jobs"; then
    echo "=== native tests"
    set +e
    # With real time servers on loopback for the time-sync tests (a server that cannot start fails).
    (cd "$native" && "$root/scripts/time_peers.sh" "$native/time-peers" \
        ctest -j"$jobs" --output-on-failure --timeout 300) | tee "$scratch/native.log"
    status=${PIPESTATUS[0]}
    set -e
    native_summary="native $(ctest_counts "$scratch/native.log")"
    ((status == 0)) || failed=1

    echo "=== benchmarks (reported, never failing)"
    for bench in "$native"/*_bench; do
        [[ -x "$bench" ]] || continue
        "$bench" --benchmark_min_time=0.05 --benchmark_color=false || echo "$(basename "$bench") ended with an error"
    done
else
    cat "$scratch/native-configure.log"
    native_summary="native build FAILED"
    failed=1
fi

# --- win64 under Wine -----------------------------------------------------
echo "=== win64 build"
win="$root/build/win64"
if cmake -S "$root" -B "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >"$scratch/win-configure.log" 2>&1 &&
    cmake --build "$win" -j"$jobs"; then
    echo "=== Windows tests under Wine"
    if ! start_private_display || ! prepare_wine_prefix "$root/build/wineprefix-test"; then
        echo "SUMMARY: $native_summary; wine set-up FAILED (Xvfb or Wine prefix): FAILED"
        exit 1
    fi
    # One server for the whole run: every wine start then takes a fraction of a second.
    wineserver -p >/dev/null 2>&1
    # Start the prefix's background services now, detached from our output:
    # started by the first test they would inherit ctest's pipe and hold it.
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    if ! use_virtual_desktop || ! no_crash_dialog; then
        echo "SUMMARY: $native_summary; wine set-up FAILED (prefix registry): FAILED"
        exit 1
    fi
    # Into a file, not a pipe: Wine's background processes inherit the output
    # and would hold a pipe open until the server stops.
    set +e
    (cd "$win" && ctest -V --timeout 900) >"$scratch/wine.log" 2>&1 &
    ctest_pid=$!
    tail -n +1 -f --pid="$ctest_pid" "$scratch/wine.log"
    wait "$ctest_pid"
    status=$?
    set -e
    wineserver -k 2>/dev/null || true
    stop_private_display
    # gtest's own totals ("[  PASSED  ] N tests.", "[  FAILED  ] M tests, listed below:")
    cases_passed=$(awk '/\[  PASSED  \] [0-9]+ tests?\./ {
        for (i = 1; i <= NF; i++) if ($i == "PASSED") { s += $(i + 2); break } } END { print s + 0 }' \
        "$scratch/wine.log")
    cases_failed=$(awk '/\[  FAILED  \] [0-9]+ tests?, listed below/ {
        for (i = 1; i <= NF; i++) if ($i == "FAILED") { s += $(i + 2); break } } END { print s + 0 }' \
        "$scratch/wine.log")
    wine_summary="wine $cases_passed passed, $cases_failed failed ($(ctest_counts "$scratch/wine.log") ctest)"
    # gtest prints its totals only when the program runs to its end. ctest -V
    # puts the test number in front of each line ("1: [==========] ...").
    if ! grep -qE '^([0-9]+: )?\[==========\] [0-9]+ tests? from [0-9]+ test (suite|case)s? ran' "$scratch/wine.log"; then
        cases_ok=$(grep -cE '^([0-9]+: )?\[       OK \] ' "$scratch/wine.log" || true)
        wine_summary="wine win_tests did not finish (crash or timeout) after $cases_ok passed cases ($(ctest_counts "$scratch/wine.log") ctest)"
        failed=1
    fi
    ((status == 0)) || failed=1
else
    cat "$scratch/win-configure.log"
    wine_summary="wine build FAILED"
    failed=1
fi

# --- fuzz -------------------------------------------------------------------
echo "=== fuzz build"
fuzz="$root/build/fuzz"
if cmake -S "$root" -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOCKWISE_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >"$scratch/fuzz-configure.log" 2>&1 &&
    cmake --build "$fuzz" -j"$jobs"; then
    echo "=== fuzzing, ${fuzz_seconds}s per target (in parallel)"
    mkdir -p "$fuzz/artifacts"
    names=()
    pids=()
    for source in "$root"/fuzz/*_fuzz.cpp; do
        [[ -e "$source" ]] || continue
        name=$(basename "$source" .cpp)
        corpus="$scratch/corpus-$name"
        mkdir -p "$corpus"
        seeds="$root/fuzz/corpus/${name%_fuzz}"
        # The run adds inputs to its corpus: work on a copy, never in the tree.
        if [[ -d "$seeds" ]]; then cp -R "$seeds"/. "$corpus"/; fi
        "$fuzz/$name" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
            -artifact_prefix="$fuzz/artifacts/$name-" "$corpus" \
            >"$scratch/$name.log" 2>&1 &
        names+=("$name")
        pids+=($!)
    done
    fuzz_ok=0
    fuzz_bad=()
    for i in "${!pids[@]}"; do
        if wait "${pids[$i]}"; then
            fuzz_ok=$((fuzz_ok + 1))
            echo "${names[$i]}: $(grep -E '^stat::number_of_executed_units' "$scratch/${names[$i]}.log" | awk '{print $2}') runs, no fault"
        else
            fuzz_bad+=("${names[$i]}")
            echo "--- ${names[$i]} FAILED (reproducer in $fuzz/artifacts/):"
            tail -60 "$scratch/${names[$i]}.log"
        fi
    done
    if ((${#fuzz_bad[@]})); then
        fuzz_summary="fuzz $fuzz_ok ok, ${#fuzz_bad[@]} FAILED (${fuzz_bad[*]})"
        failed=1
    elif ((fuzz_ok == 0)); then
        fuzz_summary="fuzz: no targets"
    else
        fuzz_summary="fuzz $fuzz_ok targets passed"
    fi
else
    cat "$scratch/fuzz-configure.log"
    fuzz_summary="fuzz build FAILED"
    failed=1
fi

checks_summary=""
if ((${#checks_failed[@]})); then
    checks_summary="; checks FAILED: ${checks_failed[*]}"
    failed=1
fi
if ((failed)); then verdict="FAILED"; else verdict="OK"; fi
echo "SUMMARY: $native_summary; $wine_summary; $fuzz_summary$checks_summary: $verdict"
exit "$failed"
