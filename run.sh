#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Sets up and runs the main job: builds the sample store in out/ and shows
# what it holds.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
build_dir=${VELMOR_BUILD_DIR:-build}
exec scripts/demo.sh "$build_dir"
