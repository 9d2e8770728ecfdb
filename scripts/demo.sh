#!/usr/bin/env bash
# The main job on an already built tree: the sample store, and what it holds.
set -euo pipefail
build_dir=$(cd "${1:-build}" && pwd)
cd "$(dirname "$0")/.."
mkdir -p out
cd out
rm -f VELMOR1.TPS
"$build_dir/tools/velmor-store/velmor-store" create
"$build_dir/tools/velmor-store/velmor-store" load ../samples/store.json
"$build_dir/tools/velmor-store/velmor-store" list
