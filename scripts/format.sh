#!/bin/sh
# Formats the project's C++ sources with clang-format and .clang-format; with --check it changes
# nothing and fails when a file is not formatted (the test run uses that).
set -eu
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null 2>&1 || { echo "clang-format is missing (Debian package clang-format)." >&2; exit 1; }
files=$(find Kestrin QZAlert QZAppUpdater Kestrin_Self_Updater tests bench scripts \
    \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
if [ "${1:-}" = "--check" ]; then
    echo "$files" | xargs clang-format --dry-run -Werror
else
    echo "$files" | xargs clang-format -i
fi
