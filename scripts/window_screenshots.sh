#!/bin/bash
# Photographs the main window in every view, its two menus and the alarm
# editor for three actions, for the README: the Windows test program shows
# each over a sample database inside a Wine virtual desktop on a private Xvfb
# display.
# Usage: scripts/window_screenshots.sh path/to/win_tests.exe [output directory]
set -eu
exe=${1:?path to win_tests.exe}
out=${2:-$(dirname "$0")/../docs}
# shellcheck source=scripts/wine_env.sh
source "$(dirname "$0")/wine_env.sh"
drop_host_powers "$0" "$@"
start_shot_display "$exe"

# shoot NAME ARGS...: the test program with ARGS, photographed into NAME.png.
shoot() { shoot_desktop "$out/$1.png" 800x500 0 "${@:2}"; }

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
