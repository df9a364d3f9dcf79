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

. "$(dirname "$0")/capture-common.sh"
out=${1:-$root/shots/tray.png}
mkdir -p "$(dirname "$out")"

needs "xvfb trayer imagemagick xdotool" Xvfb trayer import xdotool
build_targets Kestrin
start_screen "$screen_size"

trayer --edge top --align right --widthtype pixel --width 200 --heighttype pixel --height 26 \
    --transparent true --alpha 0 --tint "$panel" >/dev/null 2>&1 &
pids="$! $pids"
sleep 1
# A runtime folder of its own, so that it never hands its start to another running Kestrin.
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$build/Kestrin/Kestrin" --demo >"$work/kestrin.log" 2>&1 &
kestrin=$!
pids="$kestrin $pids"
sleep 4
if $open_menu; then
    # The status item is the program's one small window (on a first start the welcome tour is
    # there too: it is closed first); a click in its middle opens the menu.
    icon=""
    for window in $(xdotool search --onlyvisible --pid "$kestrin"); do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        if [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ]; then
            icon=$window
        else
            xdotool windowactivate --sync "$window" key Escape 2>/dev/null || true
        fi
    done
    sleep 0.5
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
