#!/bin/sh
# Starts Kestrin in demo mode beside a tray on a virtual screen and saves a picture of the
# screen, so a developer can see the status item. Not part of the test run.
# Usage: scripts/capture-tray.sh [out.png]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
out=${1:-$root/shot.png}

for tool in Xvfb trayer import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "Missing $tool: install the Debian packages xvfb, trayer and imagemagick" >&2
        echo "  (sudo apt-get install -y xvfb trayer imagemagick)" >&2
        exit 1
    fi
done

[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build" --target Kestrin

pids=""
trap 'for pid in $pids; do kill "$pid" 2>/dev/null || true; done' EXIT INT TERM

Xvfb :77 -screen 0 1024x768x24 >/dev/null 2>&1 &
pids="$!"
sleep 1
DISPLAY=:77 trayer --edge top --align right --widthtype pixel --width 200 --heighttype pixel --height 26 \
    --transparent false >/dev/null 2>&1 &
pids="$! $pids"
sleep 1
DISPLAY=:77 QT_QPA_PLATFORM=xcb "$build/Kestrin/Kestrin" --demo &
pids="$! $pids"
sleep 4
DISPLAY=:77 import -window root "$out"
echo "Saved $out"
