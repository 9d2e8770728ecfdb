#!/usr/bin/env bash
# Sets up and runs the tests.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
build_dir=${VELMOR_BUILD_DIR:-build}
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" --output-on-failure --timeout 300 -j "$(nproc)" "$@"
