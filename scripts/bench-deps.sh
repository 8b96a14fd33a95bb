#!/usr/bin/env bash
# Installs what only the benchmarks need (the browser a shop would otherwise
# run, for the side-by-side figures). Idempotent; run as root.
set -euo pipefail
source "$(dirname "$0")/lib/install-packages.sh"

PACKAGES=(chromium)

install_packages "${PACKAGES[@]}"
