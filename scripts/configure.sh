#!/usr/bin/env bash
# Configures the development build used by run.sh, test.sh and bench.sh (the
# `dev` preset, in build-dev/ unless BUILD_DIR says otherwise). It carries a
# loopback update endpoint and the test update key, so a local run or a test
# never asks the real update server; it cannot be installed or packaged.
# Releases use the `release` preset instead (README, "Releases").
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-dev}
cmake --preset dev -B "$BUILD_DIR" >/dev/null
