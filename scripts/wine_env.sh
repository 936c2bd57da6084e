# shellcheck shell=bash
# Shared by run.sh and test.sh (sourced, not run): a private X display and a
# Wine prefix of our own inside the build tree.

# drop_host_powers SCRIPT ARGS...: runs the calling script again without the
# capabilities to set the clock and to reboot, unless they are gone already.
# As root, a Windows program under Wine could otherwise set the host's clock
# or shut it down; with them dropped from the bounding set, no child of the
# script (wine, wineserver, the tests) can regain them.
drop_host_powers() {
    if capsh --has-p=cap_sys_time 2>/dev/null || capsh --has-p=cap_sys_boot 2>/dev/null; then
        exec capsh --drop=cap_sys_time,cap_sys_boot -- -c 'exec "$0" "$@"' "$@"
    fi
}

# start_private_display: starts Xvfb on a free display and exports DISPLAY.
# Sets XVFB_PID; stop it with stop_private_display.
start_private_display() {
    local fd_file
    fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${TOCKWISE_SCREEN:-1280x800}x24" -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
    XVFB_PID=$!
    local _
    for _ in $(seq 100); do
        [[ -s "$fd_file" ]] && break
        kill -0 "$XVFB_PID" 2>/dev/null || { echo "Xvfb did not start" >&2; return 1; }
        sleep 0.1
    done
    DISPLAY=":$(tr -d '[:space:]' <"$fd_file")"
    export DISPLAY
    rm -f "$fd_file"
    xdpyinfo >/dev/null 2>&1 || { echo "Xvfb on $DISPLAY does not answer" >&2; return 1; }
}

stop_private_display() {
    if [[ -n "${XVFB_PID:-}" ]]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=
    fi
}

# prepare_wine_prefix DIR: exports the Wine environment for DIR and creates
# the prefix on first use (wineboot -i, about 15 s). Stops any wineserver
# still running for DIR, so nothing from an earlier run remains.
prepare_wine_prefix() {
    export WINEPREFIX="$1"
    export WINEDEBUG=-all
    # No Mono/Gecko download prompts; and no menu entries or file
    # associations written into this machine's desktop (winemenubuilder
    # copies every shortcut and association a program makes into ~/.local).
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    mkdir -p "$WINEPREFIX"
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    if [[ ! -f "$WINEPREFIX/.tockwise-ready" ]]; then
        echo "Creating the Wine prefix $WINEPREFIX"
        # Checked by hand: callers test this function in a condition, where
        # set -e does not act, and a failed prefix must not be marked ready.
        if ! wineboot -i >/dev/null 2>&1 || ! wineserver -w || [[ ! -f "$WINEPREFIX/system.reg" ]]; then
            echo "wineboot could not create $WINEPREFIX" >&2
            return 1
        fi
        touch "$WINEPREFIX/.tockwise-ready"
    fi
    # A new prefix does not load the Wine font package's own fonts: without
    # Marlett the caption buttons are drawn as the letters "0 1 r".
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    if [[ -f /usr/share/wine/fonts/marlett.ttf && ! -f "$fonts/marlett.ttf" ]]; then
        mkdir -p "$fonts" && cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
    fi
}

# use_virtual_desktop: every window of the prefix opens inside one Wine
# virtual desktop (1280x800), as "explorer /desktop=" does. Windows get their
# frames as under a window manager, and showing a window no longer waits for
# an X window manager that Xvfb does not have (about 2 s per window).
use_virtual_desktop() {
    [[ -f "$WINEPREFIX/.tockwise-desktop" ]] && return 0
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1 &&
        wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f \
            </dev/null >/dev/null 2>&1 || return 1
    touch "$WINEPREFIX/.tockwise-desktop"
}

# no_crash_dialog: a crashing program prints its backtrace and ends, instead
# of Wine's "Program Error" dialog waiting on the invisible display until the
# test's timeout.
no_crash_dialog() {
    [[ -f "$WINEPREFIX/.tockwise-nocrashdialog" ]] && return 0
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        </dev/null >/dev/null 2>&1 || return 1
    touch "$WINEPREFIX/.tockwise-nocrashdialog"
}

# For the screenshot scripts: the test program (win_tests.exe) shows one
# window of ours inside a Wine virtual desktop on a private display, and the
# desktop is photographed.
# start_shot_display EXE: the prefix beside EXE (with the caption font) and
# an Xvfb display, stopped when the script ends. With SHOT_DPI set (e.g. 144
# for 150%) the pictures are taken in a prefix of their own whose screen has
# that many dots per inch (the LogPixels value), on a larger display.
start_shot_display() {
    shot_exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    shot_dpi=${SHOT_DPI:-96}
    local prefix=${WINEPREFIX:-$(dirname "$shot_exe")/wineprefix}
    if ((shot_dpi != 96)); then
        prefix="$(dirname "$shot_exe")/wineprefix-dpi$shot_dpi"
        export TOCKWISE_SCREEN=1920x1200
    fi
    prepare_wine_prefix "$prefix" || return 1
    if ((shot_dpi != 96)) && [[ ! -f "$WINEPREFIX/.tockwise-dpi" ]]; then
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$shot_dpi" /f \
            </dev/null >/dev/null 2>&1 || return 1
        wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
            /v LogPixels /t REG_DWORD /d "$shot_dpi" /f </dev/null >/dev/null 2>&1 || return 1
        wineserver -w
        touch "$WINEPREFIX/.tockwise-dpi"
    fi
    start_private_display || return 1
    trap stop_private_display EXIT
}

# scaled N: N pixels at 96 dpi at the shot's DPI.
scaled() { echo $((($1 * ${shot_dpi:-96} + 48) / 96)); }

# shoot_desktop FILE WxH TRIM ARGS...: shows the test program with ARGS in a
# desktop of WxH (at 96 dpi; larger at SHOT_DPI) and writes FILE. Without a
# window manager nobody gives the desktop the X focus and captions are drawn
# inactive; a click on its bottom right corner does it (xdotool is optional). TRIM 1 cuts the taskbar off and
# the picture down to the window.
shoot_desktop() {
    local file=$1 trim=$3
    local width height size
    width=$(scaled "${2%x*}")
    height=$(scaled "${2#*x}")
    size=${width}x$height
    shift 3
    wine explorer /desktop=shot,"$size" "$shot_exe" "$@" </dev/null >/dev/null 2>&1 &
    local shown=$!
    sleep 1.2
    if command -v xdotool >/dev/null 2>&1; then
        xdotool mousemove $((width - 5)) $((height - 5)) click 1
        # Away from the tray icon again, so its tip does not cover the picture.
        xdotool mousemove $((width / 2)) 2
    fi
    # A larger scale starts more slowly here.
    if ((${shot_dpi:-96} > 96)); then sleep 4.5; else sleep 3; fi
    if ((trim)); then
        import -window root png:- | convert - -crop "${size}+0+0" +repage -gravity south -chop "0x$(scaled 24)" \
            -trim +repage "$file"
    else
        import -window root png:- | convert - -crop "${size}+0+0" +repage "$file"
    fi
    wait $shown
    echo "wrote $file"
}
