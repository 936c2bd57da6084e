#!/bin/bash
# Photographs the message box for the README: the Windows test program shows
# one box inside a Wine virtual desktop on a private Xvfb display.
# Usage: scripts/message_box_screenshot.sh path/to/win_tests.exe [output.png] [what]
# what: --show-message-box (the default) or --show-notification.
set -eu
exe=${1:?path to win_tests.exe}
out=${2:-$(dirname "$0")/../docs/message_box.png}
what=${3:---show-message-box}
display=${SHOT_DISPLAY:-:47}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$(dirname "$exe")/wineprefix}
[ -d "$WINEPREFIX" ] || wineboot -i

Xvfb "$display" -screen 0 800x600x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb' EXIT
export DISPLAY=$display
sleep 1
wine explorer /desktop=shot,800x600 "$exe" "$what" </dev/null >/dev/null 2>&1 &
shown=$!
# Without a window manager nobody gives the desktop the X focus, and every
# window would be drawn inactive: a click on the empty desktop does it.
# xdotool is optional: without it the shot still comes, with an inactive caption.
sleep 0.8
if command -v xdotool >/dev/null 2>&1; then
    xdotool mousemove 20 20 click 1
else
    echo "xdotool not installed (apt-get install xdotool): the box is drawn inactive" >&2
fi
sleep 2.5
import -window root "$out"
wait $shown
echo "wrote $out"
