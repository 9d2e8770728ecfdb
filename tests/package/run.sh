#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs the build into a temporary prefix, checks that every public header
# compiles on its own, builds a host outside the tree through find_package and
# through pkg-config, prints an invoice with each on the sample store and
# checks the PDFs and that the designer called under a QGuiApplication returns;
# then makes the Debian package and checks what it holds.
#   run.sh BUILD_DIR SOURCE_DIR [HOST_FLAGS]
# HOST_FLAGS: compiler flags the hosts need to link this build (sanitizers).
set -eu
build=$1
source=$2
flags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for header in $(cd "$prefix/include" && find velmor -name '*.h'); do
  echo "#include <$header>" | c++ -std=c++20 -fsyntax-only -x c++ -I"$prefix/include" - ||
    fail "$header does not compile with only the installed include directory"
done
[ -z "$(find "$prefix/include" -type f ! -name '*.h')" ] || fail "include/ holds more than headers"

cmake -S "$source/tests/package/host" -B "$work/cmake-host" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/cmake-host" >/dev/null

export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# Qt's headers want position-independent code.
c++ -std=c++20 -fPIC $flags "$source/tests/package/host/host.cc" -o "$work/pc-host" \
  $(pkg-config --cflags --libs velmor) -Wl,-rpath,"$prefix/lib"
readelf -d "$work/pc-host" | grep -q 'NEEDED.*libvelmor\.so\.0' || fail "host does not need libvelmor.so.0"

mkdir "$work/store" "$work/store/samples"
cp -r "$prefix/share/velmor/samples/images" "$work/store/samples/"
(cd "$work/store" && "$prefix/bin/velmor-store" create >/dev/null &&
  "$prefix/bin/velmor-store" load "$prefix/share/velmor/samples/store.json" >/dev/null)

for host in "$work/cmake-host/package-host" "$work/pc-host"; do
  rm -f "$work/invoice.pdf"
  "$host" "$work/store" "$work/invoice.pdf" >/dev/null
  info=$(pdfinfo "$work/invoice.pdf")
  echo "$info" | grep -q '^Pages: *1$' || fail "$host: not one page: $info"
  echo "$info" | grep -q 'Page size: *595[.0-9]* x 84[12][.0-9]* pts' || fail "$host: not A4: $info"
  text=$(pdftotext "$work/invoice.pdf" -)
  for wanted in HOST-0042 "Package test line 1" "Package test line 3"; do
    echo "$text" | grep -q "$wanted" || fail "$host: \"$wanted\" is not in the PDF"
  done
done

# A host that made a QGuiApplication for printing cannot have the designer's
# windows; the call says so and returns, where Qt once ended the host.
"$work/cmake-host/package-host" "$work/store" --designer 2>"$work/designer.txt" ||
  fail "the designer under a QGuiApplication ended the host: $(cat "$work/designer.txt")"
grep -q "the designer needs a QApplication" "$work/designer.txt" ||
  fail "the designer under a QGuiApplication said: $(cat "$work/designer.txt")"

cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null
deb=$(ls "$work"/deb/velmor_*.deb)
contents=$(dpkg-deb -c "$deb")
for wanted in usr/lib/libvelmor.so.0 usr/include/velmor/report.h usr/bin/velmor-print \
  usr/lib/cmake/Velmor/VelmorConfig.cmake usr/lib/pkgconfig/velmor.pc; do
  echo "$contents" | grep -q "$wanted" || fail "the package lacks $wanted"
done
depends=$(dpkg-deb -f "$deb" Depends)
for wanted in libqt6gui6 libsqlite3-0; do
  echo "$depends" | grep -q "$wanted" || fail "the package does not depend on $wanted: $depends"
done
echo "installed package, both hosts and the Debian package checked"
