#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A throw-away PostgreSQL server for the tests.
#
#   test-server.sh start FILE [WATCH_PID]   initdb into a new temporary
#       directory, start the server listening on a Unix socket in it only (no
#       TCP), and write its connection string to FILE. The server is stopped
#       and its directory removed when WATCH_PID (default: the caller) ends,
#       however it ends.
#   test-server.sh stop FILE                stop it now and remove it.
#   test-server.sh pause FILE | resume FILE stop it and start it again (for a
#       test of a client whose server goes away), keeping its data.
#
# initdb refuses to run as root; as root the server runs as the system user
# postgres (created by Debian's postgresql package).
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "test-server: PostgreSQL is not installed (Debian package postgresql)" >&2; exit 1; }

# From / so that the server's user need not be able to enter our directory.
as_server() {
  if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}

stop_dir() {
  local dir=$1
  [ -d "$dir/data" ] && as_server "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  # Only the directory this script made: it always starts with the same prefix.
  case "$dir" in /tmp/velmor-pg.*) rm -rf -- "$dir" ;; esac
}

start_server() {
  local dir=$1
  as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c port=5432 -c fsync=off -c max_connections=200" \
    start >/dev/null
}

case "${1:-}" in
  start)
    file=$2
    watch=${3:-$PPID}
    dir=$(mktemp -d /tmp/velmor-pg.XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    if ! as_server "$bin/initdb" -D "$dir/data" -U velmor -A trust -E UTF8 --locale=C --no-sync >"$dir/initdb.log" 2>&1; then
      cat "$dir/initdb.log" >&2
      stop_dir "$dir"
      exit 1
    fi
    # One role must give its password, for the tests of a refused password;
    # every other role is trusted.
    as_server sed -i '1i local all velmor_password_check scram-sha-256' "$dir/data/pg_hba.conf"
    if ! start_server "$dir"; then
      cat "$dir/server.log" >&2
      stop_dir "$dir"
      exit 1
    fi
    printf 'host=%s port=5432 user=velmor dbname=postgres\n' "$dir" >"$file"
    printf '%s\n' "$dir" >"$file.dir"
    # The guard: stops the server once the watched process is gone, even when
    # it was killed. It keeps no descriptor of ours open, so nobody waits on it.
    setsid bash -c 'while kill -0 "$1" 2>/dev/null && [ -d "$3/data" ]; do sleep 1; done; "$0" stop-dir "$3"' \
      "$0" "$watch" unused "$dir" </dev/null >/dev/null 2>&1 &
    ;;
  stop)
    file=$2
    [ -f "$file.dir" ] && stop_dir "$(cat "$file.dir")"
    rm -f -- "$file" "$file.dir"
    ;;
  pause)
    as_server "$bin/pg_ctl" -D "$(cat "$2.dir")/data" -m fast -w stop >/dev/null
    ;;
  resume)
    start_server "$(cat "$2.dir")"
    ;;
  stop-dir)
    stop_dir "$2"
    ;;
  *)
    echo "usage: $0 start FILE [WATCH_PID] | stop FILE | pause FILE | resume FILE" >&2
    exit 2
    ;;
esac
