#!/bin/sh
# Runs clang-tidy with .clang-tidy over the program's sources, using the compile commands of the
# build folder given (by default build/); any finding fails.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
command -v run-clang-tidy >/dev/null 2>&1 || { echo "clang-tidy is missing (Debian package clang-tidy)." >&2; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "No $build/compile_commands.json: build first." >&2; exit 1; }
root=$(pwd)
run-clang-tidy -p "$build" -quiet -j "$(nproc)" "$root/(Kestrin|QZAlert|QZAppUpdater|Kestrin_Self_Updater)/.*\\.cpp\$" > "$build/lint.log" 2>&1 || true
if grep -E "(warning|error):" "$build/lint.log"; then
    echo "clang-tidy found the problems above (the whole output is in $build/lint.log)." >&2
    exit 1
fi
echo "clang-tidy found nothing."
