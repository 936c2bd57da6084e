#!/usr/bin/env bash
# Builds the Windows program and starts it under Wine: on the current DISPLAY,
# or, when there is none, on a private Xvfb display inside a Wine virtual
# desktop (with a taskbar and a notification area for the tray icon).
# Runs until Tockwise ends (tray menu "Exit") or Ctrl-C.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/setup-deps.sh"
# shellcheck source=scripts/wine_env.sh
source "$root/scripts/wine_env.sh"
drop_host_powers "$root/scripts/$(basename "${BASH_SOURCE[0]}")" "$@"

build="$root/build/win64"
jobs=$(nproc)
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$jobs" --target Tockwise

cleanup() {
    wineserver -k 2>/dev/null || true
    stop_private_display
}
trap cleanup EXIT
trap 'exit 130' INT TERM

private_display=0
if [[ -z "${DISPLAY:-}" ]] || ! xdpyinfo >/dev/null 2>&1; then
    start_private_display
    private_display=1
fi
# A prefix of its own, apart from the one the tests clean out.
prepare_wine_prefix "$root/build/wineprefix-run"

exe="$build/Tockwise.exe"
if ((private_display)); then
    cat <<MSG
Tockwise runs on the private display $DISPLAY (Wine desktop 1280x800).
Look at it from another shell:
    DISPLAY=$DISPLAY import -window root shot.png
MSG
    if command -v x11vnc >/dev/null 2>&1; then
        echo "    x11vnc -display $DISPLAY -localhost -forever   (then a VNC viewer on localhost:5900)"
    fi
    echo "Ctrl-C stops it."
    wine explorer /desktop=shell,1280x800 "$(winepath -w "$exe")" &
else
    echo "Tockwise runs on $DISPLAY. Ctrl-C stops it."
    wine "$exe" &
fi
# The program usually sits in the tray; wait until its Wine processes end.
wine_pid=$!
wait "$wine_pid" || true
wineserver -w
