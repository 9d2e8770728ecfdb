#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the build into a temporary prefix, checks that every public header
# compiles on its own, builds a host outside the tree through find_package and
# through pkg-config, prints an invoice with each on the sample store and
# checks the PDFs and that the designer called under a QGuiApplication returns;
# then makes the Debian packages, checks what each holds with dpkg-deb and
# lintian, installs them into a throw-away root with dpkg --root, and builds
# and runs a host there on libvelmor-dev alone.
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
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")

for header in $(cd "$prefix/include" && find velmor -name '*.h'); do
  echo "#include <$header>" | c++ -std=c++20 -fsyntax-only -x c++ -I"$prefix/include" - ||
    fail "$header does not compile with only the installed include directory"
done
[ -z "$(find "$prefix/include" -type f ! -name '*.h')" ] || fail "include/ holds more than headers"

cmake -S "$source/tests/package/host" -B "$work/cmake-host" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/cmake-host" >/dev/null

export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
# Qt's headers want position-independent code.
c++ -std=c++20 -fPIC $flags "$source/tests/package/host/host.cc" -o "$work/pc-host" \
  $(pkg-config --cflags --libs velmor) -Wl,-rpath,"$prefix/$libdir"
readelf -d "$work/pc-host" | grep -q 'NEEDED.*libvelmor\.so\.0' || fail "host does not need libvelmor.so.0"
# A host of the public headers binds the public API only.
readelf -V "$work/pc-host" | grep -q VELMOR_0 || fail "the host binds no symbol of version VELMOR_0"
! readelf -V "$work/pc-host" | grep -q VELMOR_PRIVATE || fail "the host binds internals (VELMOR_PRIVATE)"
# Every program runs on the one library, not a copy of its own.
for program in velmor-store velmor-print velmor-headless velmor-designer velmor-demo; do
  readelf -d "$prefix/bin/$program" | grep -q 'NEEDED.*libvelmor\.so\.0' ||
    fail "$program does not link libvelmor.so.0"
  nm -C --defined-only "$prefix/bin/$program" 2>/dev/null | grep -q ' velmor::report::Printer::' &&
    fail "$program holds its own copy of the report engine"
done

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
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
deb() { echo "$work/deb/${1}_${version}_${2:-$arch}.deb"; }
for package in libvelmor0 libvelmor-dev velmor-tools; do
  [ -f "$(deb $package)" ] || fail "there is no package $(basename "$(deb $package)"): $(ls "$work/deb")"
done
[ -f "$(deb velmor-doc all)" ] || fail "there is no package velmor-doc: $(ls "$work/deb")"

holds() {  # PACKAGE ARCH PATH...: the package holds each path
  local file=$1 contents
  contents=$(dpkg-deb -c "$file" | awk '{print $6}')
  shift
  for wanted in "$@"; do
    echo "$contents" | grep -qx "\./$wanted" || fail "$(basename "$file") lacks $wanted"
  done
}
lacks() {  # PACKAGE PATTERN...: no path of the package matches
  local file=$1 contents
  contents=$(dpkg-deb -c "$file" | awk '{print $6}')
  shift
  for unwanted in "$@"; do
    echo "$contents" | grep -q "$unwanted" && fail "$(basename "$file") holds $unwanted"
  done
  return 0
}
holds "$(deb libvelmor0)" "usr/lib/$multiarch/libvelmor.so.0" "usr/share/doc/libvelmor0/copyright"
lacks "$(deb libvelmor0)" 'usr/bin' 'usr/include' 'libvelmor\.so$'
holds "$(deb libvelmor-dev)" "usr/lib/$multiarch/libvelmor.so" usr/include/velmor/report.h \
  "usr/lib/$multiarch/cmake/Velmor/VelmorConfig.cmake" "usr/lib/$multiarch/pkgconfig/velmor.pc" \
  usr/bin/velmor-headless usr/share/man/man1/velmor-headless.1.gz
