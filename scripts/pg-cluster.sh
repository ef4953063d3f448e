#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests and benchmarks: one folder
# holding the data and the Unix socket, no TCP port, run by an unprivileged
# user (the postgres account when started by root), trust only for that
# socket, whose folder is open to the cluster's owner alone.
#
#   scripts/pg-cluster.sh start DIR   prints the connection text to export as
#                                     KORVEL_TEST_PG
#   scripts/pg-cluster.sh stop DIR    stops it (the caller removes DIR)
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?folder}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bindir" ] || { echo "PostgreSQL is not installed (Debian: postgresql)" >&2; exit 1; }
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
port=54329
case "$cmd" in
start)
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
  chmod 700 "$dir"
  as_owner "$bindir/initdb" -D "$dir/data" -U korvel --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  # Small and fast: a test cluster need not survive a power cut.
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -s \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  as_owner "$bindir/createdb" -h "$dir" -p $port -U korvel korvel_test
  echo "host=$dir port=$port dbname=korvel_test user=korvel"
  ;;
stop)
  [ -d "$dir/data" ] && as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w -s stop >/dev/null 2>&1 || true
  ;;
*) echo "start or stop" >&2; exit 2 ;;
esac
