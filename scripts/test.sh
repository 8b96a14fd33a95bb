#!/usr/bin/env bash
# Builds the shell and runs every test (unit, integration, end-to-end, fuzz,
# sanitizers) through CTest. Installs the packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-dev}
BUILD_DIR="$BUILD_DIR" ./scripts/configure.sh
cmake --build "$BUILD_DIR" -j"$(nproc)"
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(( $(nproc) / 2 > 1 ? $(nproc) / 2 : 1 ))" --timeout 600 "$@"
