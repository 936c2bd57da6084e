#!/bin/bash
# Photographs the message box (or a notification) for the README: the
# Windows test program shows one inside a Wine virtual desktop on a private
# Xvfb display.
# Usage: scripts/message_box_screenshot.sh path/to/win_tests.exe [output.png] [what]
# what: --show-message-box (the default), --show-notification or --show-missed-alarms.
set -eu
exe=${1:?path to win_tests.exe}
out=${2:-$(dirname "$0")/../docs/message_box.png}
what=${3:---show-message-box}
# shellcheck source=scripts/wine_env.sh
source "$(dirname "$0")/wine_env.sh"
drop_host_powers "$0" "$@"
start_shot_display "$exe"
shoot_desktop "$out" 800x600 0 "$what"
