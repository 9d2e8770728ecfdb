#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds the API reference with every Doxygen warning an error and checks
# that it holds the pages of the public interface (and the Qt help file).
#   check-api-doc.sh DOXYGEN DOXYFILE OUTPUT_DIR QCH(YES|NO)
set -eu
doxygen=$1
doxyfile=$2
output=$3
qch=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$output"
QT_QPA_PLATFORM=offscreen "$doxygen" "$doxyfile" || fail "the API reference has warnings (above)"
for page in index.html apply_8h.html velmor_8h.html tables_8h.html classvelmor_1_1report_1_1Printer.html; do
  [ -s "$output/html/$page" ] || fail "the API reference lacks $page"
done
grep -q VelmorSetHaltHandler "$output/html/velmor_8h.html" || fail "velmor.h's page does not show VelmorSetHaltHandler"
if [ "$qch" = YES ]; then
  [ -s "$output/velmor.qch" ] || fail "no velmor.qch"
  # A .qch is an SQLite database of the help's files.
  sqlite3 "$output/velmor.qch" "select count(*) from FileNameTable" | grep -qv '^0$' || fail "velmor.qch holds no files"
fi
echo "API reference built without warnings"
