#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# What the programs say at start. velmor-designer and velmor-demo printed
# Qt's notice that XDG_RUNTIME_DIR is not set, and the main job said "no
# display" when there was one and VELMOR_NO_DESIGNER=1 only skipped the
# designer.
set -euo pipefail
source_dir=$1
build_dir=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; cat "$out/.log"; exit 1; }

DISPLAY=:987 VELMOR_NO_DESIGNER=1 VELMOR_OUT_DIR="$out" "$source_dir/scripts/demo.sh" "$build_dir" >"$out/.log" 2>&1 ||
  fail "the main job"
grep -q "no display" "$out/.log" && fail "said no display though DISPLAY is set"
grep -q "VELMOR_NO_DESIGNER is set" "$out/.log" || fail "did not say why the designer is not opened"

cd "$out"
quiet() {
  env -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen "$@" >"$out/.log" 2>&1 || fail "$*"
  grep -q XDG_RUNTIME_DIR "$out/.log" && fail "$1 spoke of XDG_RUNTIME_DIR"
  return 0
}
quiet "$build_dir/tools/velmor-designer/velmor-designer" --procedure sample --screenshot designer.png
quiet "$build_dir/tools/velmor-demo/velmor-demo" --data-dir "$source_dir/samples/data" --screenshot demo.png
[ -s designer.png ] && [ -s demo.png ] || fail "no screenshots"
echo "ok"
