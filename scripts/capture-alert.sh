#!/bin/sh
# Shows one real alert window on a virtual screen and saves a picture of it, so a developer can
# check how it looks. Not part of the test run. Usage: scripts/capture-alert.sh [out.png] [--no-description]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
out=${1:-$root/alert.png}
[ "$#" -gt 0 ] && shift

for tool in Xvfb import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "Missing $tool: install the Debian packages xvfb and imagemagick" >&2
        echo "  (sudo apt-get install -y xvfb imagemagick)" >&2
        exit 1
    fi
done

[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build" --target qzalert_preview

Xvfb :77 -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT INT TERM
sleep 1

DISPLAY=:77 QT_QPA_PLATFORM=xcb "$build/scripts/qzalert_preview" "$@" &
preview=$!
sleep 2
DISPLAY=:77 import -window root "$out"
wait "$preview" || true
echo "Saved $out"
