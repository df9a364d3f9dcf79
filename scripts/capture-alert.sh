#!/bin/sh
# Shows one real alert window on a virtual screen and saves a picture of it, so a developer can
# check how it looks. Not part of the test run. Usage: scripts/capture-alert.sh [out.png] [--no-description]
set -eu
. "$(dirname "$0")/capture-common.sh"

out=${1:-$root/alert.png}
[ "$#" -gt 0 ] && shift

needs "xvfb imagemagick" Xvfb import
build_targets qzalert_preview
start_screen "$screen_size"

QT_QPA_PLATFORM=xcb "$build/scripts/qzalert_preview" "$@" &
preview=$!
pids="$preview $pids"
sleep 2
import -window root "$out"
wait "$preview" || true
echo "Saved $out"
