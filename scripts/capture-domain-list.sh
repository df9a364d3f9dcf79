#!/bin/sh
# Pictures of the domain list on the demo machine, light and dark: the list, its context menu,
# the requirement popover, the selection sheet and both add sheets. Not part of the test run.
# Usage: scripts/capture-domain-list.sh [folder]   (default: ./domain-list-pictures)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
out=${1:-$root/domain-list-pictures}
mkdir -p "$out"

for tool in Xvfb import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "Missing $tool: install the Debian packages xvfb and imagemagick" >&2
        exit 1
    fi
done

[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build" --target domain_list_preview

# A free display: Xvfb picks one and prints its number.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 1 -screen 0 1100x720x24 >"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT INT TERM
read -r display <"$fifo"
export DISPLAY=":$display"

for theme in light dark; do
    flag=""
    [ "$theme" = dark ] && flag="--dark"
    for scene in list menu popover popover-suggestions selection add-site add-proxy add-proxy-invalid empty; do
        QT_QPA_PLATFORM=xcb "$build/scripts/domain_list_preview" $flag "$scene" >/dev/null 2>&1 &
        preview=$!
        sleep 2.5
        import -window root "$out/$scene-$theme.png"
        kill "$preview" 2>/dev/null || true
        wait "$preview" 2>/dev/null || true
    done
done
echo "Saved pictures in $out"
