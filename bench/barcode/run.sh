#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Barcodes in batches: N one-page labels, each with a QR code of its own
# value, against the same labels printing that value as text, with
# velmor-print --batch, one worker and one per core.
#   bench/barcode/run.sh BUILD_DIR [N...]        (default 10000)
# Prints per N and worker count: wall time, ms per job, peak memory of both
# and the ratio with the code to without; checks that the codes read back.
set -eu
build=$(cd "${1:?usage: run.sh BUILD_DIR [N...]}" && pwd)
shift
[ $# -gt 0 ] || set -- 10000
source=$(cd "$(dirname "$0")/../.." && pwd)
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
cd "$work"
"$build/tools/velmor-store/velmor-store" create >/dev/null
"$build/tools/velmor-store/velmor-store" load "$source/bench/barcode/labels.json" >/dev/null

measure() {
  /usr/bin/time -f '%e %M' -o time.txt "$@" >/dev/null 2>run.txt || { cat run.txt; exit 1; }
  seconds=$(cut -d' ' -f1 time.txt)
  peak=$(cut -d' ' -f2 time.txt)
}

for n in "$@"; do
  for design in 1 2; do
    awk -v n="$n" -v d="$design" 'BEGIN {
      for (i = 1; i <= n; i++)
        printf "{\"type\": \"Label\", \"design\": %d, \"output\": \"out%d/label-%05d.pdf\", \"data\": {\"records\": [{\"detail\": \"Label\", \"values\": {\"Name\": \"Parcel %d\", \"Code\": \"https://track.example/P%08d\"}}]}}\n", d, d, i, i, i
    }' >"jobs$design.jsonl"
  done
  echo "$n labels ($cores cores):"
  for jobs in 1 "$cores"; do
    for design in 1 2; do
      rm -rf "out$design" && mkdir "out$design"
      measure "$build/tools/velmor-print/velmor-print" --batch "jobs$design.jsonl" --jobs "$jobs"
      [ "$(ls "out$design" | wc -l)" -eq "$n" ] || { echo "  not every label written"; cat run.txt; exit 1; }
      eval "seconds_$design=$seconds peak_$design=$peak"
    done
    awk -v n="$n" -v j="$jobs" -v a="$seconds_1" -v b="$seconds_2" -v pa="$peak_1" -v pb="$peak_2" 'BEGIN {
      printf "  --jobs %-2d  with QR code %7.2f s %6.3f ms/job peak %6d kB | as text %7.2f s %6.3f ms/job peak %6d kB | ratio %.2f\n",
        j, a, 1000 * a / n, pa, b, 1000 * b / n, pb, a / b }'
  done
  pdftoppm -r 200 -png -singlefile out1/label-00001.pdf first
  echo "  first label reads: $(zbarimg --quiet --raw first.png)"
  echo "  load average: $(cut -d' ' -f1-3 /proc/loadavg)"
done