lacks "$(deb libvelmor-dev)" 'libvelmor\.so\.0'
holds "$(deb velmor-tools)" usr/bin/velmor-designer usr/bin/velmor-print usr/bin/velmor-store usr/bin/velmor-demo \
  usr/share/applications/velmor-designer.desktop usr/share/icons/hicolor/scalable/apps/velmor-designer.svg \
  usr/share/man/man1/velmor-print.1.gz usr/share/bash-completion/completions/velmor-print \
  usr/share/doc/velmor-tools/changelog.gz
lacks "$(deb velmor-tools)" 'libvelmor\.so' 'usr/include'
holds "$(deb velmor-doc all)" usr/share/doc/velmor/user-guide.md usr/share/doc/velmor-doc/copyright

dpkg-deb -f "$(deb libvelmor-dev)" Depends | grep -q "libvelmor0 (= $version)" ||
  fail "libvelmor-dev does not depend on its library: $(dpkg-deb -f "$(deb libvelmor-dev)" Depends)"
depends=$(dpkg-deb -f "$(deb velmor-tools)" Depends)
for wanted in "libvelmor0 (= $version)" libqt6gui6; do
  echo "$depends" | grep -qF "$wanted" || fail "velmor-tools does not depend on $wanted: $depends"
done
depends=$(dpkg-deb -f "$(deb libvelmor0)" Depends)
for wanted in libqt6gui6 libsqlite3-0 libpq5; do
  echo "$depends" | grep -q "$wanted" || fail "libvelmor0 does not depend on $wanted: $depends"
done
# The library's dynamic linker cache is refreshed by a trigger, not scripts.
dpkg-deb -e "$(deb libvelmor0)" "$work/control"
grep -q 'ldconfig' "$work/control/triggers" 2>/dev/null || fail "libvelmor0 has no ldconfig trigger"
for script in postinst postrm preinst prerm; do
  [ -e "$work/control/$script" ] && fail "libvelmor0 has a $script script"
done
grep -q "^libvelmor 0 libvelmor0 (>= $version)" "$work/control/shlibs" || fail "libvelmor0's shlibs: $(cat "$work/control/shlibs")"

# lintian: no errors on any package (warnings are listed in the README).
for file in "$work"/deb/*.deb; do
  lintian --fail-on error --no-tag-display-limit "$file" >"$work/lintian.txt" 2>&1 ||
    fail "lintian found errors in $(basename "$file"): $(cat "$work/lintian.txt")"
done

# A throw-away root with the library and its -dev package only: a host
# builds there through find_package and runs on that root's library.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-script-chrootless -i "$(deb libvelmor0)" "$(deb libvelmor-dev)" \
  >"$work/dpkg.txt" 2>&1 || fail "dpkg --root could not install the packages: $(cat "$work/dpkg.txt")"
cmake -S "$source/tests/package/host" -B "$work/root-host" -G Ninja  \
  -DCMAKE_PREFIX_PATH="$root/usr" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  >"$work/root-host.txt" 2>&1 || fail "the host does not configure on libvelmor-dev: $(cat "$work/root-host.txt")"
cmake --build "$work/root-host" >"$work/root-host.txt" 2>&1 ||
  fail "the host does not build on libvelmor-dev: $(cat "$work/root-host.txt")"
rm -f "$work/invoice.pdf"
LD_LIBRARY_PATH="$root/usr/lib/$multiarch" "$work/root-host/package-host" "$work/store" "$work/invoice.pdf" \
  >/dev/null || fail "the host built on libvelmor-dev does not print"
pdfinfo "$work/invoice.pdf" | grep -q '^Pages: *1$' || fail "the host built on libvelmor-dev printed no page"
LD_LIBRARY_PATH="$root/usr/lib/$multiarch" ldd "$work/root-host/package-host" | grep -q "$root/usr/lib/$multiarch/libvelmor.so.0" ||
  fail "the host does not run on the root's library"
echo "installed package, both hosts and the Debian packages checked"
