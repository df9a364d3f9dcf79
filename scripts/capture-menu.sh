#!/bin/sh
# Shows the demo machine's status menu with presets, a revert snapshot and the PHP Doctor's
# warnings on a virtual screen and saves a picture of it. Not part of the test run.
# Usage: scripts/capture-menu.sh [out.png] [--about | --unreadable-limits]
set -eu
. "$(dirname "$0")/capture-common.sh"

out=${1:-$root/menu.png}
[ "$#" -gt 0 ] && shift

needs "xvfb imagemagick" Xvfb import
build_targets menu_preview
start_screen "$screen_size"

QT_QPA_PLATFORM=xcb EXTREME_DOCTOR_MODE=1 "$build/scripts/menu_preview" "$@" &
preview=$!
pids="$preview $pids"
sleep 2
import -window root "$out"
wait "$preview" || true
echo "Saved $out"
