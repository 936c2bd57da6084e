#!/usr/bin/env bash
# Fails on an include that runs against the layers and names file:line.
#
#   util -> platform -> storage -> schedule -> actions -> ui -> core (window)
#
# A file includes its own layer and those before it. Portable files (all but
# src/platform/win32/ and the window code; the window layer's *_rules files
# and the native tests, fuzzers and benchmarks are portable too) include no
# Windows header, no Win32-only header of ours and nothing of the window code
# but its *_rules headers.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 2

rank() {
    case "$1" in
        util) echo 0 ;;
        platform) echo 1 ;;
        storage) echo 2 ;;
        schedule) echo 3 ;;
        actions) echo 4 ;;
        ui) echo 5 ;;
        core | test) echo 6 ;;
        *) echo -1 ;;
    esac
}

# Windows-only headers: the SDK's, the window code, platform/win32. resource.h
# holds only numbers, the control ids, and is portable.
windows_only() {
    case "$1" in
        \<windows.h\> | \<shlobj.h\> | \<shellapi.h\> | \<commctrl.h\> | \<commdlg.h\> | \
            \<mmsystem.h\> | \<vfw.h\> | \<winsock2.h\> | \<ws2tcpip.h\> | \<wincrypt.h\>) return 0 ;;
        \"platform/win32/*) return 0 ;;
        \"ui/*_rules.h\") return 1 ;;
        \"ui/* | \"core/*) return 0 ;;
    esac
    return 1
}

failures=0
while IFS=: read -r file line text; do
    case "$file" in
        src/*)
            layer=${file#src/}
            layer=${layer%%/*}
            ;;
        *) layer=test ;;
    esac
    portable=1
    case "$file" in
        src/platform/win32/*) portable=0 ;;
        src/ui/*_rules.* | src/ui/*/*_rules.*) ;;
        src/ui/* | src/core/*) portable=0 ;;
    esac
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"]).*/\1/' <<<"$text")
    if [[ $target == \"*/* ]]; then
        to=${target#\"}
        to=${to%%/*}
        if (($(rank "$to") > $(rank "$layer"))); then
            echo "$file:$line: $layer includes ${target//\"/} (a layer above it)"
            failures=$((failures + 1))
            continue
        fi
    fi
    if ((portable)) && windows_only "$target"; then
        echo "$file:$line: portable $layer code includes $target (Windows only)"
        failures=$((failures + 1))
    fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' \
    src tests/fakes tests/unit fuzz bench)

if ((failures)); then
    echo "layer check: $failures include(s) against the layers" >&2
    exit 1
fi
echo "layer check: every include follows the layers"
