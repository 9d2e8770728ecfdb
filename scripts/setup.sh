#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the Debian packages the build needs when they are missing, then
# configures and builds into build/ (or $VELMOR_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  libsqlite3-dev libpq-dev zlib1g-dev postgresql qt6-base-dev qt6-base-dev-tools nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils xvfb xauth fonts-liberation2 fonts-dejavu-core time dpkg-dev file
  cups printer-driver-cups-pdf cups-filters ghostscript
  libxlsxwriter-dev qt6-svg-dev python3-openpyxl chromium librsvg2-bin
  doxygen qt6-documentation-tools sqlite3
  libzint-dev zbar-tools dmtx-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${VELMOR_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${VELMOR_BUILD_TYPE:-RelWithDebInfo} ${VELMOR_CMAKE_ARGS:-}
cmake --build "$build_dir" -j "$(nproc)"
