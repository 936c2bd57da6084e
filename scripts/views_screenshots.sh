#!/bin/bash
# Photographs the painted views of the main window, the options sheet's pages
# and the About dialog's views for the README: the Windows test program shows each inside a Wine virtual desktop on
# a private Xvfb display.
# Usage: scripts/views_screenshots.sh path/to/win_tests.exe [output directory]
set -eu
exe=${1:?path to win_tests.exe}
out=${2:-$(dirname "$0")/../docs}
# shellcheck source=scripts/wine_env.sh
source "$(dirname "$0")/wine_env.sh"
drop_host_powers "$0" "$@"
start_shot_display "$exe"

# shoot NAME ARGS...: the test program with ARGS, photographed into NAME.png.
shoot() { shoot_desktop "$out/$1.png" 800x600 1 "${@:2}"; }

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
