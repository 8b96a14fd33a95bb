#!/usr/bin/env bash
# Builds and runs the shell. With no POS origin configured (no VELMORIKA_POS_URL
# and no saved origin) it serves the local demo POS page on loopback and points
# the shell at it. Without a display it starts Xvfb, a window manager and a
# tray host, runs the shell, saves a screenshot and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
BUILD_DIR="$BUILD_DIR" ./scripts/configure.sh
cmake --build "$BUILD_DIR" -j"$(nproc)" --target velmorika-pos

PIDS=()
cleanup() { for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

saved_origin="${XDG_DATA_HOME:-$HOME/.local/share}/com.velmorika.posdesktop/runtime-origin.txt"
if [[ -z "${VELMORIKA_POS_URL:-}" && ! -s "$saved_origin" ]]; then
  exec {demo_fd}< <(python3 "$ROOT/demo/server.py")
  PIDS+=($!)
  read -r -u "$demo_fd" demo_port
  export VELMORIKA_POS_URL="http://127.0.0.1:$demo_port"
  echo "demo POS page: $VELMORIKA_POS_URL"
fi

if [[ -n "${DISPLAY:-}" ]]; then
  "$BUILD_DIR/velmorika-pos"
  exit $?
fi

# No display: a virtual one with a window manager and a tray host.
exec {xvfb_fd}< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null)
PIDS+=($!)
read -r -u "$xvfb_fd" display_number
export DISPLAY=":$display_number"
openbox >/dev/null 2>&1 & PIDS+=($!)
sleep 0.5
trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 & PIDS+=($!)
# The bus forks away from this script: keep its pid so that it ends with the rest.
dbus_out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || true
dbus_address=$(sed -n 1p <<<"$dbus_out")
dbus_pid=$(sed -n 2p <<<"$dbus_out")
[[ -n "$dbus_pid" ]] && PIDS+=("$dbus_pid")
[[ -n "$dbus_address" ]] && export DBUS_SESSION_BUS_ADDRESS="$dbus_address"

"$BUILD_DIR/velmorika-pos" & shell_pid=$!
PIDS+=($shell_pid)
sleep "${SCREENSHOT_AFTER:-6}"
mkdir -p "$ROOT/out"
import -display "$DISPLAY" -window root "$ROOT/out/screenshot.png"
echo "screenshot of the shell on the virtual display: $ROOT/out/screenshot.png"
if ! kill -0 "$shell_pid" 2>/dev/null; then
  wait "$shell_pid"
  exit $?
fi
