#!/bin/bash
# Photographs the main window in every view, its two menus and the alarm
# editor for three actions, for the README: the Windows test program shows
# each over a sample database inside a Wine virtual desktop on a private Xvfb
# display.
# Usage: scripts/window_screenshots.sh path/to/win_tests.exe [output directory]
set -eu
exe=${1:?path to win_tests.exe}
out=${2:-$(dirname "$0")/../docs}
display=${SHOT_DISPLAY:-:49}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$(dirname "$exe")/wineprefix}
[ -d "$WINEPREFIX" ] || wineboot -i

Xvfb "$display" -screen 0 800x500x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb' EXIT
export DISPLAY=$display
sleep 1

# shoot NAME SWITCH ARG: shows it, gives the desktop the X focus (xdotool is
# optional; without it captions are drawn inactive), shoots, waits for the end.
shoot() {
    wine explorer /desktop=shot,800x500 "$exe" "$2" "$3" </dev/null >/dev/null 2>&1 &
    local shown=$!
    sleep 1.2
    if command -v xdotool >/dev/null 2>&1; then xdotool mousemove 795 495 click 1; fi
    sleep 3.3
    import -window root "$out/$1.png"
    wait $shown
    echo "wrote $out/$1.png"
}

shoot window_next_alarms --show-window 0
shoot window_all --show-window 1
shoot window_deleted --show-window 2
shoot window_large --show-window 3
shoot window_preview --show-window 4
shoot window_clock --show-window 5
shoot menu_tray --show-menu tray
shoot menu_context --show-menu context
shoot editor_wave --show-editor 0
shoot editor_run_file --show-editor 3
shoot editor_remote_shutdown --show-editor 15
