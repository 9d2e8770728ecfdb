#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The main job on an already built tree: makes the sample store in out/ when
# there is none (a store already there is kept as it is, with every design
# and file made in out/), lists what the store holds and prints every sample
# report to PDF and PNG pages beside it, then opens the designer on that
# store when there is a display (VELMOR_NO_DESIGNER=1 skips it). Nothing in
# out/ is ever deleted. VELMOR_OUT_DIR names another directory than out/.
set -euo pipefail
build_dir=$(cd "${1:-build}" && pwd)
cd "$(dirname "$0")/.."
source_dir=$(pwd)
out_dir=${VELMOR_OUT_DIR:-out}
store_tool="$build_dir/tools/velmor-store/velmor-store"
print_tool="$build_dir/tools/velmor-print/velmor-print"
# Qt wants a private runtime directory; a bare session may not have one.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=/tmp/runtime-$(id -u)
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi

mkdir -p "$out_dir"
cd "$out_dir"
# The designs name their images relative to the working directory; images
# already there stay as they are.
(cd "$source_dir/samples/images" && find . -type f) | while IFS= read -r image; do
  if [ ! -e "samples/images/$image" ]; then
    mkdir -p "$(dirname "samples/images/$image")"
    cp "$source_dir/samples/images/$image" "samples/images/$image"
  fi
done
if [ -e VELMOR1.TPS ]; then
  echo "keeping the store $out_dir/VELMOR1.TPS and everything else in $out_dir/"
else
  echo "creating the sample store $out_dir/VELMOR1.TPS"
  "$store_tool" create
  "$store_tool" load "$source_dir/samples/store.json"
fi
"$store_tool" list

if [ -x "$print_tool" ]; then
  echo
  for data in "$source_dir"/samples/data/*.json; do
    name=$(basename "$data" .json)
    case "$name" in
      invoice) type=Invoice ;;
      customer-list) type="Customer list" ;;
      delivery-note) type="Delivery note" ;;
      *) continue ;;
    esac
    # A kept store may no longer hold every sample report type.
    if "$print_tool" --type "$type" --data "$data" --output "$name.pdf" &&
      log=$("$print_tool" --type "$type" --data "$data" --output "$name-%d.png" --dpi 80 2>&1); then
      pages=$(printf '%s\n' "$log" | sed -n 's/^velmor-print: \([0-9]*\) page(s) to.*/\1/p')
      echo "printed $out_dir/$name.pdf ($pages pages, first page $out_dir/$name-1.png)"
    else
      printf '%s\n' "${log:-}" >&2
      echo "could not print $name with the store in $out_dir/"
    fi
  done
fi

designer="$build_dir/tools/velmor-designer/velmor-designer"
if [ -x "$designer" ]; then
  if [ -n "${VELMOR_NO_DESIGNER:-}" ]; then
    echo
    echo "VELMOR_NO_DESIGNER is set: to design, run  cd $out_dir && $designer"
  elif [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo
    echo "opening the designer on $out_dir/VELMOR1.TPS"
    exec "$designer"
  else
    echo
    echo "no display: to design, run  cd $out_dir && $designer"
  fi
fi
