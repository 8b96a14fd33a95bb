#!/usr/bin/env bash
# Configures the local build used by run.sh and test.sh. It carries a loopback
# update endpoint and the test update key, so a local run or a test never asks
# the real update server; release builds keep the CMake defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORIKA_UPDATER_ENDPOINT="http://127.0.0.1:47615/applications/desktop/latest.json" \
  -DVELMORIKA_UPDATER_PUBKEY="$(cat tests/fixtures/updater/test.pub.b64)" >/dev/null
