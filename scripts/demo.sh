#!/usr/bin/env bash
# The main job on an already built tree: builds the sample store in out/,
# lists what it holds and prints every sample report to PDF, with a PNG of
# its first page, then opens the designer on that store when there is a
# display (VELMOR_NO_DESIGNER=1 skips it).
set -euo pipefail
build_dir=$(cd "${1:-build}" && pwd)
cd "$(dirname "$0")/.."
store_tool="$build_dir/tools/velmor-store/velmor-store"
print_tool="$build_dir/tools/velmor-print/velmor-print"
# Qt wants a private runtime directory; a bare session may not have one.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=/tmp/runtime-$(id -u)
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi

rm -rf out
mkdir -p out
cd out
# The designs name their images relative to the working directory.
mkdir -p samples
cp -r ../samples/images samples/images
"$store_tool" create
"$store_tool" load ../samples/store.json
"$store_tool" list

if [ -x "$print_tool" ]; then
  echo
  for data in ../samples/data/*.json; do
    name=$(basename "$data" .json)
    case "$name" in
      invoice) type=Invoice ;;
      customer-list) type="Customer list" ;;
      delivery-note) type="Delivery note" ;;
    esac
    "$print_tool" --type "$type" --data "$data" --output "$name.pdf"
    "$print_tool" --type "$type" --data "$data" --output "$name-%d.png" --dpi 80
    echo "printed out/$name.pdf ($(ls "$name"-*.png | wc -l) pages, first page out/$name-1.png)"
  done
fi

designer="$build_dir/tools/velmor-designer/velmor-designer"
if [ -x "$designer" ]; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${VELMOR_NO_DESIGNER:-}" = "" ]; then
    echo
    echo "opening the designer on out/VELMOR1.TPS"
    exec "$designer"
  else
    echo
    echo "no display: to design, run  cd out && $designer"
  fi
fi
