#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Start-up cost of a huge velmors.ini: writes one of KEYS keys (default
# 5,000,000, in a section of its own beside [ReportDesigner] and [Store])
# next to the sample store, then times velmor-store list and velmor-print
# --explain there, with their peak memory.
# Usage: bench/ini/run.sh BUILD [KEYS]
set -euo pipefail
build=$(cd "$1" && pwd)
keys=${2:-5000000}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
. "$root/bench/sample-store.sh"
sample_store "$build" "$root"
awk -v keys="$keys" 'BEGIN {
  print "[ReportDesigner]"; print "TextButtonClose=Close";
  print "[Filler]"; for (i = 0; i < keys; i++) printf "Key%d=value %d\n", i, i;
  print "[Store]"; print "Unused=1" }' >velmors.ini
echo "velmors.ini: $keys keys, $(du -h velmors.ini | cut -f1)"
measure() {
  local name=$1
  shift
  /usr/bin/time -f "$name: %e s, peak %M KiB" "$@" >/dev/null 2>time.txt || true
  grep -v "^warning: " time.txt
}
measure "velmor-store list" "$build/tools/velmor-store/velmor-store" list
measure "velmor-print --explain" env QT_QPA_PLATFORM=offscreen "$build/tools/velmor-print/velmor-print" --type 1 --explain
