#!/bin/sh
# Shows the demo machine's status menu with presets, a revert snapshot and the PHP Doctor's
# warnings on a virtual screen and saves a picture of it. Not part of the test run.
# Usage: scripts/capture-menu.sh [out.png] [--about]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
out=${1:-$root/menu.png}
[ "$#" -gt 0 ] && shift

for tool in Xvfb import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "Missing $tool: install the Debian packages xvfb and imagemagick" >&2
        exit 1
    fi
done

[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build" --target menu_preview

# A free display: Xvfb prints the number it took.
exec 3>&1
display_file=$(mktemp)
Xvfb -displayfd 1 -screen 0 1280x900x24 >"$display_file" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$display_file"' EXIT INT TERM
while [ ! -s "$display_file" ]; do sleep 0.1; done
display=":$(head -n 1 "$display_file")"

DISPLAY=$display QT_QPA_PLATFORM=xcb EXTREME_DOCTOR_MODE=1 "$build/scripts/menu_preview" "$@" &
preview=$!
sleep 2
DISPLAY=$display import -window root "$out"
wait "$preview" || true
echo "Saved $out"
