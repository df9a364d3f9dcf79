# What the capture scripts share; they source it (`. "$(dirname "$0")/capture-common.sh"`).
# It sets `root` and `build`, ends the processes listed in `pids` and removes the folder `work`
# when the script ends.

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}

pids=""
work=$(mktemp -d)
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# needs "<Debian packages>" <tool>...: stops with the line that installs them when a tool is missing.
needs() {
    packages=$1
    shift
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "Missing $tool: install the Debian packages $packages" >&2
            echo "  (sudo apt-get install -y $packages)" >&2
            exit 1
        fi
    done
}

# build_targets <target>...: configures the build folder if needed and builds the targets.
build_targets() {
    [ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
    cmake --build "$build" --target "$@"
}

# start_screen <width>x<height>x<depth> [bare]: a virtual screen on a display nobody uses (the
# server writes the number it took once it is ready); exports DISPLAY. `bare` starts no window
# manager (for a compositor drawn in a window of its own).
start_screen() {
    Xvfb -displayfd 3 -screen 0 "$1" 3>"$work/display" >/dev/null 2>&1 &
    pids="$! $pids"
    for _ in $(seq 50); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    if ! [ -s "$work/display" ]; then
        echo "The virtual screen did not start" >&2
        exit 1
    fi
    DISPLAY=:$(head -n 1 "$work/display")
    export DISPLAY
    # Windows get the frame and title bar a user sees, where a window manager is installed.
    if [ "${2:-}" != bare ] && command -v openbox >/dev/null 2>&1; then
        openbox >/dev/null 2>&1 &
        pids="$! $pids"
        sleep 0.5
    fi
    desktop_palette
}

# The screen of a small laptop, on which every window must fit with its frame; SCREEN=1024x768
# (or any width x height) takes another.
screen_size=${SCREEN:-1280x800}x24

# desktop_palette: with KESTRIN_DESKTOP_THEME=dark, the programs started afterwards take a dark
# palette the way a user's desktop hands it to them (qt6ct with its "darker" colours, the Fusion
# style and qt6ct's own font) instead of the preview tools' own one. FONT_SIZE=13 (points) sets
# the desktop's font size, on the light desktop too.
desktop_palette() {
    [ "${KESTRIN_DESKTOP_THEME:-}" = dark ] || [ -n "${FONT_SIZE:-}" ] || return 0
    needs "qt6ct" qt6ct
    mkdir -p "$work/config/qt6ct"
    if [ "${KESTRIN_DESKTOP_THEME:-}" = dark ]; then
        cat >"$work/config/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
CONF
    else
        printf '[Appearance]\nstyle=Fusion\n' >"$work/config/qt6ct/qt6ct.conf"
    fi
    if [ -n "${FONT_SIZE:-}" ]; then
        printf '[Fonts]\ngeneral="Sans Serif,%s,-1,5,50,0,0,0,0,0"\nfixed="Monospace,%s,-1,5,50,0,0,0,0,0"\n' \
            "$FONT_SIZE" "$FONT_SIZE" >>"$work/config/qt6ct/qt6ct.conf"
    fi
    XDG_CONFIG_HOME="$work/config"
    QT_QPA_PLATFORMTHEME=qt6ct
    export XDG_CONFIG_HOME QT_QPA_PLATFORMTHEME
    unset KESTRIN_PREVIEW_THEME
}
