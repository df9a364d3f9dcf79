#!/bin/sh
# Starts Kestrin in demo mode beside a tray on a virtual screen and saves a picture of the
# screen, so a developer can see the status item; with --menu it first clicks the status item,
# so the picture shows the open menu; with --dark the tray's panel is dark instead of light.
# Not part of the test run.
# Usage: scripts/capture-tray.sh [--menu] [--dark] [out.png]
set -eu

open_menu=false
panel=0xececec
while [ "$#" -gt 0 ]; do
    case "$1" in
    --menu) open_menu=true ;;
    --dark) panel=0x2b2b2b ;;
    -*) echo "Unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
    shift
done

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
out=${1:-$root/shots/tray.png}
mkdir -p "$(dirname "$out")"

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
work=$(mktemp -d)
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The server picks a display nobody uses and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
pids="$!"
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if ! [ -s "$work/display" ]; then
    echo "The virtual screen did not start" >&2
    exit 1
fi
DISPLAY=:$(cat "$work/display")
export DISPLAY

trayer --edge top --align right --widthtype pixel --width 200 --heighttype pixel --height 26 \
    --transparent true --alpha 0 --tint "$panel" >/dev/null 2>&1 &
pids="$! $pids"
sleep 1
QT_QPA_PLATFORM=xcb "$build/Kestrin/Kestrin" --demo >"$work/kestrin.log" 2>&1 &
kestrin=$!
pids="$kestrin $pids"
sleep 4
if $open_menu; then
    # The status item is the one window the program shows; a click in its middle opens the menu.
    icon=$(xdotool search --pid "$kestrin" | head -n 1)
    if [ -z "$icon" ]; then
        echo "Kestrin's status item did not appear" >&2
        exit 1
    fi
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
    sleep 1
fi
import -window root "$out"
echo "Saved the screen ($DISPLAY, $( $open_menu && echo "menu open, " )panel $panel) to $out"
