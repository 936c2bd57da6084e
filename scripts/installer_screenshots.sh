#!/bin/bash
# Photographs the installer's and the uninstaller's pages for the user guide:
# the installer of build/dist (scripts/package.sh) runs in a fresh Wine
# prefix inside a virtual desktop on a private Xvfb display, and each page is
# taken before a mouse click on its Next button (xdotool) moves on.
# Usage: scripts/installer_screenshots.sh [output directory]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs}
setup=$(ls "$root"/build/dist/Tockwise-*-setup.exe)
command -v xdotool >/dev/null || { echo "installer_screenshots: needs xdotool" >&2; exit 1; }
# shellcheck source=scripts/wine_env.sh
source "$root/scripts/wine_env.sh"
drop_host_powers "$0" "$@"
prefix=$root/build/wineprefix-installer-shots
rm -rf "$prefix"
prepare_wine_prefix "$prefix"
start_private_display
trap 'wineserver -k 2>/dev/null || true; stop_private_display' EXIT

# The wizard window is centred in this desktop, its Next button at (432, 395)
# and Cancel at (517, 395). (Keys sent to Xvfb reach no page; clicks do.)
size=640x480
shot() {
    sleep 2
    import -window root png:- | convert - -crop "${size}+0+0" +repage -gravity south -chop 0x24 \
        -trim +repage "$out/$1.png"
    echo "wrote $out/$1.png"
}
click() { xdotool mousemove "$1" "$2" click 1; }
next() { click 432 395; }
cancel() { click 517 395; }
run() {
    wine explorer /desktop=shot,"$size" "$@" </dev/null >/dev/null 2>&1 &
    sleep 4
}

run "Z:${setup//\//\\}"
shot installer_welcome
next
shot installer_folder
next
shot installer_startup
# Install; the page of the copied files moves on to the last page by itself.
next
sleep 3
shot installer_finish
wineserver -k 2>/dev/null || true

programs=$(wine cmd /c 'echo %LOCALAPPDATA%' </dev/null 2>/dev/null | tr -d '\r')
run "$programs\\Programs\\Tockwise\\Uninstall.exe"
shot uninstaller_confirm
next
shot uninstaller_data
cancel
