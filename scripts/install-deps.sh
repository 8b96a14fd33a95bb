#!/usr/bin/env bash
# Installs every Debian package the shell, its tests and its benchmarks need.
# Idempotent; run as root. Skips apt entirely when everything is already there.
set -euo pipefail
source "$(dirname "$0")/lib/install-packages.sh"

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config git clang-19 libclang-rt-19-dev
  llvm-19
  # the Debian package: dependencies from the binary, checks of the entry
  dpkg-dev desktop-file-utils
  # libraries
  libgtk-3-dev libx11-dev libwebkit2gtk-4.1-dev libnotify-dev libcups2-dev
  libcurl4-openssl-dev nlohmann-json3-dev libicu-dev libsodium-dev
  libbrotli-dev brotli libzip-dev libasio-dev libgtest-dev libgmock-dev
  libbenchmark-dev ca-certificates libxcb1-dev
  # run time: display, window manager, tray host, D-Bus, printing
  xvfb xauth openbox trayer xdotool x11-utils wmctrl dbus dbus-x11
  cups-daemon cups-client cups-filters cups
  # run time: the web content sandbox
  bubblewrap xdg-dbus-proxy
  # test tools
  python3 minisign poppler-utils imagemagick zip unzip procps psmisc
  # the reference dbusmenu client (dbusmenu-dumper), reading the tray menu
  libdbusmenu-tools
)

install_packages "${PACKAGES[@]}"
