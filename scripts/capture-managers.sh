#!/bin/sh
# Shows each PHP management window on the bundled made-up machine on a virtual screen and saves
# a picture of it, so a developer can check how they look. Not part of the test run.
# Usage: scripts/capture-managers.sh [out-folder] [window...]
# Windows: versions install extensions extensions-search limits doctor doctor-warnings composer (all by
# default).
set -eu
. "$(dirname "$0")/capture-common.sh"

out=${1:-$root/shots}
[ "$#" -gt 0 ] && shift
windows=${*:-versions install extensions extensions-search limits doctor doctor-warnings composer}

needs "xvfb imagemagick" Xvfb import
build_targets managers_preview
mkdir -p "$out"
start_screen "$screen_size"

for window in $windows; do
    QT_QPA_PLATFORM=xcb "$build/scripts/managers_preview" "$window" >/dev/null 2>&1 &
    preview=$!
    pids="$preview $pids"
    case $window in
        install) sleep 8 ;;
        composer) sleep 2 ;;
        *) sleep 5 ;;
    esac
    import -window root "$out/$window.png"
    kill "$preview" 2>/dev/null || true
    wait "$preview" 2>/dev/null || true
    echo "Saved $out/$window.png"
done
