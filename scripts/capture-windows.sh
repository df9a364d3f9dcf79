#!/bin/sh
# Opens each preferences pane, the welcome tour and the status menu with its widgets on a virtual
# screen, one after the other, and saves a picture of each, so a developer can check how they
# look. Not part of the test run. Usage: scripts/capture-windows.sh [output folder]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
out=${1:-$root/shots}

for tool in Xvfb import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "Missing $tool: install the Debian packages xvfb and imagemagick" >&2
        echo "  (sudo apt-get install -y xvfb imagemagick)" >&2
        exit 1
    fi
done

[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build" --target windows_preview
mkdir -p "$out"

pids=""
trap 'for pid in $pids; do kill "$pid" 2>/dev/null || true; done' EXIT INT TERM

# A free display: Xvfb names the one it took.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x900x24 3>"$fifo" >/dev/null 2>&1 &
pids="$!"
display=":$(head -n 1 "$fifo")"
rm -f "$fifo"

capture() {
    name=$1
    shift
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/scripts/windows_preview" "$@" >"$out/$name.log" 2>&1 &
    preview=$!
    sleep 5
    DISPLAY=$display import -window root "$out/$name.png"
    # The preview ends by itself a few seconds later and cleans up after itself.
    wait "$preview" 2>/dev/null || true
    echo "Saved $out/$name.png"
}

[ -n "${ONLY:-}" ] || capture prefs-general prefs 0 --shortcut
[ -n "${ONLY:-}" ] || capture prefs-appearance prefs 1
[ -n "${ONLY:-}" ] || capture prefs-visibility prefs 2
[ -n "${ONLY:-}" ] || capture prefs-notifications prefs 3
[ -n "${ONLY:-}" ] || capture onboarding onboarding
capture menu menu
capture menu-trouble menu-trouble
