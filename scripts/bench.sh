#!/usr/bin/env bash
# Benchmarks the shell side by side with the engine's floor (a bare WebKitGTK
# window) and with Chromium in app mode, in one run on this machine, and runs
# every bench/*_bench program. Prints the tables. Without a display it starts
# a virtual one with a window manager, as scripts/run.sh does.
# Environment: BENCH_RUNS (runs of each program, default 9), BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
./scripts/install-deps.sh
./scripts/bench-deps.sh
BUILD_DIR=${BUILD_DIR:-build-dev}
BUILD_DIR="$BUILD_DIR" ./scripts/configure.sh
cmake --build "$BUILD_DIR" -j"$(( $(nproc) > 8 ? 8 : $(nproc) ))" >/dev/null

PIDS=()
cleanup() { for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT
source "$ROOT/scripts/lib/virtual-display.sh"

if [[ -z "${DISPLAY:-}" ]]; then
  start_virtual_display
fi
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
  start_session_bus
fi

echo "Velmorika POS benchmarks on $(nproc) cores, $(uname -r), $(date -u +%FT%TZ)"
echo
python3 "$ROOT/bench/startup_memory.py" --runs "${BENCH_RUNS:-9}" \
  --shell "$BUILD_DIR/velmorika-pos" --floor "$BUILD_DIR/bench/engine_floor" \
  --chromium "$(command -v chromium)" --watch "$BUILD_DIR/bench/colour_watch"

status=0
for bench in "$BUILD_DIR"/bench/*_bench; do
  [[ -x "$bench" ]] || continue
  echo
  echo "== $(basename "$bench")"
  "$bench" || { echo "$(basename "$bench") failed (exit $?)"; status=1; }
done
exit $status
