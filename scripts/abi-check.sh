#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Holds the public ABI of libvelmor.so to its baseline in abi/.
#
#   abi-check.sh BUILD_DIR                   compare; fails on an incompatible change
#   abi-check.sh BUILD_DIR --update          record the baseline of this SONAME
#   abi-check.sh BUILD_DIR --update --break  record it over a break (before a
#                                            first release of the SONAME only)
#
# The baseline is abi/<SONAME>.abi.gz: abidw's XML of the public API, the
# symbols of version VELMOR_0 and the types they reach (the internals the
# programs link, version VELMOR_PRIVATE, are left out). Added functions pass; a removed or changed
# function, variable or type of the public API fails. An incompatible change
# takes a new SONAME (VELMOR_SOVERSION in CMakeLists.txt) and a baseline of
# its own: --update refuses to write over the baseline of the same SONAME
# with an incompatible one. Needs a build with debug information.
set -eu
build=$1
mode=${2:-check}
allow_break=${3:-}
source=$(cd "$(dirname "$0")/.." && pwd)
library=$build/libvelmor.so
[ -e "$library" ] || { echo "abi-check: there is no $library" >&2; exit 2; }
soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[ -n "$soname" ] || { echo "abi-check: $library has no SONAME" >&2; exit 2; }
baseline=$source/abi/$soname.abi.gz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The public symbols, as a symbol list abidw keeps to. Weak ones are inline
# functions and template instances the library happens to hold: a host
# makes its own, so they come and go without breaking anyone.
{
  echo "[abi_whitelist]"
  readelf --dyn-syms -W "$library" |
    awk '$5 == "GLOBAL" && $8 ~ /@@?VELMOR_0$/ { sub(/@@?VELMOR_0$/, "", $8); print "  " $8 }' | sort -u
} >"$work/public.list"
[ "$(wc -l <"$work/public.list")" -gt 1 ] || { echo "abi-check: $library exports no symbol of version VELMOR_0" >&2; exit 2; }

# Everything the headers export is public: a function or class marked
# VELMOR_EXPORT whose symbols fell to VELMOR_PRIVATE is missing from
# library/velmor.map.
tail -n +2 "$work/public.list" | sed 's/^  //' | c++filt >"$work/public.demangled"
missing=0
for name in $(grep -rhE '^ *VELMOR_EXPORT ' "$source/include/velmor" |
                sed -nE 's/^ *VELMOR_EXPORT [^(]*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)\(.*/\1/p' | sort -u); do
  grep -qE "(^|[^A-Za-z0-9_])$name(\(|\[|$)" "$work/public.demangled" ||
    { echo "abi-check: $name is declared VELMOR_EXPORT but is not public (VELMOR_0); name it in library/velmor.map" >&2; missing=1; }
done
# A class may export nothing of its own (inline members only), but what it
# exports is public.
readelf --dyn-syms -W "$library" | awk '$8 ~ /@@?VELMOR_PRIVATE$/ { sub(/@@?VELMOR_PRIVATE$/, "", $8); print $8 }' |
  c++filt >"$work/private.demangled"
for name in $(grep -rhoE 'class VELMOR_EXPORT [A-Za-z_][A-Za-z0-9_]*' "$source/include/velmor" | awk '{print $3}' | sort -u); do
  if grep -E "^(velmor::)?([a-z]+::)?$name::[A-Za-z_~]" "$work/private.demangled" | grep -v "::Impl::" | grep -q .; then
    echo "abi-check: members of class $name are not public (VELMOR_0); name the class in library/velmor.map" >&2
    missing=1
  fi
done
[ $missing -eq 0 ] || exit 1

readelf -S "$library" | grep -q '\.debug_info' ||
  { echo "abi-check: $library has no debug information (build it as RelWithDebInfo or Debug)" >&2; exit 2; }
abidw --no-corpus-path --no-comp-dir-path --no-show-locs --type-id-style hash \
  --headers-dir "$source/include" --drop-private-types --kmi-whitelist "$work/public.list" \
  --out-file "$work/current.abi" "$library" ||
  { echo "abi-check: abidw could not read $library" >&2; exit 2; }

compare() {
  status=0
  gzip -dc "$baseline" >"$work/baseline.abi"
  abidiff --no-added-syms "$work/baseline.abi" "$work/current.abi" >"$work/report" || status=$?
  # abidiff's status is a bit field: 1 error, 2 usage, 4 a change, 8 an
  # incompatible change.
  if [ $((status & 3)) -ne 0 ]; then
    cat "$work/report" >&2
    echo "abi-check: abidiff failed ($status)" >&2
    exit 2
  fi
  [ $((status & 8)) -eq 0 ]
}

case $mode in
  check)
    if [ ! -e "$baseline" ]; then
      echo "abi-check: no baseline for $soname; record one with: scripts/abi-check.sh BUILD_DIR --update" >&2
      exit 1
    fi
    if ! compare; then
      cat "$work/report"
      echo "abi-check: $soname breaks its ABI (above). Undo the change, or take a new SONAME:" \
           "raise VELMOR_SOVERSION and record its baseline with --update." >&2
      exit 1
    fi
    echo "abi-check: $soname keeps the ABI of abi/$soname.abi.gz"
    ;;
  --update)
    if [ -e "$baseline" ] && ! compare; then
      cat "$work/report"
      if [ "$allow_break" != "--break" ]; then
        echo "abi-check: this breaks the ABI of $soname; an incompatible change takes a new SONAME" >&2
        exit 1
      fi
      echo "abi-check: recording a break of $soname" >&2
    fi
    gzip -9nc "$work/current.abi" >"$baseline"
    echo "abi-check: recorded abi/$soname.abi.gz"
    ;;
  *)
    echo "usage: abi-check.sh BUILD_DIR [--update [--break]]" >&2
    exit 64
    ;;
esac
