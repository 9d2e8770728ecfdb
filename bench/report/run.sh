#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Times the Performance Anchor Report: the floor (QPdfWriter alone) and the
# engine with ready texts and with pictures, at the given record counts.
#   bench/report/run.sh BUILD_DIR [RECORDS...]     (default 1000 10000 100000)
# RUNS=N (default 5) runs of each, interleaved (floor, texts, pictures, floor,
# …) so that what else the machine does falls on all three alike. Runs one
# program at a time; prints each run's wall time, CPU time (user + system)
# and peak memory, then the medians, each against the floor's, and the load
# average.
set -eu
build=${1:?usage: run.sh BUILD_DIR [RECORDS...]}
shift
[ $# -gt 0 ] || set -- 1000 10000 100000
runs=${RUNS:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen
median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# run WHAT RECORDS: one run; appends "seconds peak-kB cpu-seconds" to
# $out/WHAT.times.
run() {
  if [ "$1" = floor ]; then
    /usr/bin/time -f '%e %M %U %S' -o "$out/time" "$build/bench/report/bench_report_floor" "$2" "$out/floor.pdf" >/dev/null
  else
    /usr/bin/time -f '%e %M %U %S' -o "$out/time" "$build/bench/report/bench_report_anchor" "$2" "$out/$1.pdf" "$1" >/dev/null
  fi
  awk '{ print $1, $2, $3 + $4 }' "$out/time" >>"$out/$1.times"
  printf '    %-8s %7.2f s  cpu %7.2f s  peak %6d kB\n' "$1" $(awk '{ print $1, $3 + $4, $2 }' "$out/time")
}
for n in "$@"; do
  echo "$n records, $runs interleaved runs (load average $(cut -d' ' -f1-3 /proc/loadavg)):"
  rm -f "$out"/*.times
  i=0
  while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    for what in floor texts pictures; do run "$what" "$n"; done
  done
  floor=$(cut -d' ' -f1 "$out/floor.times" | median)
  floorCpu=$(cut -d' ' -f3 "$out/floor.times" | median)
  for what in floor texts pictures; do
    wall=$(cut -d' ' -f1 "$out/$what.times" | median)
    cpu=$(cut -d' ' -f3 "$out/$what.times" | median)
    printf '  median %-8s %7.2f s  %.3fx floor   cpu %7.2f s  %.3fx floor   peak at most %d kB\n' \
      "$what" "$wall" "$(awk -v a="$wall" -v b="$floor" 'BEGIN { print a / b }')" \
      "$cpu" "$(awk -v a="$cpu" -v b="$floorCpu" 'BEGIN { print a / b }')" \
      "$(cut -d' ' -f2 "$out/$what.times" | sort -n | tail -n 1)"
  done
  ls -l "$out"/*.pdf | awk '{print "    " $5 " bytes " $9}' | sed "s|$out/||"
  echo "  load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
done
