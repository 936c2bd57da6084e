#!/bin/bash
# Photographs the painted views of the main window, the options sheet's pages
# and the About dialog's views for the README: the Windows test program shows each inside a Wine virtual desktop on
# a private Xvfb display.
# Usage: scripts/views_screenshots.sh path/to/win_tests.exe [output directory]
set -eu
exe=${1:?path to win_tests.exe}
out=${2:-$(dirname "$0")/../docs}
display=${SHOT_DISPLAY:-:48}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$(dirname "$exe")/wineprefix}
[ -d "$WINEPREFIX" ] || wineboot -i

Xvfb "$display" -screen 0 800x600x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb' EXIT
export DISPLAY=$display
sleep 1

# shoot NAME SWITCH N [M]: shows it, gives the desktop the X focus (xdotool is
# optional; without it the caption is drawn inactive), shoots, waits for the end.
shoot() {
    wine explorer /desktop=shot,800x600 "$exe" "${@:2}" </dev/null >/dev/null 2>&1 &
    local shown=$!
    sleep 1.5
    if command -v xdotool >/dev/null 2>&1; then xdotool mousemove 5 595 click 1; fi
    sleep 2.5
    # The desktop without its taskbar, cut down to the window on it.
    import -window root png:- | convert - -gravity south -chop 0x24 -trim +repage "$out/$1.png"
    wait $shown
    echo "wrote $out/$1.png"
}

shoot view_large --show-view 3
shoot view_preview --show-view 4 2
shoot view_preview_biorhythm --show-view 4 3
shoot view_clock --show-view 5
shoot options_alarms --show-options 0
shoot options_time_sync --show-options 1
shoot options_files --show-options 2
shoot options_misc --show-options 3
shoot about_dirs --show-about 0
shoot about_diagnostics --show-about 1
