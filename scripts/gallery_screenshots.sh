#!/bin/bash
# Takes every picture of the README gallery twice: at 100% (96 dpi) into the
# output directory and at 150% (144 dpi, the Wine prefix's LogPixels) into its
# dpi144/ folder, with the three screenshot scripts.
# Usage: scripts/gallery_screenshots.sh path/to/win_tests.exe [output directory]
set -eu
exe=${1:?path to win_tests.exe}
out=${2:-$(dirname "$0")/../docs}
here=$(dirname "$0")
for dpi in 96 144; do
    dir=$out
    ((dpi == 96)) || dir=$out/dpi$dpi
    mkdir -p "$dir"
    SHOT_DPI=$dpi "$here/window_screenshots.sh" "$exe" "$dir"
    SHOT_DPI=$dpi "$here/views_screenshots.sh" "$exe" "$dir"
    SHOT_DPI=$dpi "$here/message_box_screenshot.sh" "$exe" "$dir/message_box.png"
    SHOT_DPI=$dpi "$here/message_box_screenshot.sh" "$exe" "$dir/notification.png" --show-notification
    SHOT_DPI=$dpi "$here/message_box_screenshot.sh" "$exe" "$dir/missed_alarms.png" --show-missed-alarms
done
