#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The main job once deleted out/ on every run, and every design made there.
# Two runs on one directory: the second keeps the store, its changed design
# and a file of the user's, and prints the samples beside them.
set -euo pipefail
source_dir=$1
build_dir=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
run() { VELMOR_NO_DESIGNER=1 VELMOR_OUT_DIR="$out" "$source_dir/scripts/demo.sh" "$build_dir" >"$out/.log" 2>&1; }
fail() { echo "FAIL: $*"; cat "$out/.log"; exit 1; }

run || fail "first run"
grep -q "creating the sample store" "$out/.log" || fail "no sample store made"
[ -f "$out/invoice.pdf" ] && [ -f "$out/customer-list-1.png" ] || fail "samples not printed"

cat >"$out/.mine.json" <<'JSON'
{"Layouts": [{"DESIGNNUMBER": 77, "TYPENUMBER": 1, "DESIGNNAME": "Made by the user"}]}
JSON
(cd "$out" && "$build_dir/tools/velmor-store/velmor-store" load .mine.json >/dev/null)
echo "notes" >"$out/mine.txt"
mkdir -p "$out/samples/images"
echo "not the sample logo" >"$out/samples/images/logo.png"

run || fail "second run"
grep -q "keeping the store" "$out/.log" || fail "no word about the kept store"
grep -q "design 77: Made by the user" "$out/.log" || fail "the user's design is gone"
[ "$(cat "$out/mine.txt")" = notes ] || fail "the user's file is gone"
[ "$(cat "$out/samples/images/logo.png")" = "not the sample logo" ] || fail "an image was overwritten"
[ -f "$out/invoice.pdf" ] || fail "samples not printed beside the store"
[ ! -e "$out/samples/images/images" ] || fail "images copied into themselves"
echo "ok"
