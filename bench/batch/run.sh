#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Batch printing: N one-page invoices of the sample design to N PDFs with
# velmor-print --batch, with --jobs 1 and with one worker per core, side by
# side, against the bare QPdfWriter floor writing N one-page PDFs in one
# process.
#   bench/batch/run.sh BUILD_DIR [N...]        (default 1000 10000)
# Prints per N: wall time, jobs/s, peak memory of each run; the speed-up of
# all cores over one, its share of the ideal (cores x one), and each run's
# ratio to the floor.
set -eu
build=$(cd "${1:?usage: run.sh BUILD_DIR [N...]}" && pwd)
shift
[ $# -gt 0 ] || set -- 1000 10000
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

for n in "$@"; do
  invoice_jobs "$n" >jobs.jsonl
  echo "$n one-page invoices ($cores cores):"
  rm -rf out floor && mkdir out floor
  measure "$build/bench/report/bench_report_floor" --files "$n" floor
  floor=$seconds
  printf '  floor (QPdfWriter, %d files, 1 process) %8.2f s %7s files/s  peak %6d kB  cpu %.1f ms/job\n' \
    "$n" "$floor" "$(rate "$n" "$floor")" "$peak" "$(awk -v c="$cpu" -v n="$n" 'BEGIN { print 1000 * c / n }')"
  for jobs in 1 "$cores"; do
    rm -rf out && mkdir out
    measure "$build/tools/velmor-print/velmor-print" --batch jobs.jsonl --jobs "$jobs"
    pages=$(ls out | wc -l)
    [ "$pages" -eq "$n" ] || { echo "  only $pages of $n PDFs written"; cat run.txt; exit 1; }
    eval "seconds_$jobs=$seconds"
    printf '  velmor-print --batch --jobs %-2d          %8.2f s %7s jobs/s   peak %6d kB  cpu %.1f ms/job  %.2fx floor\n' \
      "$jobs" "$seconds" "$(rate "$n" "$seconds")" "$peak" "$(awk -v c="$cpu" -v n="$n" 'BEGIN { print 1000 * c / n }')" \
      "$(awk -v a="$seconds" -v b="$floor" 'BEGIN { print a / b }')"
  done
  eval "all=\$seconds_$cores"
  awk -v one="$seconds_1" -v all="$all" -v c="$cores" 'BEGIN {
    printf "  all cores over one: %.2fx (ideal %d, goal 0.7 x %d = %.1f; %.0f%% of ideal)\n", one / all, c, c, 0.7 * c, 100 * one / all / c }'
  echo "  load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg) (other work on the machine takes cores)"
  pdfinfo out/inv-00001.pdf | grep -E '^Pages' | sed 's/^/  first invoice: /'
done
