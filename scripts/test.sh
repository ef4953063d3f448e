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
# (CMakeLists.txt); scripts/locales.sh makes the ones the machine lacks.
. scripts/locales.sh
trap cleanup_locales EXIT
if [ -z "${KORVEL_TEST_PG:-}" ] && ls -d /usr/lib/postgresql/*/bin >/dev/null 2>&1; then
  pgdir=$(mktemp -d /tmp/korvel-pg.XXXXXX)
  trap 'scripts/pg-cluster.sh stop "$pgdir"; rm -rf "$pgdir"; cleanup_locales' EXIT
  KORVEL_TEST_PG=$(scripts/pg-cluster.sh start "$pgdir")
  export KORVEL_TEST_PG
fi
env "${testenv[@]}" ctest --test-dir build --output-on-failure --parallel "$(nproc)"
