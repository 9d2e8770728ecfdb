#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs the build into a temporary prefix and builds hosts outside the
# tree against it: the C++ host of the checked interface (find_package), a
# C host (pkg-config, a C compiler), and the host the README shows, taken
# from README.md as it stands. Runs them without a display and checks what
# each prints, its exit status and the files it leaves.
#   run.sh BUILD_DIR SOURCE_DIR [HOST_FLAGS]
set -eu
build=$1
source=$2
flags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }
# Every host here runs as a console program does: no display of any kind.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM VELMOR_STORE
expect() {  # expect FILE TEXT: the line TEXT is in FILE
  grep -qxF -- "$2" "$1" || fail "\"$2\" is not in $1: $(cat "$1")"
}

cmake --install "$build" --prefix "$prefix" >/dev/null
[ -s "$prefix/share/doc/velmor/api/index.html" ] || fail "the API reference is not installed"
[ -s "$prefix/share/doc/velmor/velmor.qch" ] || fail "the API reference for Qt Creator is not installed"

echo '#include <velmor/velmor.h>' | cc -std=c99 -Wall -Wextra -Werror -pedantic -fsyntax-only -x c \
  -I"$prefix/include" - || fail "velmor.h does not compile as C"

awk '/^```cpp$/ { inside = 1; next } /^```$/ { if (inside) exit } inside' "$source/README.md" >"$work/readme_host.cc"
grep -q ApplyDesign "$work/readme_host.cc" || fail "README.md shows no host"
cmake -S "$source/tests/embed/host" -B "$work/hosts" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DREADME_HOST="$work/readme_host.cc" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/hosts" >/dev/null
host=$work/hosts/embed-host
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# The library is C++: its runtime comes with it through the link line.
cc -std=c99 -Wall -Werror $flags -c "$source/tests/embed/c_host.c" -o "$work/c_host.o" \
  $(pkg-config --cflags velmor)
c++ $flags "$work/c_host.o" -o "$work/c-host" $(pkg-config --libs velmor) -Wl,-rpath,"$prefix/lib"

store=$work/store
mkdir "$store" "$store/samples" "$work/empty" "$work/damaged"
cp -r "$prefix/share/velmor/samples/images" "$store/samples/"
(cd "$store" && "$prefix/bin/velmor-store" create >/dev/null &&
  "$prefix/bin/velmor-store" load "$prefix/share/velmor/samples/store.json" >/dev/null)
head -c 8192 /dev/urandom >"$work/damaged/VELMOR1.TPS"
# Every host runs from here, so a store it made by mistake would show.
mkdir "$work/cwd"
cd "$work/cwd"

# The README's host: the store named without chdir, no display, no
# application object.
"$work/hosts/readme-host" "$store" >"$work/readme.txt" 2>&1 || fail "the README host failed: $(cat "$work/readme.txt")"
pdftotext invoice.pdf - | grep -q INV-1 || fail "the README host's invoice lacks INV-1"
pdftotext invoice.pdf - | grep -q Consulting || fail "the README host's invoice lacks its line"
rm invoice.pdf

# The checked apply, the guard and integer values.
"$host" apply "$store" "$work/apply.pdf" >"$work/apply.txt" || fail "apply: $(cat "$work/apply.txt")"
expect "$work/apply.txt" "guard 0 used 1"
expect "$work/apply.txt" "used 0"
expect "$work/apply.txt" "warnings 0"
grep -q "^controls [1-9][0-9]*, fields [1-9][0-9]*, design 1 current$" "$work/apply.txt" ||
  fail "apply: $(cat "$work/apply.txt")"
text=$(pdftotext "$work/apply.pdf" -)
for wanted in EMBED-7 "Embed line 2"; do
  echo "$text" | grep -q "$wanted" || fail "\"$wanted\" is not in the applied invoice"
done
# The integer values: the position (int) and the quantity (int64_t).
for line in "1 Embed line 1 12.00" "2 Embed line 2 24.00"; do
  pdftotext -layout "$work/apply.pdf" - | tr -s ' ' | grep -q "^ $line$" || fail "no line \"$line\" in the applied invoice"
done

# A store named by a relative directory, the host then elsewhere.
"$host" apply ../store "$work/relative.pdf" >"$work/relative.txt" || fail "a relative store: $(cat "$work/relative.txt")"
pdftotext "$work/relative.pdf" - | grep -q EMBED-7 || fail "a relative store printed no invoice"

# VELMOR_STORE names the directory just as well.
VELMOR_STORE=$store "$host" apply - "$work/env.pdf" >"$work/env.txt" || fail "VELMOR_STORE=DIR: $(cat "$work/env.txt")"
pdftotext "$work/env.pdf" - | grep -q EMBED-7 || fail "VELMOR_STORE=DIR printed no invoice"

# So do the programs, from a working directory without a store.
VELMOR_STORE=$store "$prefix/bin/velmor-store" check >"$work/check.txt" 2>&1 || fail "velmor-store check: $(cat "$work/check.txt")"
VELMOR_STORE=$store "$prefix/bin/velmor-store" list >"$work/list.txt" 2>&1 || fail "velmor-store list: $(cat "$work/list.txt")"
grep -q "Standard invoice" "$work/list.txt" || fail "velmor-store list: $(cat "$work/list.txt")"

# A missing store is an error, and none is made.
"$host" missing "$work/empty" >"$work/missing.txt" || fail "missing: $(cat "$work/missing.txt")"
expect "$work/missing.txt" "acquire 2 used 0"
expect "$work/missing.txt" "apply: code 1: the store $work/empty/VELMOR1.TPS does not exist"
expect "$work/missing.txt" "warning: RDREADTOREPORT: the store $work/empty/VELMOR1.TPS does not exist; nothing is applied"
expect "$work/missing.txt" "not a directory: 2"
[ -z "$(ls -A "$work/empty")" ] || fail "the printing path made $(ls -A "$work/empty")"

