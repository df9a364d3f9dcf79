#!/bin/sh
# Opens each preferences pane, the welcome tour and the status menu with its widgets on a virtual
# screen, one after the other, and saves a picture of each, so a developer can check how they
# look. Not part of the test run. Usage: scripts/capture-windows.sh [output folder]
# (SCREEN=1024x768 for a smaller screen, FONT_SIZE=13 for a larger font, see capture-common.sh)
set -eu
. "$(dirname "$0")/capture-common.sh"

out=${1:-$root/shots}

needs "xvfb imagemagick" Xvfb import
build_targets windows_preview
mkdir -p "$out"
start_screen "$screen_size"

capture() {
    name=$1
    shift
    QT_QPA_PLATFORM=xcb "$build/scripts/windows_preview" "$@" >"$out/$name.log" 2>&1 &
    preview=$!
    pids="$preview $pids"
    sleep 5
    import -window root "$out/$name.png"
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
