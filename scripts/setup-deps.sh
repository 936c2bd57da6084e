#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests and scripts/run.sh
# use. Only missing packages are installed, so a prepared machine skips apt.
set -euo pipefail

packages=(
    make cmake g++                      # native build
    g++-mingw-w64-x86-64                # Windows cross build (the -posix compilers, windres)
    wine wine64 xvfb x11-utils          # running the Windows build on a virtual display
    fonts-wine fonts-liberation         # caption glyphs and dialog fonts under Wine
    libgtest-dev googletest             # unit tests (native) and Windows tests (from source)
    libbenchmark-dev                    # bench/
    clang libclang-rt-14-dev            # fuzz/ (libFuzzer and the sanitizers)
    imagemagick                         # screenshots ("import")
    chrony xinetd                       # loopback time servers for the time-sync tests
    python3-icalendar python3-recurring-ical-events  # the calendar files' peer in the tests
    libcap2-bin                         # capsh: Wine runs without the clock and reboot capabilities
    nsis zip                            # scripts/package.sh: the installer (makensis) and the portable zip
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "setup-deps: missing ${missing[*]}; run this script as root once (no sudo here)" >&2
        exit 1
    fi
    sudo=(sudo)
fi
echo "setup-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update
# Without the recommended extras: the list above is complete, and it is
# what the build and the tests are run with.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