# Misuse of the procedure: each case prints its controls and its warnings.
"$host" misuse "$store" >"$work/misuse.txt" || fail "misuse: $(cat "$work/misuse.txt")"
sound=$(sed -n 's/^case sound: \([0-9]*\) controls$/\1/p' "$work/misuse.txt")
[ -n "$sound" ] && [ "$sound" -gt 0 ] || fail "misuse: $(cat "$work/misuse.txt")"
section() {  # the lines of case $1 up to the next case
  awk -v name="case $1:" 'index($0, name) == 1 { on = 1; print; next } /^(case|apply) / { on = 0 } on' "$work/misuse.txt"
}
[ "$(section sound | grep -c '^warning')" = 0 ] || fail "the sound protocol warned: $(section sound)"
# What each misuse created, as the procedure has always answered it.
reset=$(sed -n 's/^case counter reset: \([0-9]*\) controls$/\1/p' "$work/misuse.txt")
[ "$reset" -lt "$sound" ] || fail "a counter set back created $reset of $sound controls"
expect "$work/misuse.txt" "case band lacking: 0 controls"
expect "$work/misuse.txt" "case no first call: 0 controls"
section "counter reset" | grep -q "warning: RDREADTOREPORT: the control counter was set back from" ||
  fail "a counter set back did not warn: $(section "counter reset")"
section "band lacking" | grep -q "warning: RDREADTOREPORT: band 1002 is not a band of the report; the controls of the page header are not created" ||
  fail "a band the report lacks did not warn: $(section "band lacking")"
section "short request" | grep -q "warning: RDREADTOREPORT: the field name INVOICENO of control [0-9]* does not fit the field request of 4 bytes: it reads INVO" ||
  fail "a short request did not warn: $(section "short request")"
section "no first call" | grep -q "warning: RDREADTOREPORT: the call for the page form came before the prepare call (action 1); nothing is created" ||
  fail "a band before the first call did not warn: $(section "no first call")"
section "missing design" | grep -q "warning: RDREADTOREPORT: design 999 is not in the store" ||
  fail "a missing design did not warn: $(section "missing design")"
grep -q "^apply header only: code 3: the report has no band for the design's page footer ([0-9]* controls), .*detail 3 ([0-9]* controls)$" "$work/misuse.txt" ||
  fail "a report without the design's bands: $(cat "$work/misuse.txt")"
expect "$work/misuse.txt" "apply design 999: code 2: design 999 is not in the store; 0 controls"
grep -q "^apply with control 101 taken: code 4: RDREADTOREPORT: control 101 was not created: the report has a control of that number already$" \
  "$work/misuse.txt" || fail "a refused control: $(cat "$work/misuse.txt")"

# The halt: non-zero by default, received by a handler, unwound in C++.
set +e
"$host" halt-default "$work/damaged" >"$work/halt.txt" 2>"$work/halt-err.txt"
status=$?
set -e
[ "$status" = 3 ] || fail "a halt ended the host with $status: $(cat "$work/halt-err.txt")"
grep -qx "Invalid File!" "$work/halt-err.txt" || fail "the halt said: $(cat "$work/halt-err.txt")"
! grep -q "no halt" "$work/halt.txt" || fail "the damaged store did not halt"
"$host" halt-throw "$work/damaged" "$store" >"$work/throw.txt" 2>/dev/null || fail "halt-throw: $(cat "$work/throw.txt")"
expect "$work/throw.txt" "caught 3 Invalid File!"
expect "$work/throw.txt" "used 0"
grep -q "^after the halt: ok, [1-9][0-9]* controls$" "$work/throw.txt" || fail "halt-throw: $(cat "$work/throw.txt")"
set +e
"$work/c-host" halt "$work/damaged" >"$work/c-halt.txt" 2>/dev/null
status=$?
set -e
[ "$status" = 42 ] || fail "the C host's handler did not end it: $status $(cat "$work/c-halt.txt")"
expect "$work/c-halt.txt" "c-host: halt 3 Invalid File!"

# A C host reads the runtime's warnings.
"$work/c-host" warn "$store" >"$work/c-warn.txt" || fail "c-host warn: $(cat "$work/c-warn.txt")"
expect "$work/c-warn.txt" "result 0"
expect "$work/c-warn.txt" "warning: RDREADTOREPORT: the call for the page header came before the prepare call (action 1); nothing is created"
expect "$work/c-warn.txt" "after clearing 0, null"

# The designer without application object and display returns an error.
"$host" designer >"$work/designer.txt" 2>"$work/designer-err.txt" || fail "the designer ended the host: $(cat "$work/designer-err.txt")"
expect "$work/designer.txt" "designer 1"
expect "$work/designer.txt" "THEREPORTDESIGNER returned"
grep -q "^warning: the designer was not opened: the designer needs a display" "$work/designer.txt" ||
  fail "the designer said: $(cat "$work/designer.txt")"

# A DISPLAY nobody answers on (a session that has gone) is no display either.
n=50
while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
DISPLAY=:$n "$host" designer >"$work/gone.txt" 2>/dev/null || fail "the designer on a gone display ended the host"
expect "$work/gone.txt" "designer 1"

[ -z "$(ls -A "$work/cwd")" ] || fail "a host left $(ls -A "$work/cwd") in its working directory"
echo "the README host, the checked interface, a C host and the halt checked on the installed package"
