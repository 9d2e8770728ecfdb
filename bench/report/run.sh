#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Times the Performance Anchor Report: the floor (QPdfWriter alone) and the
# engine with ready texts and with pictures, at the given record counts.
#   bench/report/run.sh BUILD_DIR [RECORDS...]     (default 1000 10000 100000)
# Runs one program at a time; prints wall time, pages/s and peak memory.
set -eu
build=${1:?usage: run.sh BUILD_DIR [RECORDS...]}
shift
[ $# -gt 0 ] || set -- 1000 10000 100000
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen
measure() {
  /usr/bin/time -v "$@" 2>"$out/time" | sed 's/$//'
  grep -E 'Maximum resident set size' "$out/time" | sed 's/^\s*/    /'
}
for n in "$@"; do
  measure "$build/bench/report/bench_report_floor" "$n" "$out/floor.pdf"
  measure "$build/bench/report/bench_report_anchor" "$n" "$out/texts.pdf" texts
  measure "$build/bench/report/bench_report_anchor" "$n" "$out/pictures.pdf" pictures
  ls -l "$out"/*.pdf | awk '{print "    " $5 " bytes " $9}' | sed "s|$out/||"
done
