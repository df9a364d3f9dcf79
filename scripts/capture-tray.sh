#!/bin/sh
# Starts Kestrin in demo mode beside a tray on a virtual screen and saves a picture of the
# screen, so a developer can see the status item; with --menu it first clicks the status item,
# so the picture shows the open menu. Not part of the test run.
# Usage: scripts/capture-tray.sh [--menu] [out.png]
set -eu

open_menu=false
if [ "${1:-}" = "--menu" ]; then
    open_menu=true
    shift
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
out=${1:-$root/shot.png}

for tool in Xvfb trayer import xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "Missing $tool: install the Debian packages xvfb, trayer, imagemagick and xdotool" >&2
        echo "  (sudo apt-get install -y xvfb trayer imagemagick xdotool)" >&2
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
kestrin=$!
pids="$kestrin $pids"
sleep 4
if $open_menu; then
    # The status item is the one window the program shows; a click in its middle opens the menu.
    icon=$(DISPLAY=:77 xdotool search --pid "$kestrin" | head -n 1)
    if [ -z "$icon" ]; then
        echo "Kestrin's status item did not appear" >&2
        exit 1
    fi
    eval "$(DISPLAY=:77 xdotool getwindowgeometry --shell "$icon")"
    DISPLAY=:77 xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
    sleep 1
fi
DISPLAY=:77 import -window root "$out"
echo "Saved $out"
