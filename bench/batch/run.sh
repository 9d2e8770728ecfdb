#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Batch printing: N one-page invoices of the sample design to N PDFs with
# velmor-print --batch, with --jobs 1 and with one worker per core, side by
# side, against the floor: a bare QPdfWriter program drawing the same invoice
# into N PDFs in one process, the logo decoded once (bench_batch_floor).
#   bench/batch/run.sh BUILD_DIR [N...]        (default 1000 10000)
# RUNS=R (default 3) rounds of the three, interleaved. Prints per N: wall
# time, peak memory and CPU time of each run; the medians, jobs/s, each
# median's ratio to the floor's, and the speed-up of all cores over one with
# its share of the ideal (cores x one).
set -eu
build=$(cd "${1:?usage: run.sh BUILD_DIR [N...]}" && pwd)
shift
[ $# -gt 0 ] || set -- 1000 10000
runs=${RUNS:-3}
source=$(cd "$(dirname "$0")/../.." && pwd)
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
cd "$work"
. "$source/bench/sample-store.sh"
sample_store "$build" "$source"

# Runs a command under /usr/bin/time; sets $seconds (wall), $cpu (user +
# system seconds) and $peak (kB).
measure() {
  /usr/bin/time -f '%e %M %U %S' -o time.txt "$@" >/dev/null 2>run.txt || { cat run.txt; exit 1; }
  seconds=$(cut -d' ' -f1 time.txt)
  peak=$(cut -d' ' -f2 time.txt)
  cpu=$(awk '{ print $3 + $4 }' time.txt)
}
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.0f", n / s }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for n in "$@"; do
  invoice_jobs "$n" >jobs.jsonl
  echo "$n one-page invoices ($cores cores, $runs interleaved runs; load average $(cut -d' ' -f1-3 /proc/loadavg)):"
  rm -f times-*
  i=0
  while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    rm -rf out floor && mkdir out floor
    measure "$build/bench/batch/bench_batch_floor" jobs.jsonl "$n" floor
    echo "$seconds $peak $cpu" >>times-floor
    printf '    floor (QPdfWriter, 1 process)  %8.2f s  peak %6d kB  cpu %.1f ms/job\n' \
      "$seconds" "$peak" "$(awk -v c="$cpu" -v n="$n" 'BEGIN { print 1000 * c / n }')"
    for jobs in 1 "$cores"; do
      rm -rf out && mkdir out
      measure "$build/tools/velmor-print/velmor-print" --batch jobs.jsonl --jobs "$jobs"
      pages=$(ls out | wc -l)
      [ "$pages" -eq "$n" ] || { echo "  only $pages of $n PDFs written"; cat run.txt; exit 1; }
      echo "$seconds $peak $cpu" >>"times-$jobs"
      printf '    velmor-print --batch --jobs %-2d  %8.2f s  peak %6d kB  cpu %.1f ms/job\n' \
        "$jobs" "$seconds" "$peak" "$(awk -v c="$cpu" -v n="$n" 'BEGIN { print 1000 * c / n }')"
    done
  done
  floor=$(cut -d' ' -f1 times-floor | median)
  printf '  median floor                          %8.2f s %7s files/s  cpu %.1f ms/job\n' "$floor" \
    "$(rate "$n" "$floor")" "$(cut -d' ' -f3 times-floor | median | awk -v n="$n" '{ print 1000 * $1 / n }')"
  for jobs in 1 "$cores"; do
    median=$(cut -d' ' -f1 "times-$jobs" | median)
    eval "seconds_$jobs=$median"
    printf '  median velmor-print --batch --jobs %-2d %8.2f s %7s jobs/s   cpu %.1f ms/job  %.2fx floor  peak at most %d kB\n' \
      "$jobs" "$median" "$(rate "$n" "$median")" \
      "$(cut -d' ' -f3 "times-$jobs" | median | awk -v n="$n" '{ print 1000 * $1 / n }')" \
      "$(awk -v a="$median" -v b="$floor" 'BEGIN { print a / b }')" \
      "$(cut -d' ' -f2 "times-$jobs" | sort -n | tail -n 1)"
  done
  eval "all=\$seconds_$cores"
  awk -v one="$seconds_1" -v all="$all" -v c="$cores" 'BEGIN {
    printf "  all cores over one: %.2fx (ideal %d, goal 0.8 x %d = %.1f; %.0f%% of ideal)\n", one / all, c, c, 0.8 * c, 100 * one / all / c }'
  echo "  load average after: $(cut -d' ' -f1-3 /proc/loadavg) (other work on the machine takes cores)"
  pdfinfo out/inv-00001.pdf | grep -E '^Pages' | sed 's/^/  first invoice: /'
done
