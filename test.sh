#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Sets up and runs the tests.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
build_dir=${VELMOR_BUILD_DIR:-build}
# The tests make and empty stores: never on a server named for real work.
unset VELMOR_STORE
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=/tmp/runtime-$(id -u)
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" --output-on-failure --timeout 300 -j "$(nproc)" "$@"
