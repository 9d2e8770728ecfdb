#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs a command on the xcb platform of a private Xvfb, which picks a free
# display itself (no race with other servers started at the same time) and
# is stopped however the command ends.
set -euo pipefail
dir=$(mktemp -d)
Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1600x24 3>"$dir/display" 2>"$dir/log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$dir/log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dir/display")" QT_QPA_PLATFORM=xcb
"$@"
