#!/usr/bin/env bash
# Builds everything and runs every test:
#   checks  - includes against the layers (check_layers.sh), unformatted files
#   native  - unit tests (ctest, with time servers on loopback), then a short
#             benchmark run (reported only)
#   asan    - the unit tests again under AddressSanitizer + UndefinedBehaviorSanitizer
#   tsan    - the unit tests that start threads under ThreadSanitizer (all but
#             the single-threaded year-long run); any sanitizer report fails
#   wine    - the Windows tests under Wine on a private Xvfb display
#   package - the installer and the zip (package.sh), the program's import
#             table, and the installer run in a fresh Wine prefix
#   fuzz    - each fuzz target for a short time (clang, libFuzzer)
# The totals come from GoogleTest's XML reports. Ends with one SUMMARY line;
# the exit status is non-zero on any failure.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/setup-deps.sh"
# shellcheck source=scripts/wine_env.sh
source "$root/scripts/wine_env.sh"
drop_host_powers "$root/scripts/$(basename "${BASH_SOURCE[0]}")" "$@"

jobs=$(nproc)
fuzz_seconds=${TOCKWISE_FUZZ_SECONDS:-20}
failed=0
checks_failed=()

cleanup() {
    if [[ -n "${WINEPREFIX:-}" ]]; then wineserver -k 2>/dev/null || true; fi
    stop_private_display
    if [[ -n "${scratch:-}" ]]; then rm -rf "$scratch"; fi
}
trap cleanup EXIT
scratch=$(mktemp -d)

# --- the shared steps ---------------------------------------------------------

