#!/usr/bin/env bash
# Builds and runs every test (QtTest executables under CTest, without a
# display). Every test program that opens a company runs a second time
# against a throwaway PostgreSQL cluster started here (in a temporary folder,
# Unix socket only, stopped on the way out), in parallel with the others;
# without PostgreSQL installed those runs skip and say why.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# The tests run under en_US.UTF-8, de_DE.UTF-8 and fr_FR.UTF-8 as well as C
# (CMakeLists.txt). A locale the machine lacks is made here from the
# system's locale sources (Debian: locales) into a temporary folder that
# LOCPATH names for the tests alone; no root needed.
need=() testenv=()
for l in en_US de_DE fr_FR; do
  locale -a 2>/dev/null | grep -qix "$l.utf-\?8" || need+=("$l")
done
if [ ${#need[@]} -gt 0 ]; then
  locdir=$(mktemp -d /tmp/korvel-locales.XXXXXX)
  cleanup_locales() { rm -rf "$locdir"; }
  for l in en_US de_DE fr_FR; do
    localedef -i "$l" -f UTF-8 "$locdir/$l.UTF-8" 2>/dev/null &
  done
  wait || true
  for l in en_US de_DE fr_FR; do
    [ -e "$locdir/$l.UTF-8/LC_NUMERIC" ] || {
      echo "the locale $l.UTF-8 could not be made (localedef; Debian package: locales)" >&2; exit 1; }
  done
  # LOCPATH hides the system's own locales: the one a machine runs under
  # goes along.
  [ -d /usr/lib/locale/C.utf8 ] && cp -r /usr/lib/locale/C.utf8 "$locdir/"
  testenv=(LOCPATH="$locdir")
else
  testenv=()
  cleanup_locales() { :; }
fi
trap cleanup_locales EXIT
if [ -z "${KORVEL_TEST_PG:-}" ] && ls -d /usr/lib/postgresql/*/bin >/dev/null 2>&1; then
  pgdir=$(mktemp -d /tmp/korvel-pg.XXXXXX)
  trap 'scripts/pg-cluster.sh stop "$pgdir"; rm -rf "$pgdir"; cleanup_locales' EXIT
  KORVEL_TEST_PG=$(scripts/pg-cluster.sh start "$pgdir")
  export KORVEL_TEST_PG
fi
env "${testenv[@]}" ctest --test-dir build --output-on-failure --parallel "$(nproc)"
