#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The print queue's overhead: N one-page invoices printed by 1, 2 and 4
# worker processes of velmor-print --worker --jobs 4 on one queue, against
# one process of velmor-print --batch --jobs 4, 8 and 16 (the same threads
# in all).
#   bench/queue/run.sh BUILD_DIR [N]        (default 10000)
# The queue lives on a throw-away server (scripts/test-server.sh, Unix
# socket) unless VELMOR_BENCH_SERVER names one. Per row: wall time from the
# enqueue to the last worker's end, jobs/s, and the queue's time over the
# batch's, and the CPU time of the printing processes per job (the workers'
# together; the server's own is not counted), which other work on the
# machine disturbs less than the wall time.
set -eu
build=$(cd "${1:?usage: run.sh BUILD_DIR [N]}" && pwd)
n=${2:-10000}
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
cd "$work"
. "$source/bench/sample-store.sh"
sample_store "$build" "$source"
print=$build/tools/velmor-print/velmor-print
if [ -n "${VELMOR_BENCH_SERVER:-}" ]; then
  server=$VELMOR_BENCH_SERVER
else
  "$source/scripts/test-server.sh" start "$work/server.conn" $$
  server=$(cat "$work/server.conn")
fi
invoice_jobs "$n" >jobs.jsonl
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
rate() { awk -v n="$n" -v s="$1" 'BEGIN { printf "%.0f", n / s }'; }

echo "$n one-page invoices ($(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)):"
for workers in 1 2 4; do
  threads=$((4 * workers))
  rm -rf out && mkdir out
  start=$(now)
  /usr/bin/time -f '%U %S' -o cpu-batch.txt "$print" --batch jobs.jsonl --jobs "$threads" >/dev/null 2>run.txt ||
    { cat run.txt; exit 1; }
  batch=$(elapsed "$start" "$(now)")
  batchCpu=$(awk '{ print $1 + $2 }' cpu-batch.txt)

  rm -rf out && mkdir out
  schema=bench_queue_$$_$workers
  psql "$server" -q -c "CREATE SCHEMA $schema"
  queue="$server options='-c search_path=$schema'"
  start=$(now)
  "$print" --enqueue jobs.jsonl --queue "$queue" >/dev/null 2>run.txt || { cat run.txt; exit 1; }
  pids=
  for w in $(seq "$workers"); do
    /usr/bin/time -f '%U %S' -o "cpu-$w.txt" \
      "$print" --worker --until-idle --jobs 4 --queue "$queue" >/dev/null 2>"worker-$w.txt" &
    pids="$pids $!"
  done
  for pid in $pids; do wait "$pid" || { cat worker-*.txt; exit 1; }; done
  queued=$(elapsed "$start" "$(now)")
  "$print" --queue-status --queue "$queue" >status.txt
  grep -q "0 waiting, 0 running, $n done, 0 failed" status.txt || { cat status.txt; exit 1; }
  queueCpu=$(cat cpu-[0-9]*.txt | awk '{ sum += $1 + $2 } END { print sum }')
  rm -f cpu-[0-9]*.txt
  written=$(ls out | wc -l)
  [ "$written" -eq "$n" ] || { echo "  only $written of $n PDFs written"; exit 1; }
  perJob() { awk -v c="$1" -v n="$n" 'BEGIN { printf "%.2f", 1000 * c / n }'; }
  printf '  --batch --jobs %-2d        %8.2f s %6s jobs/s   cpu %s ms/job\n' "$threads" "$batch" "$(rate "$batch")" \
    "$(perJob "$batchCpu")"
  printf '  %d worker(s) x --jobs 4    %8.2f s %6s jobs/s   cpu %s ms/job   wall %+.1f%%, cpu %+.1f%% over the batch\n' \
    "$workers" "$queued" "$(rate "$queued")" "$(perJob "$queueCpu")" \
    "$(awk -v q="$queued" -v b="$batch" 'BEGIN { print 100 * (q / b - 1) }')" \
    "$(awk -v q="$queueCpu" -v b="$batchCpu" 'BEGIN { print 100 * (q / b - 1) }')"
  echo "  load average: $(cut -d' ' -f1-3 /proc/loadavg)"
done
