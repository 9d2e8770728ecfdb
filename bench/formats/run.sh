#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The output formats with many records: the sample customer list (one
# customer a record, 20 to a page) printed to XLSX and CSV, beside
# libxlsxwriter alone writing the same cells (bench_xlsx_floor), and to HTML
# and SVG pages.
#   bench/formats/run.sh BUILD_DIR [RECORDS] [PAGE_RECORDS]
#     (default 100000 records to XLSX and CSV, 25000 records = 1000 pages to
#     HTML and SVG)
# Prints per run: wall time, peak memory and the output's size.
set -eu
build=$(cd "${1:?usage: run.sh BUILD_DIR [RECORDS] [PAGE_RECORDS]}" && pwd)
records=${2:-100000}
page_records=${3:-25000}
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
cd "$work"
. "$source/bench/sample-store.sh"
sample_store "$build" "$source"
data() {
  awk -v n="$1" 'BEGIN {
    printf "{\"report\": {\"PrintDate\": {\"date\": \"2026-12-22\"}, \"CustomerCount\": %d},\n \"records\": [\n", n
    for (i = 1; i <= n; i++) {
      printf "  {\"detail\": \"CustomerRow\", \"values\": {\"CustomerNo\": %d, \"CustomerName\": \"Customer %d Ltd.\", \"City\": \"Newcastle\", \"Phone\": \"5858131064\", \"CreditLimit\": %d, \"LastOrder\": {\"date\": \"2026-06-06\"}, \"Active\": %s}}%s\n", i, i, (i % 50) * 100, (i % 3 ? "true" : "false"), (i < n ? "," : "")
    }
    print " ]}"
  }' >"$2"
}
measure() {  # label output command...
  label=$1
  output=$2
  shift 2
  /usr/bin/time -v "$@" 2>time.txt >/dev/null || { cat time.txt; exit 1; }
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt)
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)
  size=$(du -ch $output 2>/dev/null | tail -1 | cut -f1)
  printf '%-34s %10s  %8d kB peak  %8s\n' "$label" "$wall" "$rss" "$size"
}
vprint="$build/tools/velmor-print/velmor-print"
data "$records" many.json
data "$page_records" pages.json
echo "customer list, $records records:"
measure "XLSX (velmor-print)" list.xlsx "$vprint" --type "Customer list" --data many.json --output list.xlsx
measure "XLSX (libxlsxwriter alone)" floor.xlsx "$build/bench/formats/bench_xlsx_floor" floor.xlsx "$records"
measure "CSV (velmor-print)" list.csv "$vprint" --type "Customer list" --data many.json --output list.csv
measure "PDF (velmor-print)" list.pdf "$vprint" --type "Customer list" --data many.json --output list.pdf
echo "customer list, $page_records records:"
measure "HTML (velmor-print)" list.html "$vprint" --type "Customer list" --data pages.json --output list.html
measure "SVG pages (velmor-print)" "list-*.svg" "$vprint" --type "Customer list" --data pages.json --output list.svg
echo "pages: $(ls list-*.svg | wc -l) SVG files"
