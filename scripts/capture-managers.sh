#!/bin/sh
# Shows each PHP management window on the bundled made-up machine on a virtual screen and saves
# a picture of it, so a developer can check how they look. Not part of the test run.
# Usage: scripts/capture-managers.sh [out-folder] [window...]
# Windows: versions install extensions limits doctor doctor-warnings composer (all by default).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
out=${1:-$root/shots}
[ "$#" -gt 0 ] && shift
windows=${*:-versions install extensions limits doctor doctor-warnings composer}

for tool in Xvfb import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "Missing $tool: install the Debian packages xvfb and imagemagick" >&2
        exit 1
    fi
done

[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build" --target managers_preview
mkdir -p "$out"

# A free display: Xvfb picks it and prints its number.
exec 3>"$out/.display"
Xvfb -displayfd 3 -screen 0 1280x900x24 >/dev/null 2>&1 &
xvfb=$!
preview=""
trap 'kill $preview "$xvfb" 2>/dev/null || true; rm -f "$out/.display"' EXIT INT TERM
for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -s "$out/.display" ] && break
    sleep 0.5
done
display=":$(cat "$out/.display")"

for window in $windows; do
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/scripts/managers_preview" "$window" >/dev/null 2>&1 &
    preview=$!
    case $window in
        install) sleep 8 ;;
        composer) sleep 2 ;;
        *) sleep 5 ;;
    esac
    DISPLAY=$display import -window root "$out/$window.png"
    kill "$preview" 2>/dev/null || true
    wait "$preview" 2>/dev/null || true
    preview=""
    echo "Saved $out/$window.png"
done
