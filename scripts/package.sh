#!/usr/bin/env bash
# Builds the two packages of Tockwise from the Release build (build/win64):
#   build/dist/Tockwise-<version>-setup.exe  the per-user installer (NSIS)
#   build/dist/Tockwise-<version>.zip        the portable form, same files
# Both hold Tockwise.exe, the user guide ReadMe.htm with its pictures in
# Guide\, and the sample TokAuto.txt; the installer adds its uninstaller.
# Usage: scripts/package.sh   (scripts/test.sh runs it and tests the result)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOCKWISE_WIN64_BUILD:-$root/build/win64}
dist=$root/build/dist
"$root/scripts/setup-deps.sh"

# The Release build of the program (a build configured otherwise is set to Release).
if [[ $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null) != Release ]]; then
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target Tockwise -j"$(nproc)" >/dev/null

version_header=$build/generated/util/version.h
version=$(sed -n 's/^#define TOCKWISE_VERSION "\(.*\)"$/\1/p' "$version_header")
version_full=$(sed -n 's/^#define TOCKWISE_VERSION_FULL "\(.*\)"$/\1/p' "$version_header")
[[ -n $version && -n $version_full ]] || { echo "package: no version in $version_header" >&2; exit 1; }

# The staged files. The guide's pictures are the README's screenshots in
# docs/; installed they sit in Guide\ beside ReadMe.htm, so the guide's
# picture references gain that folder.
stage=$dist/stage
rm -rf "$stage"
mkdir -p "$stage/Guide"
cp "$build/Tockwise.exe" "$stage/"
cp "$root/packaging/TokAuto.txt" "$stage/"
mapfile -t pictures < <(grep -o 'src="[^"/]*\.png"' "$root/docs/ReadMe.htm" | sed 's/^src="//; s/"$//' | sort -u)
((${#pictures[@]})) || { echo "package: the guide shows no pictures" >&2; exit 1; }
for picture in "${pictures[@]}"; do
    [[ -f $root/docs/$picture ]] || { echo "package: the guide's picture docs/$picture is missing" >&2; exit 1; }
    cp "$root/docs/$picture" "$stage/Guide/"
done
sed 's/src="\([^"/]*\.png\)"/src="Guide\/\1"/g' "$root/docs/ReadMe.htm" >"$stage/ReadMe.htm"

setup=$dist/Tockwise-$version-setup.exe
zip=$dist/Tockwise-$version.zip
rm -f "$setup" "$zip"
makensis -V2 -DVERSION="$version" -DVERSION_FULL="$version_full" -DSTAGE="$stage" \
    -DOUTFILE="$setup" -DICON="$root/resources/tockwise.ico" "$root/packaging/tockwise.nsi"

# The portable form: one folder to unpack anywhere, with a starter that keeps
# the data beside the program ("/d=").
portable=$dist/portable/Tockwise-$version
rm -rf "$dist/portable"
mkdir -p "$portable"
cp -R "$stage"/. "$portable/"
cp "$root/packaging/Portable.cmd" "$portable/Tockwise Portable.cmd"
(cd "$dist/portable" && zip -q -X -r "$zip" "Tockwise-$version")
rm -rf "$dist/portable"

echo "package: $setup ($(stat -c %s "$setup") bytes)"
echo "package: $zip ($(stat -c %s "$zip") bytes)"
