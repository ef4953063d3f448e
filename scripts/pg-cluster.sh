#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests and benchmarks: one folder
# holding the data and the Unix socket, no TCP port, run by an unprivileged
# user (the postgres account when started by root), its folder open to the
# cluster's owner alone. The administrator korvel logs in without a password
# over that socket; every other login needs its password (SCRAM), as in an
# office: korvel_anna and korvel_ben, members of the group role
# korvel_office, whose random passwords are in DIR/office.pgpass (0600).
#
#   scripts/pg-cluster.sh start DIR   prints the connection text to export as
#                                     KORVEL_TEST_PG
#   scripts/pg-cluster.sh stop DIR    stops it at once, as a crash or a power
#                                     cut would (the caller removes DIR)
#   scripts/pg-cluster.sh resume DIR  starts a stopped one again
#
# KORVEL_PG_DATA_COPY (start) names a folder where a data folder is made
# once (initdb) and copied for every cluster started with the same folder:
# the copy takes a fraction of a second, initdb several seconds.
# KORVEL_PG_MAX_CONNECTIONS (start and resume) gives the server another
# connection limit than 300, for a test of a full server on a cluster of its
# own. KORVEL_PG_LC_MESSAGES (start and resume) gives the language of the
# server's messages (lc_messages, such as de_DE.UTF-8: a locale installed on
# this machine); English when unset.
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?folder}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bindir" ] || { echo "PostgreSQL is not installed (Debian: postgresql)" >&2; exit 1; }
# The folder by its full name: the cluster's owner runs from / (below).
case "$dir" in /*) ;; *) dir="$PWD/$dir" ;; esac
as_owner() {
  # From /, not from where this was called: the postgres account may not
  # enter the caller's folder (a checkout in root's home folder), and its
  # tools would say so on every call.
  if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}
# Only names the socket file inside DIR: nothing listens on TCP.
port=54329
run_server() {
  # Small and fast: a test cluster need not survive a power cut, keeps no
  # replica (the least it can write to its log), and its tables live for
  # a test or two (no background vacuum). PL/pgSQL, which the program's
  # key triggers run in, is loaded once for all sessions rather than by
  # each of the many short ones.
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -s \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=${KORVEL_PG_MAX_CONNECTIONS:-300} -c lc_messages=${KORVEL_PG_LC_MESSAGES:-C} -c wal_level=minimal -c max_wal_senders=0 -c autovacuum=off -c shared_preload_libraries=plpgsql" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
}
case "$cmd" in
resume)
  run_server
  ;;
start)
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
  chmod 700 "$dir"
  # Not written through to the disk: a throwaway cluster need not survive
  # a power cut.
  initdb_at() {
    as_owner "$bindir/initdb" -D "$1" -U korvel --auth=trust -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
  }
  if [ -n "${KORVEL_PG_DATA_COPY:-}" ]; then
    copy=$KORVEL_PG_DATA_COPY
    case "$copy" in /*) ;; *) copy="$PWD/$copy" ;; esac
    mkdir -p "$copy"
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$copy"; fi
    chmod 700 "$copy"
    # The first of the clusters started side by side makes it, under the
    # lock; made under another name so that no half-made one is copied.
    (
      flock 9
      if [ ! -f "$copy/data/PG_VERSION" ]; then
        as_owner rm -rf "$copy/data.new"
        initdb_at "$copy/data.new"
        as_owner mv "$copy/data.new" "$copy/data"
      fi
    ) 9>>"$copy/lock" || exit 1
    as_owner cp -a "$copy/data" "$dir/data"
  else
    initdb_at "$dir/data"
  fi
  as_owner sh -c "printf '%s\n' 'local all korvel trust' 'local all all scram-sha-256' >'$dir/data/pg_hba.conf'"
  run_server
  pass() { head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9'; }
  anna=$(pass)
  ben=$(pass)
  # The database and the office's logins in one session: each tool started
  # costs this machine more than what it does.
  as_owner "$bindir/psql" -q -h "$dir" -p $port -U korvel -d postgres -v ON_ERROR_STOP=1 >/dev/null <<SQL
CREATE DATABASE korvel_test;
\\connect korvel_test
CREATE ROLE korvel_office NOLOGIN;
CREATE ROLE korvel_anna LOGIN PASSWORD '$anna' IN ROLE korvel_office;
CREATE ROLE korvel_ben LOGIN PASSWORD '$ben' IN ROLE korvel_office;
GRANT CONNECT, CREATE ON DATABASE korvel_test TO korvel_office;
SQL
  umask 077
  printf '# group korvel_office\n%s:%s:*:korvel_anna:%s\n%s:%s:*:korvel_ben:%s\n' \
    "$dir" "$port" "$anna" "$dir" "$port" "$ben" >"$dir/office.pgpass"
  echo "host=$dir port=$port dbname=korvel_test user=korvel"
  ;;
stop)
  [ -d "$dir/data" ] && as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w -s stop >/dev/null 2>&1 || true
  ;;
*) echo "start or stop" >&2; exit 2 ;;
esac