# xml_totals RESULTS: "P passed, F failed" over the GoogleTest XML reports in
# RESULTS, with the first failed names in brackets. A parameterized test's
# report lies in subfolders named by its instance ("Prefix/Suite.Test/Param.xml").
xml_totals() {
    local reports=()
    mapfile -t reports < <(find "$1" -name '*.xml' | sort)
    ((${#reports[@]})) || { echo "0 passed, 0 failed"; return; }
    awk '
        function attr(name,   m) {
            if (!match($0, " " name "=\"[^\"]*\"")) return ""
            m = substr($0, RSTART + length(name) + 3, RLENGTH - length(name) - 4)
            return m
        }
        /<testcase / {
            current = attr("classname")
            current = (current == "" ? "" : current ".") attr("name")
            if (attr("status") == "notrun") next
            cases++
            if (attr("result") == "skipped") skipped++
        }
        /<failure/ {
            if (!(current in bad)) {
                bad[current] = 1
                failures++
                if (failures <= 5) names = names (names == "" ? "" : " ") current
            }
        }
        END {
            printf "%d passed, %d failed", cases - failures - skipped, failures
            if (skipped) printf ", %d skipped", skipped
            if (failures > 5) names = names " ..."
            if (names != "") printf " (%s)", names
        }' "${reports[@]}"
}

# run_build NAME DIR RUNNER [CMAKE ARGS...]: configures and builds DIR, then
# calls RUNNER DIR RESULTS. The runner runs the tests, leaves their GoogleTest
# XML reports in RESULTS (the fuzz runner writes one per target in that form),
# may write a remark into $note (shown in the summary, e.g. a crash), and
# returns non-zero when anything failed. Sets NAME_summary. RESULTS is
# DIR/test-results unless results_dir names another (for a second runner on
# the same build).
run_build() {
    local name=$1 dir=$2 runner=$3
    shift 3
    local results="${results_dir:-$dir/test-results}" status=0 summary
    note="$scratch/$name.note"
    : >"$note"
    echo "=== $name build"
    if ! cmake -S "$root" -B "$dir" "$@" >"$scratch/$name-configure.log" 2>&1; then
        cat "$scratch/$name-configure.log"
        summary="$name configure FAILED"
        failed=1
    elif ! cmake --build "$dir" -j"$jobs"; then
        summary="$name build FAILED"
        failed=1
    else
        rm -rf "$results"
        mkdir -p "$results"
        echo "=== $name tests"
        "$runner" "$dir" "$results" || status=$?
        summary="$name $(xml_totals "$results")"
        if [[ -s "$note" ]]; then summary="$summary; $(<"$note")"; fi
        if ((status != 0)); then
            failed=1
            [[ $summary == *" 0 failed"* && ! -s "$note" ]] && summary="$summary; exit status $status"
        fi
    fi
    printf -v "${name}_summary" '%s' "$summary"
}

# --- the three runners -------------------------------------------------------------

# run_unit_tests DIR RESULTS [CTEST ARGS...]: the unit tests of DIR through
# ctest, with real time servers on loopback for the time-sync tests (a server
# that cannot start fails the run). Each test writes its own report into
# results (XML_OUTPUT_DIR in cmake/native.cmake); ctest's output is kept in
# DIR/ctest.log as well.
run_unit_tests() {
    local dir=$1 results=$2 status=0
    shift 2
    (cd "$dir" && "$root/scripts/time_peers.sh" "$dir/time-peers" \
        ctest -j"$jobs" --output-on-failure --timeout 300 "$@") 2>&1 | tee "$dir/ctest.log" ||
        status=$?
    # A test that crashed or hung wrote no report.
    local missing=()
    while read -r test; do
        # ctest names a parameterized case "Prefix/Suite.Test/Param  # GetParam() = ...".
        test=${test%%  # GetParam() = *}
        [[ -e "$results/$test.xml" ]] || missing+=("$test")
    done < <(cd "$dir" && ctest -N "$@" | sed -nE 's/^ *Test +#[0-9]+: (.*)$/\1/p')
    if ((${#missing[@]})); then
        echo "${#missing[@]} without a report (crash or timeout): ${missing[*]:0:5}" >"$note"
        status=1
    fi
    return "$status"
}

# run_sanitized DIR RESULTS [CTEST ARGS...]: run_unit_tests, failing on any
# sanitizer report, which may come from a test that passed its checks.
run_sanitized() {
    local dir=$1 status=0 reports
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
        TSAN_OPTIONS=halt_on_error=0:second_deadlock_stack=1 run_unit_tests "$@" || status=$?
    reports=$(grep -cE '^(WARNING: ThreadSanitizer|==[0-9]+==ERROR: (Address|Leak)Sanitizer)|: runtime error: ' \
        "$dir/ctest.log" || true)
    if ((reports)); then
        local line="$reports sanitizer reports (in $dir/ctest.log)"
        if [[ -s "$note" ]]; then line="$(<"$note"); $line"; fi
        echo "$line" >"$note"
        status=1
    else
        local line="0 sanitizer reports"
        if [[ -s "$note" ]]; then line="$(<"$note"); $line"; fi
        echo "$line" >"$note"
    fi
    return "$status"
}
run_asan() { run_sanitized "$@"; }
# The year-long run is one thread and takes minutes under TSan.
run_tsan() { run_sanitized "$@" -E '(^|/)SchedulerYear\.'; }

run_native() {
    local dir=$1 results=$2 status=0
    run_unit_tests "$dir" "$results" || status=$?

    # The benchmarks from an optimised build of their own (the tests' is a
    # Debug build, whose figures would say little); the goals they are read
    # against are in docs/performance.md.
    echo "=== benchmarks, optimised build (reported, never failing)"
    local benches=() source
    for source in "$root"/bench/*_bench.cpp; do benches+=("$(basename "$source" .cpp)"); done
    local release="$root/build/bench"
    if ((${#benches[@]})) &&
        cmake -S "$root" -B "$release" -DCMAKE_BUILD_TYPE=Release >"$scratch/bench.log" 2>&1 &&
        cmake --build "$release" -j"$jobs" --target "${benches[@]}" >>"$scratch/bench.log" 2>&1; then
        for bench in "${benches[@]}"; do
            "$release/$bench" --benchmark_min_time=0.05 --benchmark_color=false || echo "$bench ended with an error"
        done
    else
        echo "the optimised benchmark build failed:"
        tail -20 "$scratch/bench.log"
    fi
    return "$status"
}

run_wine() {
    local dir=$1 results=$2 status=0
    if ! start_private_display || ! prepare_wine_prefix "$root/build/wineprefix-test"; then
        echo "set-up FAILED (Xvfb or Wine prefix)" >"$note"
        return 1
    fi
    # One server for the whole run: every wine start then takes a fraction of a second.
    wineserver -p >/dev/null 2>&1
    # Start the prefix's background services now, detached from our output:
    # started by the first test they would inherit its output and hold it.
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    if ! use_virtual_desktop || ! no_crash_dialog; then
        echo "set-up FAILED (prefix registry)" >"$note"
        return 1
    fi
    # Into a file, not a pipe: Wine's background processes inherit the output
    # and would hold a pipe open until the server stops. A test case that
    # hangs ends the program within a minute (tests/win/win_test_main.cpp).
    # Made first, so that tail never looks before the job has opened it.
    : >"$scratch/wine.log"
    (cd "$dir" && wine ./win_tests.exe --gtest_output=xml:test-results/win_tests.xml) \
        >"$scratch/wine.log" 2>&1 &
    local pid=$!
    tail -n +1 -f --pid="$pid" "$scratch/wine.log"
    wait "$pid" || status=$?
    echo "=== punctuality under Wine (reported, never failing)"
    if [[ -x "$dir/punctuality_wine.exe" ]]; then
        timeout 120 wine "$dir/punctuality_wine.exe" </dev/null >"$scratch/punctuality.log" 2>&1 ||
            echo "punctuality_wine ended with an error"
        cat "$scratch/punctuality.log"
    fi
    echo "=== performance report (reported, never failing)"
    "$root/scripts/perf_report.sh" "$dir" "$root/build/native" "$scratch" ||
        echo "perf_report.sh ended with an error"
    wineserver -k 2>/dev/null || true
    stop_private_display
    # GoogleTest writes its report when the program runs to its end.
    if [[ ! -e "$results/win_tests.xml" ]]; then
        local passed hung
        passed=$(grep -cE '^\[       OK \] ' "$scratch/wine.log" || true)
        hung=$(sed -nE 's/^\[ TIMEOUT  \] ([^ ]+) .*/\1/p' "$scratch/wine.log" | head -1)
        if [[ -n "$hung" ]]; then
            echo "win_tests ended at the hung $hung after $passed passed cases" >"$note"
        else
            echo "win_tests did not finish (crash) after $passed passed cases" >"$note"
        fi
        status=1
    fi
    return "$status"
}

run_fuzz() {
    local dir=$1 results=$2 status=0
    echo "=== fuzzing, ${fuzz_seconds}s per target (in parallel)"
    mkdir -p "$dir/artifacts"
    local names=() pids=()
    for source in "$root"/fuzz/*_fuzz.cpp; do
        [[ -e "$source" ]] || continue
        local name corpus seeds
        name=$(basename "$source" .cpp)
        corpus="$scratch/corpus-$name"
        mkdir -p "$corpus"
        seeds="$root/fuzz/corpus/${name%_fuzz}"
        # The run adds inputs to its corpus: work on a copy, never in the tree.
        if [[ -d "$seeds" ]]; then cp -R "$seeds"/. "$corpus"/; fi
        "$dir/$name" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
            -artifact_prefix="$dir/artifacts/$name-" "$corpus" \
            >"$scratch/$name.log" 2>&1 &
        names+=("$name")
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        local name=${names[$i]} failure=""
        if wait "${pids[$i]}"; then
            echo "$name: $(grep -E '^stat::number_of_executed_units' "$scratch/$name.log" | awk '{print $2}') runs, no fault"
        else
            failure="<failure message=\"reproducer in $dir/artifacts/\"/>"
            status=1
            echo "--- $name FAILED (reproducer in $dir/artifacts/):"
            tail -60 "$scratch/$name.log"
        fi
        # One report per target, in GoogleTest's form, for xml_totals.
        printf '<testsuites name="%s">\n<testcase name="%s" classname="">%s</testcase>\n</testsuites>\n' \
            "$name" "$name" "$failure" >"$results/$name.xml"
    done
    return "$status"
}

# check_imports EXE REPORT: the program needs no DLL beside it. Its import
# table may name only libraries that come with Windows (a MinGW runtime DLL,
# libstdc++ or winpthread, would mean a build that is not self-contained),
# and none of those it loads at first use (platform/win32/system_library.h):
# the compiler links shell32 by default, so a direct call into it would load
# the shell before the program's first step again without failing the link.
# Writes one GoogleTest-form case into REPORT; false when it failed.
check_imports() {
    local exe=$1 report=$2 names=() foreign=() early=() failure="" dll
    mapfile -t names < <(x86_64-w64-mingw32-objdump -p "$exe" 2>/dev/null |
        sed -nE 's/^[[:space:]]*DLL Name: (.*)$/\1/p')
    for dll in "${names[@]}"; do
        case ${dll,,} in
            comdlg32.dll | msvfw32.dll | ole32.dll | shell32.dll | winmm.dll | ws2_32.dll)
                early+=("$dll") ;;
        esac
        case ${dll,,} in
            kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | \
                oleaut32.dll | comctl32.dll | comdlg32.dll | winmm.dll | msvfw32.dll | ws2_32.dll | \
                wsock32.dll | msvcrt.dll | version.dll | shlwapi.dll | uxtheme.dll | dwmapi.dll | \
                shcore.dll | imm32.dll | crypt32.dll | bcrypt.dll | ntdll.dll | rpcrt4.dll | \
                secur32.dll | powrprof.dll | wtsapi32.dll | userenv.dll | msimg32.dll | api-ms-win-*) ;;
            *) foreign+=("$dll") ;;
        esac
    done
    if ((${#names[@]} == 0)); then
        failure="no import table read from $exe"
    elif ((${#foreign[@]})); then
        failure="needs DLLs that do not come with Windows: ${foreign[*]}"
    elif ((${#early[@]})); then
        failure="imports DLLs it loads at first use: ${early[*]}"
    fi
    echo "import table of $(basename "$exe"): ${names[*]}"
    [[ -z $failure ]] || echo "--- FAILED: $failure"
    printf '<testsuites name="imports">\n<testcase name="NamesOnlySystemLibraries" classname="TockwiseImports">%s</testcase>\n</testsuites>\n' \
        "${failure:+<failure message=\"$failure\"/>}" >"$report"
    [[ -z $failure ]]
}

# The packages (scripts/package.sh) from the Release build in DIR: the
# import table of Tockwise.exe, then the installer run in a fresh Wine prefix
# by package_tests.exe (tests/package/): silent install, the installed
# program's window and Help, an update over a running older version, silent
# uninstall.
run_package() {
    local dir=$1 results=$2 status=0
    check_imports "$dir/Tockwise.exe" "$results/imports.xml" || status=1
    if ! "$root/scripts/package.sh"; then
        echo "scripts/package.sh FAILED" >"$note"
        return 1
    fi
    local setup
    setup=$(ls "$root"/build/dist/Tockwise-*-setup.exe)
    local prefix=$root/build/wineprefix-package
    rm -rf "$prefix"
    if ! start_private_display || ! prepare_wine_prefix "$prefix"; then
        echo "set-up FAILED (Xvfb or Wine prefix)" >"$note"
        return 1
    fi
    wineserver -p >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    if ! use_virtual_desktop || ! no_crash_dialog; then
        echo "set-up FAILED (prefix registry)" >"$note"
        return 1
    fi
    setup="Z:${setup//\//\\}"
    # Bounded: a hang ends the run here, and the missing report says so.
    (cd "$dir" && TOCKWISE_SETUP=$setup timeout 600 wine ./package_tests.exe \
        --gtest_output="xml:Z:${results//\//\\}\\package_tests.xml") >"$scratch/package.log" 2>&1 ||
        status=$?
    cat "$scratch/package.log"
    wineserver -k 2>/dev/null || true
    stop_private_display
    if [[ ! -e "$results/package_tests.xml" ]]; then
        echo "package_tests did not finish (crash or hang)" >"$note"
        status=1
    fi
    return "$status"
}

# check_format: every tracked C++ file as .clang-format has it.
check_format() {
    local files unformatted=()
    if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -t files < <(git -C "$root" ls-files '*.cpp' '*.h')
    else
        mapfile -t files < <(cd "$root" && find src tests fuzz bench -name '*.cpp' -o -name '*.h')
    fi
    for file in "${files[@]}"; do
        [[ -e "$file" ]] || continue
        clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
    done
    if ((${#unformatted[@]})); then
        echo "not formatted (clang-format -i FILE...):"
        printf '  %s\n' "${unformatted[@]}"
        return 1
    fi
    echo "format check: every file is formatted"
}

# --- the run -----------------------------------------------------------------

echo "=== checks"
"$root/scripts/check_layers.sh" || checks_failed+=(layers)
check_format || checks_failed+=(format)

run_build native "$root/build/native" run_native -DCMAKE_BUILD_TYPE=Debug
# Only the unit tests are built with the sanitizers (no benchmarks).
run_build asan "$root/build/asan" run_asan -DCMAKE_BUILD_TYPE=Debug -DTOCKWISE_SANITIZE=address
run_build tsan "$root/build/tsan" run_tsan -DCMAKE_BUILD_TYPE=Debug -DTOCKWISE_SANITIZE=thread
run_build wine "$root/build/win64" run_wine \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release
# The same Release build (configured and built already), packaged and installed.
results_dir="$root/build/dist/test-results" run_build package "$root/build/win64" run_package \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release
run_build fuzz "$root/build/fuzz" run_fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOCKWISE_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

checks_summary=""
if ((${#checks_failed[@]})); then
    checks_summary="; checks FAILED: ${checks_failed[*]}"
    failed=1
fi
if ((failed)); then verdict="FAILED"; else verdict="OK"; fi
echo "SUMMARY: $native_summary; $asan_summary; $tsan_summary; $wine_summary; $package_summary; $fuzz_summary$checks_summary: $verdict"
exit "$failed"
