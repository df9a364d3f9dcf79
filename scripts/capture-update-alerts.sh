#!/bin/sh
# Shows the two windows of an update on a virtual screen and saves a picture of each: Kestrin's
# newer-version alert (on a made-up cask file) and the self-updater's failure alert (started in
# an empty home, so it finds no manifest). Not part of the test run.
# Usage: scripts/capture-update-alerts.sh [out-folder]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
out=${1:-$root}

for tool in Xvfb import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "Missing $tool: install the Debian packages xvfb and imagemagick" >&2
        echo "  (sudo apt-get install -y xvfb imagemagick)" >&2
        exit 1
    fi
done

[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build" --target update_alert_preview kestrin_self_updater

home=$(mktemp -d)
fifo="$home/display"
mkfifo "$fifo"
pids=""
trap 'for pid in $pids; do kill "$pid" 2>/dev/null || true; done; rm -rf "$home"' EXIT INT TERM

# A free display, whichever the machine has left.
Xvfb -displayfd 3 -screen 0 1024x640x24 3>"$fifo" >/dev/null 2>&1 &
pids="$!"
read -r display <"$fifo"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb

"$build/scripts/update_alert_preview" &
pids="$! $pids"
sleep 3
import -window root "$out/update-newer-version.png"
kill "$!" 2>/dev/null || true

HOME="$home" "$build/Kestrin/Kestrin Self-Updater" --install-folder "$home/Applications" >/dev/null &
pids="$! $pids"
sleep 3
import -window root "$out/update-failure.png"
echo "Saved $out/update-newer-version.png and $out/update-failure.png"
