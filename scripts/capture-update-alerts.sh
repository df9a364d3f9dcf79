#!/bin/sh
# Shows the two windows of an update on a virtual screen and saves a picture of each: Kestrin's
# newer-version alert (on a made-up cask file) and the self-updater's failure alert (started in
# an empty home, so it finds no manifest). Not part of the test run.
# With KESTRIN_PREVIEW_THEME=dark both are dark: the updater, a program of its own, then takes
# a dark desktop palette.
# Usage: scripts/capture-update-alerts.sh [out-folder]   (default: shots/)
set -eu

. "$(dirname "$0")/capture-common.sh"
out=${1:-$root/shots}
mkdir -p "$out"

needs "xvfb imagemagick" Xvfb import
build_targets update_alert_preview kestrin_self_updater
start_screen "$screen_size"
export QT_QPA_PLATFORM=xcb
home="$work/home"
mkdir -p "$home"

"$build/scripts/update_alert_preview" &
pids="$! $pids"
sleep 3
import -window root "$out/update-newer-version.png"
kill "$!" 2>/dev/null || true

(
    [ "${KESTRIN_PREVIEW_THEME:-}" = dark ] && KESTRIN_DESKTOP_THEME=dark desktop_palette
    HOME="$home" exec "$build/Kestrin/Kestrin Self-Updater" --install-folder "$home/Applications" >/dev/null
) &
pids="$! $pids"
sleep 3
import -window root "$out/update-failure.png"
echo "Saved $out/update-newer-version.png and $out/update-failure.png"
