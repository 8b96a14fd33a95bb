#!/usr/bin/env bash
# Builds and runs the shell. With no POS origin configured (no VELMORIKA_POS_URL
# and no saved origin) it serves the local demo POS page on loopback and points
# the shell at it. Without a display it starts Xvfb, a window manager and a
# tray host, runs the shell, saves a screenshot and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-dev}
BUILD_DIR="$BUILD_DIR" ./scripts/configure.sh
cmake --build "$BUILD_DIR" -j"$(nproc)" --target velmorika-pos

PIDS=()
cleanup() { for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT
source "$ROOT/scripts/lib/virtual-display.sh"

identifier=$(sed -n 's/^VELMORIKA_APP_IDENTIFIER:INTERNAL=//p' "$BUILD_DIR/CMakeCache.txt")
saved_origin="${XDG_DATA_HOME:-$HOME/.local/share}/$identifier/runtime-origin.txt"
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
start_virtual_display --tray
start_session_bus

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
