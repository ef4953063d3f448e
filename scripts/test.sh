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
if [ -z "${KORVEL_TEST_PG:-}" ] && ls -d /usr/lib/postgresql/*/bin >/dev/null 2>&1; then
  pgdir=$(mktemp -d /tmp/korvel-pg.XXXXXX)
  trap 'scripts/pg-cluster.sh stop "$pgdir"; rm -rf "$pgdir"' EXIT
  KORVEL_TEST_PG=$(scripts/pg-cluster.sh start "$pgdir")
  export KORVEL_TEST_PG
fi
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
