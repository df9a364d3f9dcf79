#!/bin/sh
# Starts Kestrin in demo mode under a Wayland compositor (Weston, drawn in a window of a virtual
# screen) beside a panel that draws tray items itself (Xfce's, below the compositor's output,
# on a session bus of its own), opens Kestrin's own menu as a left click on the tray does (the
# item's Activate) and saves a picture of the screen. The welcome tour is the window of Kestrin
# that is open; --no-window closes it first. --preferences then chooses Preferences in the menu,
# so the picture shows the preferences window under the compositor. Not part of the test run.
# Usage: scripts/capture-wayland.sh [--no-window] [--preferences] [out.png]
set -eu

close_window=false
preferences=false
while [ "$#" -gt 0 ]; do
    case "$1" in
    --no-window) close_window=true ;;
    --preferences) preferences=true ;;
    -*) echo "Unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
    shift
done

. "$(dirname "$0")/capture-common.sh"
out=${1:-$root/shots/wayland.png}
mkdir -p "$(dirname "$out")"

packages="xvfb weston qt6-wayland xfce4-panel dbus imagemagick xdotool x11-utils"
needs "$packages" Xvfb weston xfce4-panel dbus-daemon dbus-send import xdotool xwininfo
if ! dpkg -s qt6-wayland >/dev/null 2>&1; then
    echo "Missing Qt's Wayland platform: install the Debian packages $packages" >&2
    exit 1
fi
build_targets Kestrin

# The compositor's output fills the screen but for a strip below it, where the panel lies.
width=${screen_size%%x*}
height=${screen_size#*x}
height=${height%%x*}
panel=32
start_screen "${width}x$((height + panel))x24" bare

# A session bus of the script's own; what it starts for its clients is ended with them.
export NO_AT_BRIDGE=1
XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$work/config}
export XDG_CONFIG_HOME
mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<PANEL
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="dark-mode" type="bool" value="true"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="$panel"/>
      <property name="icon-size" type="uint" value="22"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
PANEL
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
pids="$! $pids"
for _ in $(seq 50); do
    [ -s "$work/bus" ] && break
    sleep 0.1
done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

bus_call() {
    dbus-send --session --print-reply "$@" 2>/dev/null
}
# Every client of the script's bus (the panel's settings daemon among them) ends before the bus.
end_bus_clients() {
    for name in $(bus_call --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames |
        sed -n 's/^ *string "\(:[^"]*\)"$/\1/p'); do
        pid=$(bus_call --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetConnectionUnixProcessID \
            "string:$name" | sed -n 's/^ *uint32 //p')
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    done
}
trap 'end_bus_clients; cleanup' EXIT

mkdir -m 700 "$work/compositor"
XDG_RUNTIME_DIR="$work/compositor" weston --backend=x11-backend.so --width="$width" --height="$height" \
    --socket=wayland-kestrin --idle-time=0 >"$work/weston.log" 2>&1 &
pids="$! $pids"
for _ in $(seq 100); do
    [ -S "$work/compositor/wayland-kestrin" ] && break
    sleep 0.1
done
if ! [ -S "$work/compositor/wayland-kestrin" ]; then
    echo "Weston did not start:" >&2
    cat "$work/weston.log" >&2
    exit 1
fi
xfce4-panel --disable-wm-check >"$work/panel.log" 2>&1 &
pids="$! $pids"

# A runtime folder and home of its own, so that it never hands its start to another running
# Kestrin and shows its welcome tour.
mkdir -m 700 "$work/runtime"
mkdir "$work/home"
env -u DISPLAY HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=wayland \
    WAYLAND_DISPLAY="$work/compositor/wayland-kestrin" "$build/Kestrin/Kestrin" --demo >"$work/kestrin.log" 2>&1 &
pids="$! $pids"

# The item the panel shows: a bus name, or a bus name and an object path.
item=""
for _ in $(seq 150); do
    item=$(bus_call --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
        string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems |
        sed -n 's/^ *string "\([^"]*\)"$/\1/p' | head -n 1)
    [ -n "$item" ] && break
    sleep 0.1
done
if [ -z "$item" ]; then
    echo "Kestrin's tray item did not appear on the panel" >&2
    cat "$work/kestrin.log" >&2
    exit 1
fi
case "$item" in
*/*) service=${item%%/*} path=/${item#*/} ;;
*) service=$item path=/StatusNotifierItem ;;
esac
sleep 3

# Keys reach the compositor while its window has the virtual screen's focus.
compositor=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Weston Compositor.*/\1/p' | head -n 1)
press() {
    xdotool windowfocus "$compositor" key "$@"
    sleep 1
}
if $close_window; then
    press Escape
fi
bus_call --dest="$service" "$path" org.kde.StatusNotifierItem.Activate int32:0 int32:0 >/dev/null
sleep 1.5
if $preferences; then
    press ctrl+comma
    sleep 1
fi
import -window root "$out"
echo "Saved the screen ($DISPLAY, Weston $width x $height$($close_window && echo ", no window")) to $out"
