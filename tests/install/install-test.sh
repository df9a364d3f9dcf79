#!/bin/sh
# `make install` into a made-up root: the program's own folder holds the program with its updater
# beside it (the folder an update replaces), the bin folder links to the program, and the desktop
# entry names an icon that is installed. Usage: install-test.sh <build folder>
set -eu
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

prefix=/opt/kestrin-test
DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >/dev/null
installed=$root$prefix

[ -L "$installed/bin/Kestrin" ] || fail "bin/Kestrin is not a link"
program=$(readlink -f "$installed/bin/Kestrin")
folder=$(dirname "$program")
[ "$(basename "$folder")" = Kestrin ] || fail "the program is not in a folder named Kestrin: $program"
[ -x "$program" ] && [ ! -L "$program" ] || fail "the link does not lead to the program: $program"
[ -x "$folder/Kestrin Self-Updater" ] || fail "the updater is not beside the program in $folder"
# The link is relative, so the installed tree works wherever DESTDIR put it.
case $(readlink "$installed/bin/Kestrin") in /*) fail "the link is absolute" ;; esac
"$installed/bin/Kestrin" --version | grep -q '^Kestrin ' || fail "the linked program does not run"

entry=$installed/share/applications/kestrin.desktop
[ -f "$entry" ] || fail "no desktop entry"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -n "$icon" ] || fail "the desktop entry names no icon"
for size in 16 32 48 256; do
    png=$installed/share/icons/hicolor/${size}x${size}/apps/$icon.png
    [ -f "$png" ] || fail "no $size px icon $png"
    head -c 8 "$png" | od -An -c | grep -q 'P   N   G' || fail "$png is not a PNG"
done
echo "installed as expected"
