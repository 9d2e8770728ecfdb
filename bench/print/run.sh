#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# velmor-print with many data records: the sample customer list, one
# customer a record, printed to PDF. Memory must stay flat whatever the count:
# the data file is read one record at a time.
#   bench/print/run.sh BUILD_DIR [RECORDS...]     (default 1000 100000 1000000)
# Prints per count: the data file's size, wall time and peak memory of the
# whole run, and the pages printed.
set -eu
build=$(cd "${1:?usage: run.sh BUILD_DIR [RECORDS...]}" && pwd)
shift
[ $# -gt 0 ] || set -- 1000 100000 1000000
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
cd "$work"
. "$source/bench/sample-store.sh"
sample_store "$build" "$source"
for n in "$@"; do
  awk -v n="$n" 'BEGIN {
    printf "{\"report\": {\"PrintDate\": {\"date\": \"2026-12-22\"}, \"CustomerCount\": %d},\n \"records\": [\n", n
    for (i = 1; i <= n; i++) {
      printf "  {\"detail\": \"CustomerRow\", \"values\": {\"CustomerNo\": %d, \"CustomerName\": \"Customer %d Ltd.\", \"City\": \"Newcastle\", \"Phone\": \"5858131064\", \"CreditLimit\": %d, \"LastOrder\": {\"date\": \"2026-06-06\"}, \"Active\": %s}}%s\n", i, i, (i % 50) * 100, (i % 3 ? "true" : "false"), (i < n ? "," : "")
    }
    print " ]}"
  }' >data.json
  echo "$n records, data file $(du -h data.json | cut -f1):"
  /usr/bin/time -v "$build/tools/velmor-print/velmor-print" --type "Customer list" --data data.json \
    --output list.pdf 2>time.txt || { cat time.txt; exit 1; }
  grep -E 'page\(s\) to' time.txt | sed 's/^velmor-print: /    /'
  grep -E 'Elapsed \(wall clock\)|Maximum resident set size' time.txt | sed 's/^\s*/    /'
  rm -f data.json list.pdf
done
