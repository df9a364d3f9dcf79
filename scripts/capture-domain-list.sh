#!/bin/sh
# Pictures of the domain list on the demo machine, light and dark: the list, its context menu,
# the requirement popover, the selection sheet, both add sheets and both empty states. Not part
# of the test run.
# Usage: scripts/capture-domain-list.sh [folder]   (default: ./domain-list-pictures)
set -eu
. "$(dirname "$0")/capture-common.sh"

out=${1:-$root/domain-list-pictures}
mkdir -p "$out"

needs "xvfb imagemagick" Xvfb import
build_targets domain_list_preview
start_screen "$screen_size"

for theme in light dark; do
    flag=""
    [ "$theme" = dark ] && flag="--dark"
    for scene in list menu popover popover-suggestions selection add-site add-proxy add-proxy-invalid empty no-match; do
        QT_QPA_PLATFORM=xcb "$build/scripts/domain_list_preview" $flag "$scene" >/dev/null 2>&1 &
        preview=$!
        pids="$preview $pids"
        sleep 2.5
        import -window root "$out/$scene-$theme.png"
        kill "$preview" 2>/dev/null || true
        wait "$preview" 2>/dev/null || true
    done
done
echo "Saved pictures in $out"
